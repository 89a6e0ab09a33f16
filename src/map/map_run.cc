#include "map/map_run.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/error_text.h"
#include "core/image_load.h"
#include "core/program_entry.h"
#include "core/whole_file.h"
#include "map/dump_map.h"
#include "map/json_report.h"
#include "map/superseded_writer.h"
#include "map/svg_picture.h"
#include "map/text_report.h"
#include "platform/platform_text.h"
#include "platform/run_error.h"

namespace {

constexpr std::string_view ProgramName = "quarnix3-map";
constexpr std::string_view UsageLine =
    "Usage: quarnix3-map [--json] [--svg FILE] [--superseded DIR] DUMP\n";

struct tMapOptions {
  std::string dump;
  bool json = false;
  std::optional<std::string> svg_path;
  std::optional<std::string> superseded_directory;
};

// "\n" as the platform ends a line.
std::string WithLineEnds(std::string_view text) {
  if (LineEnd == "\n") return std::string(text);
  std::string converted;
  converted.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n')
      converted += LineEnd;
    else
      converted += c;
  }
  return converted;
}

void Configure(CLI::App& app, tMapOptions& options) {
  app.name(std::string(ProgramName));
  app.description(
      "Shows what a flash dump holds, block by block, and what the split keeps and drops.");
  app.add_flag("--json", options.json, "The report as one JSON document");
  app.add_option("--svg", options.svg_path, "Also draw the dump as an SVG picture to FILE")
      ->type_name("FILE");
  app.add_option("--superseded", options.superseded_directory,
                 "Also write each superseded block to DIR as NUMBER@OFFSET")
      ->type_name("DIR");
  app.add_option("DUMP", options.dump, "The dump file")->required();
  app.set_version_flag("--version", std::string(ProgramName) + " " + QUARNIX3_VERSION,
                       "Show the version and exit");
}

// The options, or the status to exit with after help, version or wrong usage.
std::optional<int> ParseOptions(const std::vector<std::string>& arguments, tMapOptions& options,
                                tSystem& system) {
  CLI::App app;
  Configure(app, options);
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());  // CLI11's order
  try {
    app.parse(reversed);
    return std::nullopt;
  } catch (const CLI::CallForHelp&) {
    system.streams.WriteOutput(WithLineEnds(app.help()));
  } catch (const CLI::CallForVersion& version) {
    system.streams.WriteOutput(WithLineEnds(std::string(version.what()) + "\n"));
  } catch (const CLI::ParseError& error) {
    system.streams.WriteErrorOutput(WithLineEnds(std::string(ProgramName) + ": " + error.what() + "\n" +
                                    std::string(UsageLine) +
                                    "Run with --help for more information.\n"));
    return 2;
  }
  return 0;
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
  failed_path = "standard output";
  system.streams.WriteOutput(WithLineEnds(options.json ? JsonReport(map, options.dump)
                                                       : TextReport(map, options.dump)));
}

void ReportFailure(const tRunError& error, const std::string& failed_path, tSystem& system) {
  system.streams.WriteErrorOutput(WithLineEnds(std::string(ProgramName) + ": " + failed_path +
                                               ": " + DescribeError(error).message + "\n"));
}

}  // namespace

int RunMap(tSystem& system) {
  std::string failed_path = "command line";
  return RunProgram(
      [&] {
        const std::vector<std::string> arguments = system.invocation.Arguments();
        failed_path = "standard output";  // where help and version go
        tMapOptions options;
        if (const std::optional<int> status = ParseOptions(arguments, options, system))
          return *status;
        RunSteps(options, system, failed_path);
        return 0;
      },
      [&](const tRunError& error) { ReportFailure(error, failed_path, system); });
}
