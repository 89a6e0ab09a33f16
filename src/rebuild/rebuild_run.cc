#include "rebuild/rebuild_run.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/companion_program.h"
#include "core/image_load.h"
#include "core/report_text.h"
#include "core/whole_file.h"
#include "platform/run_error.h"
#include "rebuild/image_rebuild.h"
#include "rebuild/output_file.h"
#include "rebuild/rebuild_report.h"

namespace {

constexpr tProgramUsage Usage = {
    "quarnix3-rebuild",
    "Usage: quarnix3-rebuild [--tree DIR] [--blocks DIR]... [--force] -o OUT DUMP"};

// What names standard input or output elsewhere: the rebuild reads and
// writes files only.
constexpr std::string_view StandardStreamName = "-";

struct tRebuildOptions {
  std::string dump;
  std::string output;
  std::optional<std::string> tree;
  std::vector<std::string> blocks;
  bool force = false;

  // The folder quarnix3 writes for the dump, unless --tree names another.
  std::string TreeFolder() const { return tree ? *tree : "_" + dump; }
};

void RefuseStandardStreams(const tRebuildOptions& options) {
  if (options.output == StandardStreamName)
    FailUsage(
        "-o -: the output is renamed into place, so it cannot be standard output "
        "(name a file \"-\" as ./-)");
  if (options.dump == StandardStreamName)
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

// The folder at `path`, listed; `failed_path` is set to it first.
tSourceFolder ListFolder(const std::string& path, tFileSystem& files, std::string& failed_path) {
  failed_path = path;
  // Told alike on every platform, whatever the system says of a missing path.
  if (!files.IsDirectory(path)) ThrowRefusal("no folder of that name");
  return {path, ListTree(files, path)};
}

// Refuses an output that is one of the files of `folder` (by identity: a
// second name of one of them is refused too).
void RefuseOutputOverFolder(const std::string& output, const tSourceFolder& folder,
                            tFileSystem& files) {
  const auto refuse = [&](const std::string& name) {
    const std::string path = PathInFolder(folder.path, name);
    if (const std::optional<tFileIdentity> identity = files.IdentityAt(path))
      RefuseToOverwrite(files, output, *identity, "the output would overwrite " + path);
  };
  for (const auto& [name, parsed] : folder.listing.files) refuse(name);
  for (const std::string& name : folder.listing.others) refuse(name);
}

// `failed_path` names what each step works on, for the message if it fails.
void RunSteps(const tRebuildOptions& options, tSystem& system, std::string& failed_path) {
  failed_path = options.dump;
  tLoadedImage loaded = LoadDump(system.files, options.dump);
  failed_path = options.output;
  RefuseToOverwrite(system.files, options.output, loaded.identity,
                    "the output would overwrite the dump");
  const bool output_exists = system.files.IdentityAt(options.output).has_value();
  if (output_exists && !options.force) ThrowRefusal("the file exists; --force replaces it");

  const tSourceFolder tree = ListFolder(options.TreeFolder(), system.files, failed_path);
  std::vector<tSourceFolder> placed;
  for (const std::string& folder : options.blocks)
    placed.push_back(ListFolder(folder, system.files, failed_path));
  if (output_exists) {
    failed_path = options.output;
    RefuseOutputOverFolder(options.output, tree, system.files);
    for (const tSourceFolder& folder : placed)
      RefuseOutputOverFolder(options.output, folder, system.files);
  }

  const tRebuildOutcome outcome =
      RebuildImage(loaded.image, loaded.length, tree, placed, system.files, failed_path);
  system.streams.WriteErrorOutput(WithLineEnds(LeftOutNotes(Usage.program, outcome.left_out)));
  failed_path = options.output;
  PutFileInPlace(system.files, options.output, loaded.bytes(), options.force);
  loaded.image.Release();
  // Told once the output is in place: a reader that stops early changes
  // nothing.
  failed_path = StandardOutputName;
  system.streams.WriteOutput(WithLineEnds(ChangeReport(outcome.changed, options.dump)));
}

}  // namespace

int RunRebuild(tSystem& system) {
  tRebuildOptions options;
  return RunCompanionProgram(
      {Usage, [&](CLI::App& app) { Configure(app, options); },
       [&](std::string& failed_path) {
         RunSteps(options, system, failed_path);
         return 0;
       }},
      system);
}
