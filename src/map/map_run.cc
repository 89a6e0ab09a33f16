#include "map/map_run.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line_habits.h"
#include "core/image_load.h"
#include "core/program_entry.h"
#include "core/report_text.h"
#include "core/whole_file.h"
#include "map/dump_map.h"
#include "map/json_report.h"
#include "map/superseded_writer.h"
#include "map/svg_picture.h"
#include "map/text_report.h"
#include "platform/run_error.h"

namespace {

constexpr tProgramUsage Usage = {
    "quarnix3-map", "Usage: quarnix3-map [--json] [--svg FILE] [--superseded DIR] DUMP"};

struct tMapOptions {
  std::string dump;
  bool json = false;
  std::optional<std::string> svg_path;
  std::optional<std::string> superseded_directory;
};

void Configure(CLI::App& app, tMapOptions& options) {
  SetUpApp(app, Usage,
           "Shows what a flash dump holds, block by block, and what the split keeps and drops.");
  app.add_flag("--json", options.json, "The report as one JSON document");
  app.add_option("--svg", options.svg_path, "Also draw the dump as an SVG picture to FILE")
      ->type_name("FILE");
  app.add_option("--superseded", options.superseded_directory,
                 "Also write each superseded block to DIR as NUMBER@OFFSET")
      ->type_name("DIR");
  app.add_option("DUMP", options.dump, "The dump file")->required();
}

// The options, or the status to exit with after help, version or wrong usage.
std::optional<int> ParseOptions(const std::vector<std::string>& arguments, tMapOptions& options,
                                tSystem& system) {
  CLI::App app;
  Configure(app, options);
  return ParseCommandLine(app, arguments, Usage, system.streams);
}

// Refuses, before anything is written, an output that is the dump itself.
void RefuseOutputsOverTheDump(const tMapOptions& options, const tDumpMap& map,
                              const tFileIdentity& dump, tSystem& system,
                              std::string& failed_path) {
  if (options.svg_path) {
    failed_path = *options.svg_path;
    RefuseToOverwrite(system.files, failed_path, dump, "the picture would overwrite the dump");
  }
  if (!options.superseded_directory) return;
  for (std::uint32_t position = 0; position < map.states.size(); ++position) {
    if (map.states[position] != tBlockState::Superseded) continue;
    failed_path = SupersededBlockPath(*options.superseded_directory, map, position);
    RefuseToOverwrite(system.files, failed_path, dump,
                      "the superseded block would overwrite the dump");
  }
}

// `failed_path` names what each step works on, for the message if it fails.
void RunSteps(const tMapOptions& options, tSystem& system, std::string& failed_path) {
  failed_path = options.dump;
  tLoadedImage loaded = LoadDump(system.files, options.dump);
  const tDumpMap map = MapDump(loaded.image, loaded.length);
  RefuseOutputsOverTheDump(options, map, loaded.identity, system, failed_path);
  if (options.svg_path) {
    failed_path = *options.svg_path;
    WriteWholeFile(system.files, *options.svg_path, SvgPicture(map, options.dump));
  }
  if (options.superseded_directory)
    WriteSupersededBlocks(loaded.image, map, *options.superseded_directory, system.files,
                          failed_path);
  loaded.image.Release();
  failed_path = StandardOutputName;
  system.streams.WriteOutput(WithLineEnds(options.json ? JsonReport(map, options.dump)
                                                       : TextReport(map, options.dump)));
}

}  // namespace

int RunMap(tSystem& system) {
  std::string failed_path = "command line";
  return RunProgram(
      [&] {
        const std::vector<std::string> arguments = system.invocation.Arguments();
        failed_path = StandardOutputName;  // where help and version go
        tMapOptions options;
        if (const std::optional<int> status = ParseOptions(arguments, options, system))
          return *status;
        RunSteps(options, system, failed_path);
        return 0;
      },
      [&](const tRunError& error) { ReportFailure(Usage.program, failed_path, error, system); });
}
