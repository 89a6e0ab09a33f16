#include "rebuild/image_rebuild.h"

#include <exception>
#include <optional>

#include "cli/failure_line.h"
#include "core/parallel_jobs.h"
#include "platform/run_error.h"

namespace {

tRebuildFolder Folder(const tSourceFolder& source) {
  return {FolderPrefix(source.path), &source.listing};
}

// Reads `file`, which must not be `output`, into `buffer` and has the
// rebuild take it; throws, naming it, where it cannot.
void ReadAndTake(const tTreeRebuild& rebuild, const tRebuildFile& file, const tOutputFile& output,
                 tFileSystem& files, std::vector<std::uint8_t>& buffer,
                 std::vector<tChangedBlock>& changed) {
  const std::string path = rebuild.PathOf(file);
  tFileRead read;
  try {
    read = files.ReadFileInto(path, buffer, file.length);
  } catch (const tRunError& error) {
    if (error.kind != tErrorKind::InputTooLarge) throw;
    ThrowRefusal(*rebuild.LengthRefusal(file, std::size_t{file.length} + 1));
  }
  output.RefuseInput(read.identity, "the output would overwrite " + path);
  if (const std::optional<tRefusal> refusal = rebuild.Take(file, {buffer.data(), read.length}, changed))
    ThrowRefusal(*refusal);
}

// Reads the files the rebuild decided last, a few at a time, each worker
// with a buffer and a list of changed blocks of its own.
void ReadDecided(tTreeRebuild& rebuild, const tOutputFile& output, tFileSystem& files) {
  const std::vector<tRebuildFile>& decided = rebuild.files();
  const std::size_t workers = WorkersFor(decided.size());
  std::vector<std::vector<std::uint8_t>> buffers(workers, std::vector<std::uint8_t>(BlockSize));
  std::vector<std::vector<tChangedBlock>> changed(workers);
  const std::optional<tJobFailure> failure =
      RunJobs(decided.size(), workers, [&](std::size_t index, std::size_t worker) {
        ReadAndTake(rebuild, decided[index], output, files, buffers[worker], changed[worker]);
      });
  if (failure) std::rethrow_exception(failure->error);
  for (const std::vector<tChangedBlock>& blocks : changed) rebuild.Taken(blocks);
}

}  // namespace

tRebuildOutcome RebuildImage(std::span<std::uint8_t> image, const tSourceFolder& tree,
                             const std::vector<tSourceFolder>& placed, const tOutputFile& output,
                             tFileSystem& files) {
  tImageInPlace in_place(image);
  std::vector<tRebuildFolder> placed_folders;
  for (const tSourceFolder& folder : placed) placed_folders.push_back(Folder(folder));
  tTreeRebuild rebuild(in_place, Folder(tree), std::move(placed_folders));
  rebuild.DecideHeaders();
  ReadDecided(rebuild, output, files);
  rebuild.DecideTreeBlocks();
  if (const std::optional<tRefusal> refusal = rebuild.DecidePlacedBlocks()) ThrowRefusal(*refusal);
  ReadDecided(rebuild, output, files);
  return rebuild.Outcome();
}
