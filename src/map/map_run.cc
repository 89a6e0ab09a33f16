#include "map/map_run.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/companion_program.h"
#include "core/image_load.h"
#include "core/line_ends.h"
#include "core/output_file.h"
#include "core/paths.h"
#include "core/whole_file.h"
#include "map/json_report.h"
#include "map/placed_block_writer.h"
#include "map/svg_picture.h"
#include "map/text_report.h"
#include "model/dump_map.h"
#include "platform/run_error.h"

namespace {

constexpr tProgramUsage Usage = {
    "quarnix3-map",
    "Usage: quarnix3-map [--json] [--svg FILE] [--superseded DIR] [--free DIR] DUMP"};

struct tMapOptions {
  std::string dump;
  bool json = false;
  std::optional<std::string> svg_path;
  std::optional<std::string> superseded_directory;
  std::optional<std::string> free_directory;

  bool PictureToStandardOutput() const { return svg_path == StandardStreamOperand; }
  bool PictureToFile() const { return svg_path && !PictureToStandardOutput(); }
};

void Configure(CLI::App& app, tMapOptions& options) {
  SetUpApp(app, Usage,
           "Shows what a flash dump holds, block by block, and what the split keeps and drops.");
  app.add_flag("--json", options.json, "The report as one JSON document");
  app.add_option("--svg", options.svg_path,
                 "Also draw the dump as an SVG picture to FILE; - is standard output")
      ->type_name("FILE");
  app.add_option("--superseded", options.superseded_directory,
                 "Also write each superseded block to DIR as NUMBER@OFFSET")
      ->type_name("DIR");
  app.add_option("--free", options.free_directory,
                 "Also write each free block that holds data to DIR as FFFF@OFFSET")
      ->type_name("DIR");
  app.add_option("DUMP", options.dump, "The dump file")->required();
  app.callback([&options] {
    if (options.json && options.PictureToStandardOutput())
      FailUsage("--json and --svg - would both write standard output");
  });
}

// The folders asked for, each with the blocks it receives.
std::vector<std::pair<std::string, tPlacedBlocks>> PlacedBlockFolders(const tMapOptions& options) {
  std::vector<std::pair<std::string, tPlacedBlocks>> folders;
  if (options.superseded_directory)
    folders.emplace_back(*options.superseded_directory, tPlacedBlocks::Superseded);
  if (options.free_directory) folders.emplace_back(*options.free_directory, tPlacedBlocks::Free);
  return folders;
}

// Refuses, before anything is written, an output file that is the dump
// itself. Standard output is no output file.
void RefuseOutputsOverTheDump(const tMapOptions& options, const tDumpMap& map,
                              const tFileIdentity& dump, tSystem& system) {
  if (options.PictureToFile())
    RefuseToOverwrite(system.files, *options.svg_path, dump, "the picture would overwrite the dump");
  for (const auto& [directory, which] : PlacedBlockFolders(options)) {
    for (std::uint32_t position = 0; position < map.states.size(); ++position) {
      if (!IsPlacedBlock(map, position, which)) continue;
      RefuseToOverwrite(system.files, PlacedBlockPath(directory, map, position), dump,
                        which == tPlacedBlocks::Superseded
                            ? "the superseded block would overwrite the dump"
                            : "the free block would overwrite the dump");
    }
  }
}

// What goes to standard output: the picture when it goes there, else the
// report. The picture's bytes are those its file would hold.
std::string StandardOutputText(const tMapOptions& options, const tDumpMap& map) {
  if (options.PictureToStandardOutput()) return SvgPicture(map, options.dump);
  return WithLineEnds(options.json ? JsonReport(map, options.dump) : TextReport(map, options.dump));
}

// Every output's place is checked before any output is written: a bad
// folder fails before the picture or any block.
// The picture is put in place whole by a rename, so that a failed or killed
// run leaves the old picture or none; the blocks keep the split's rule,
// written in place.
void RunSteps(const tMapOptions& options, tSystem& system) {
  tLoadedImage loaded = LoadDump(system.files, options.dump);
  const tDumpMap map = MapDump(loaded.bytes());
  RefuseOutputsOverTheDump(options, map, loaded.identity, system);
  if (options.PictureToFile()) CheckOutputPlace(system.files, *options.svg_path);
  const auto folders = PlacedBlockFolders(options);
  for (const auto& folder : folders) MakePlacedBlockFolder(folder.first, system.files);
  if (options.PictureToFile())
    PutFileInPlace(system.files, *options.svg_path, SvgPicture(map, options.dump), true);
  for (const auto& [directory, which] : folders)
    WritePlacedBlocks(loaded.bytes(), map, which, directory, system.files);
  loaded.image.Release();
  system.streams.WriteOutput(StandardOutputText(options, map));
}

}  // namespace

int RunMap(tSystem& system) {
  tMapOptions options;
  return RunCompanionProgram(
      {Usage, [&](CLI::App& app) { Configure(app, options); },
       [&](tRunProgress&) {
         RunSteps(options, system);
         return 0;
       }},
      system);
}
