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
  std::optional<std::string> svg;
  std::optional<std::string> manifest;
  std::optional<std::string> superseded_directory;
  std::optional<std::string> free_directory;
};

// What a run writes where, worked out once from the options.
struct tMapPlan {
  std::string dump;
  bool json = false;
  // What standard output gets: the report, or the picture or the manifest
  // where "-" sends it there.
  enum class tShown { Report, Picture, Manifest } shown = tShown::Report;
  std::optional<std::string> picture_file;
  std::optional<std::string> manifest_file;
  bool manifest = false;  // to a file or to standard output
  tPlacedFolders folders;  // each with the blocks it receives
};

// The plan of the options, or wrong usage where they ask for two things at
// once.
tMapPlan PlanOf(const tMapOptions& options) {
  const bool picture_shown = options.svg == StandardStreamOperand;
  const bool manifest_shown = options.manifest == StandardStreamOperand;
  if (options.json && picture_shown) FailUsage("--json and --svg - would both write standard output");
  if (manifest_shown && options.json)
    FailUsage("--json and --manifest - would both write standard output");
  if (manifest_shown && picture_shown)
    FailUsage("--svg - and --manifest - would both write standard output");
  tMapPlan plan;
  plan.dump = options.dump;
  plan.json = options.json;
  if (options.svg && !picture_shown) plan.picture_file = options.svg;
  if (options.manifest && !manifest_shown) plan.manifest_file = options.manifest;
  if (plan.manifest_file && plan.manifest_file == plan.picture_file)
    FailUsage("--svg and --manifest name the same file");
  plan.shown = picture_shown    ? tMapPlan::tShown::Picture
               : manifest_shown ? tMapPlan::tShown::Manifest
                                : tMapPlan::tShown::Report;
  plan.manifest = options.manifest.has_value();
  if (options.superseded_directory)
    plan.folders.emplace_back(*options.superseded_directory, tPlacedBlocks::Superseded);
  if (options.free_directory) plan.folders.emplace_back(*options.free_directory, tPlacedBlocks::Free);
  return plan;
}

void Configure(CLI::App& app, tMapOptions& options, tMapPlan& plan) {
  SetUpApp(app, Usage,
           "Shows what a flash dump holds, block by block, and what the split keeps and drops.");
  app.add_flag("--json", options.json, "The report as one JSON document");
  app.add_option("--svg", options.svg,
                 "Also draw the dump as an SVG picture to FILE; - is standard output")
      ->type_name("FILE");
  app.add_option("--manifest", options.manifest,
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
  app.callback([&options, &plan] { plan = PlanOf(options); });
}

// Refuses, before anything is written, an output that is the dump itself,
// one whose place no new file may take, and one that is an earlier output
// under another name (as `old/0007@00002000` is a superseded block's). The
// placed blocks' names never meet one another, so only the picture's and
// the manifest's are kept to be met.
void CheckOutputs(const tMapPlan& plan, const tDumpMap& map, const tFileIdentity& dump,
                  tFileSystem& files) {
  tDistinctOutputs names(files);
  std::vector<std::string_view> kept;  // what each name kept is
  const auto check = [&](const std::string& path, std::string_view what, bool keep) {
    const tIdentitiesAt found = tIdentitiesAt::LookUp(files, path);
    const std::string output = "the " + std::string(what) + " would overwrite the ";
    if (found.StandsFor(dump)) ThrowDescribed(path, output + "dump");
    CheckOutputPlace(files, path);
    const std::optional<std::size_t> earlier = keep ? names.Add(path, found) : names.Find(path, found);
    if (earlier) ThrowDescribed(path, output + std::string(kept[*earlier]));
    if (keep) kept.push_back(what);
  };
  if (plan.picture_file) check(*plan.picture_file, "picture", true);
  if (plan.manifest_file) check(*plan.manifest_file, "manifest", true);
  for (const auto& [directory, which] : plan.folders) {
    const std::string_view what =
        which == tPlacedBlocks::Superseded ? "superseded block" : "free block";
    for (std::uint32_t position = 0; position < map.states.size(); ++position)
      if (IsPlacedBlock(map, position, which))
        check(PlacedBlockPath(directory, map, position), what, false);
  }
}

// What goes to standard output: the picture or the manifest when it goes
// there, else the report. The picture's and the manifest's bytes are those
// their files would hold.
std::string StandardOutputText(const tMapPlan& plan, const tDumpMap& map,
                               const std::optional<tSha256Digest>& digest,
                               const std::string& manifest) {
  switch (plan.shown) {
    case tMapPlan::tShown::Picture: return SvgPicture(map, plan.dump);
    case tMapPlan::tShown::Manifest: return manifest;
    case tMapPlan::tShown::Report: break;
  }
  return WithLineEnds(plan.json ? JsonReport(map, plan.dump, DigestText(*digest))
                                : TextReport(map, plan.dump));
}

// The manifest's text where one is asked for, and the dump's digest where
// the manifest or the JSON gives it.
std::optional<tSha256Digest> Digests(const tMapPlan& plan, const tDumpMap& map, tImage image,
                                     std::string& manifest) {
  if (!plan.manifest) return plan.json ? std::optional(tSha256().Of(image)) : std::nullopt;
  const std::vector<tManifestEntry> entries = ManifestEntries(image, plan.dump, map, plan.folders);
  const std::vector<tSha256Digest> digests = DigestsOf(entries);
  manifest = ManifestText(entries, digests);
  return digests.front();  // the dump's
}

// Every output's place is checked before anything is written: a bad
// folder, or a folder where a block goes, fails before a folder is made
// and before the picture, the manifest or any block. The checks are made
// again once the folders are there, since a name may reach a folder only
// once it is made (a link to it). The picture and the manifest are put in
// place whole by a rename, so that a failed or killed run leaves the old
// file or none; the blocks keep the split's rule, written in place.
void RunSteps(const tMapPlan& plan, tSystem& system, tOutputsInPlace& in_place) {
  tLoadedImage loaded = LoadDump(system.files, plan.dump);
  const tDumpMap map = MapDump(loaded.bytes());
  std::optional<tOutputFile> picture, manifest_file;
  if (plan.picture_file) picture.emplace(system.files, *plan.picture_file, true, in_place);
  if (plan.manifest_file) manifest_file.emplace(system.files, *plan.manifest_file, true, in_place);
  CheckOutputs(plan, map, loaded.identity, system.files);
  for (const auto& folder : plan.folders) MakePlacedBlockFolder(folder.first, system.files);
  if (!plan.folders.empty()) CheckOutputs(plan, map, loaded.identity, system.files);
  if (picture) picture->PutInPlace(SvgPicture(map, plan.dump));
  std::string manifest;
  const std::optional<tSha256Digest> digest = Digests(plan, map, loaded.bytes(), manifest);
  if (manifest_file) manifest_file->PutInPlace(manifest);
  for (const auto& [directory, which] : plan.folders)
    WritePlacedBlocks(loaded.bytes(), map, which, directory, system.files);
  loaded.image.Release();
  system.streams.WriteOutput(StandardOutputText(plan, map, digest, manifest));
}

}  // namespace

int RunMap(tSystem& system) {
  tMapOptions options;
  tMapPlan plan;
  return RunCompanionProgram(
      {Usage, [&](CLI::App& app) { Configure(app, options, plan); },
       [&](tOutputsInPlace& in_place) {
         RunSteps(plan, system, in_place);
         return 0;
       }},
      system);
}
