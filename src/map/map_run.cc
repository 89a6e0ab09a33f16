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
#include "map/manifest.h"
#include "map/placed_block_writer.h"
#include "map/svg_picture.h"
#include "map/text_report.h"
#include "model/dump_map.h"
#include "platform/run_error.h"
#include "platform/sha256.h"

namespace {

constexpr tProgramUsage Usage = {
    "quarnix3-map",
    "Usage: quarnix3-map [--json] [--svg FILE] [--manifest FILE] [--superseded DIR] [--free DIR] "
    "DUMP"};

struct tMapOptions {
  std::string dump;
  bool json = false;
  std::optional<std::string> svg_path;
  std::optional<std::string> manifest_path;
  std::optional<std::string> superseded_directory;
  std::optional<std::string> free_directory;

  bool PictureToStandardOutput() const { return svg_path == StandardStreamOperand; }
  bool PictureToFile() const { return svg_path && !PictureToStandardOutput(); }
  bool ManifestToStandardOutput() const { return manifest_path == StandardStreamOperand; }
  bool ManifestToFile() const { return manifest_path && !ManifestToStandardOutput(); }
};

void Configure(CLI::App& app, tMapOptions& options) {
  SetUpApp(app, Usage,
           "Shows what a flash dump holds, block by block, and what the split keeps and drops.");
  app.add_flag("--json", options.json, "The report as one JSON document");
  app.add_option("--svg", options.svg_path,
                 "Also draw the dump as an SVG picture to FILE; - is standard output")
      ->type_name("FILE");
  app.add_option("--manifest", options.manifest_path,
                 "Also write the SHA-256 of the dump and of each file the split writes to FILE, as "
                 "sha256sum does; - is standard output")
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
    if (options.ManifestToStandardOutput() && options.json)
      FailUsage("--json and --manifest - would both write standard output");
    if (options.ManifestToStandardOutput() && options.PictureToStandardOutput())
      FailUsage("--svg - and --manifest - would both write standard output");
    if (options.ManifestToFile() && options.svg_path == options.manifest_path)
      FailUsage("--svg and --manifest name the same file");
  });
}

// The folders asked for, each with the blocks it receives.
tPlacedFolders PlacedBlockFolders(const tMapOptions& options) {
  tPlacedFolders folders;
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
  if (options.ManifestToFile())
    RefuseToOverwrite(system.files, *options.manifest_path, dump,
                      "the manifest would overwrite the dump");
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

// Refuses a manifest file that is the picture under another name
// (`./m.svg` beside `m.svg`, a link to it), which the names alone do not
// show: checked before anything is written, where a picture already
// stands, and again once the picture is in place.
void RefuseManifestOverPicture(const tMapOptions& options, tSystem& system) {
  if (!options.PictureToFile() || !options.ManifestToFile()) return;
  if (const std::optional<tFileIdentity> picture = system.files.IdentityAt(*options.svg_path))
    RefuseToOverwrite(system.files, *options.manifest_path, *picture,
                      "the manifest would overwrite the picture");
}

// What goes to standard output: the picture or the manifest when it goes
// there, else the report. The picture's and the manifest's bytes are those
// their files would hold.
std::string StandardOutputText(const tMapOptions& options, const tDumpMap& map,
                               const std::optional<tSha256Digest>& digest,
                               const std::string& manifest) {
  if (options.PictureToStandardOutput()) return SvgPicture(map, options.dump);
  if (options.ManifestToStandardOutput()) return manifest;
  return WithLineEnds(options.json ? JsonReport(map, options.dump, DigestText(*digest))
                                   : TextReport(map, options.dump));
}

// Every output's place is checked before any output is written: a bad
// folder fails before the picture or any block.
// The picture and the manifest are put in place whole by a rename, so that
// a failed or killed run leaves the old file or none; the blocks keep the
// split's rule, written in place.
void RunSteps(const tMapOptions& options, tSystem& system) {
  tLoadedImage loaded = LoadDump(system.files, options.dump);
  const tDumpMap map = MapDump(loaded.bytes());
  RefuseOutputsOverTheDump(options, map, loaded.identity, system);
  if (options.PictureToFile()) CheckOutputPlace(system.files, *options.svg_path);
  if (options.ManifestToFile()) CheckOutputPlace(system.files, *options.manifest_path);
  RefuseManifestOverPicture(options, system);
  const tPlacedFolders folders = PlacedBlockFolders(options);
  for (const auto& folder : folders) MakePlacedBlockFolder(folder.first, system.files);
  if (options.PictureToFile())
    PutFileInPlace(system.files, *options.svg_path, SvgPicture(map, options.dump), true);
  std::optional<tSha256Digest> digest;
  std::string manifest;
  if (options.manifest_path) {
    const std::vector<tManifestEntry> entries =
        ManifestEntries(loaded.bytes(), options.dump, map, folders);
    const std::vector<tSha256Digest> digests = DigestsOf(entries);
    digest = digests.front();  // the dump's
    manifest = ManifestText(entries, digests);
  } else if (options.json) {
    digest = tSha256().Of(loaded.bytes());
  }
  RefuseManifestOverPicture(options, system);
  if (options.ManifestToFile()) PutFileInPlace(system.files, *options.manifest_path, manifest, true);
  for (const auto& [directory, which] : folders)
    WritePlacedBlocks(loaded.bytes(), map, which, directory, system.files);
  loaded.image.Release();
  system.streams.WriteOutput(StandardOutputText(options, map, digest, manifest));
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
