#include "rebuild/rebuild_run.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/companion_program.h"
#include "cli/failure_line.h"
#include "core/image_load.h"
#include "core/line_ends.h"
#include "core/output_file.h"
#include "core/paths.h"
#include "model/split_names.h"
#include "platform/platform_text.h"
#include "platform/run_error.h"
#include "rebuild/image_rebuild.h"

namespace {

constexpr tProgramUsage Usage = {
    "quarnix3-rebuild",
    "Usage: quarnix3-rebuild [--tree DIR] [--blocks DIR]... [--force] -o OUT DUMP"};

struct tRebuildOptions {
  std::string dump;
  std::string output;
  std::optional<std::string> tree;
  std::vector<std::string> blocks;
  bool force = false;

  // The folder quarnix3 writes for the dump, unless --tree names another.
  std::string TreeFolder() const { return tree ? *tree : SplitFolderName(dump); }
};

void RefuseStandardStreams(const tRebuildOptions& options) {
  RefuseOutputToStandardOutput(options.output);
  if (options.dump == StandardStreamOperand)
    FailUsage("DUMP -: the dump must be a file, not standard input (name a file \"-\" as ./-)");
}

void Configure(CLI::App& app, tRebuildOptions& options) {
  SetUpApp(app, Usage,
           "Writes a dump with the files of its split tree, and of folders of placed blocks, "
           "written back in.");
  app.add_option("--tree", options.tree,
                 "The folder of header and block files (default: _ and the dump's name)")
      ->type_name("DIR");
  app.add_option("--blocks", options.blocks,
                 "Also a folder of placed blocks NUMBER@OFFSET; may be given again")
      ->type_name("DIR")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_flag("--force", options.force, "Replace OUT if it exists");
  app.add_option("-o", options.output, "The dump to write")->type_name("OUT")->required();
  app.add_option("DUMP", options.dump, "The dump the tree was split from")->required();
  app.callback([&options] { RefuseStandardStreams(options); });
}

// The folder at `path`, listed. One that holds two files of one name in
// other letters is refused: which of them the system opens is not the
// rebuild's to choose.
tSourceFolder ListFolder(const std::string& path, tFileSystem& files) {
  // Told alike on every platform, whatever the system says of a missing path.
  if (!files.IsDirectory(path)) ThrowDescribed(path, "no folder of that name");
  tSourceFolder folder{path, ListTree(files, path)};
  if (const std::optional<tRefusal> refusal = AmbiguityRefusal(FolderPrefix(path), folder.listing))
    ThrowRefusal(*refusal);
  return folder;
}

// Refuses an output that is one of the entries of `folder` (by identity:
// a second name of one of them is refused too), whether it is read or not.
// What a link among them leads to is checked as it is read.
void RefuseOutputOverFolder(const tOutputFile& output, const tSourceFolder& folder,
                            tFileSystem& files) {
  const auto refuse = [&](const std::string& name) {
    const std::string path = PathInFolder(folder.path, name);
    if (const std::optional<tFileIdentity> identity = files.IdentityAt(path))
      output.RefuseInput(*identity, "the output would overwrite " + path);
  };
  for (const auto& [name, parsed] : folder.listing.files) refuse(name);
  for (const std::string& name : folder.listing.others) refuse(name);
}

void RunSteps(const tRebuildOptions& options, tSystem& system, tOutputsInPlace& in_place) {
  tLoadedImage loaded = LoadDump(system.files, options.dump);
  tOutputFile output(system.files, options.output, options.force, in_place);
  output.RefuseInput(loaded.identity, "the output would overwrite the dump");
  CheckForcedOutputPlace(output);

  const tSourceFolder tree = ListFolder(options.TreeFolder(), system.files);
  std::vector<tSourceFolder> placed;
  for (const std::string& folder : options.blocks) placed.push_back(ListFolder(folder, system.files));
  if (output.Exists()) {
    RefuseOutputOverFolder(output, tree, system.files);
    for (const tSourceFolder& folder : placed) RefuseOutputOverFolder(output, folder, system.files);
  }

  const tRebuildOutcome outcome =
      RebuildImage(loaded.image.span().first(loaded.length), tree, placed, output, system.files);
  system.streams.WriteErrorOutput(
      WithLineEnds(LeftOutNotes(Usage.program, outcome.left_out, PathSeparator)));
  output.PutInPlace(loaded.bytes());
  loaded.image.Release();
  // Told once the output is in place: a reader that stops early changes
  // nothing.
  system.streams.WriteOutput(
      WithLineEnds(ChangeReport(outcome.changed, options.dump, PathSeparator)));
}

}  // namespace

int RunRebuild(tSystem& system) {
  tRebuildOptions options;
  return RunCompanionProgram(
      {Usage, [&](CLI::App& app) { Configure(app, options); },
       [&](tOutputsInPlace& in_place) {
         RunSteps(options, system, in_place);
         return 0;
       }},
      system);
}
