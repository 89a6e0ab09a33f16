// Fuzz target: any image, of any length up to a few units, through the
// splitter into the current directory (fuzz/run.sh runs it in a scratch
// directory of its own), and through the map's writers of superseded and
// free blocks beside it. The files written and the progress text must match
// a model worked out from the image alone, the tree worked out in memory
// (SplitFilesOf) must be the tree written, quarnix3-diff's comparison of
// the image with that tree must find nothing, and the three trees together
// must hold every byte of the image outside the erased free blocks exactly
// once, and the kept blocks' table must name each number's last block. The rebuild then takes the trees back in memory: the split's tree
// gives the image back unchanged, with the superseded and free blocks it
// fills an erased image with every byte, and a tree with edited headers and
// blocks that it takes whole is what the split of its result writes.
// Last, quarnix3-merge runs over reads of the image (merge_check.h).
//
// An input holds its image in one of the forms of fuzz_inputs.h. Every
// input writes trees of files, so this target tries a few inputs a second;
// the model's own targets (the other *_fuzzer.cc) try thousands.
//
// Built with clang and libFuzzer (QUARNIX3_FUZZ); see the README.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "core/image_load.h"
#include "core/owned_bytes.h"
#include "core/whole_file.h"
#include "diff/compare.h"
#include "diff/split_files.h"
#include "expected_text.h"
#include "fuzz_inputs.h"
#include "fuzz_references.h"
#include "map/placed_block_writer.h"
#include "map_model.h"
#include "memory_streams.h"
#include "merge_check.h"
#include "model/dump_map.h"
#include "model/dump_walk.h"
#include "platform/native_system.h"
#include "platform/run_error.h"
#include "rebuild/image_rebuild.h"
#include "split/console.h"
#include "split/split_image.h"
#include "split_model.h"

namespace {

namespace fs = std::filesystem;

tSourceFolder Listed(const std::string& path, tFileSystem& files) {
  return {path, ListTree(files, path)};
}

// The offsets of the blocks in which `a` and `b`, of the same length, differ.
std::vector<std::uint32_t> DifferingBlocks(const std::vector<std::uint8_t>& a,
                                           const std::vector<std::uint8_t>& b) {
  std::vector<std::uint32_t> offsets;
  for (std::size_t start = 0; start < a.size(); start += 1024) {
    const std::size_t end = std::min(start + 1024, a.size());
    if (!std::equal(a.begin() + start, a.begin() + end, b.begin() + start))
      offsets.push_back(static_cast<std::uint32_t>(start));
  }
  return offsets;
}

std::vector<std::uint32_t> ChangedOffsets(const tRebuildOutcome& outcome) {
  std::vector<std::uint32_t> offsets;
  for (const tChangedBlock& block : outcome.changed) offsets.push_back(block.offset);
  return offsets;
}

// The rebuild over `image`, checked to change exactly the blocks it names.
tRebuildOutcome CheckedRebuild(std::vector<std::uint8_t>& image, const tSourceFolder& tree,
                               const std::vector<tSourceFolder>& placed, tFileSystem& files) {
  const std::vector<std::uint8_t> before = image;
  tOutputsInPlace in_place;
  const tOutputFile output(files, "f.out", false, in_place);
  const tRebuildOutcome outcome = RebuildImage(image, tree, placed, output, files);
  if (ChangedOffsets(outcome) != DifferingBlocks(before, image))
    FuzzFailure("the rebuild names other blocks than those it changed");
  return outcome;
}

// The split's tree with every header's entries turned by one place and
// the first byte of every block file changed, as folder "f.edit".
void WriteEditedTree(const tFileContents& tree, tFileSystem& files) {
  fs::create_directory("f.edit");
  for (auto [name, bytes] : tree) {
    if (name[0] == '_') {
      for (std::size_t entry = 1; entry + 1 < 256 && 4 * (entry + 2) <= bytes.size(); ++entry)
        std::swap_ranges(bytes.begin() + 4 * entry, bytes.begin() + 4 * entry + 4,
                         bytes.begin() + 4 * entry + 4);
    } else if (!bytes.empty()) {
      bytes[0] ^= 0x5A;
    }
    WriteWholeFile(files, "f.edit/" + name, bytes);
  }
}

void CheckRebuilds(const std::vector<std::uint8_t>& bytes, tFileSystem& files) {
  const tSourceFolder tree = Listed("_f.raw", files);
  std::vector<std::uint8_t> same = bytes;
  const tRebuildOutcome unchanged = CheckedRebuild(same, tree, {}, files);
  if (!unchanged.changed.empty() || !unchanged.left_out.empty())
    FuzzFailure("the split's own tree does not rebuild its image unchanged");

  std::vector<std::uint8_t> erased(bytes.size(), 0xFF);
  CheckedRebuild(erased, tree, {Listed("f.old", files), Listed("f.free", files)}, files);
  if (erased != bytes) FuzzFailure("the tree, the superseded and the free blocks do not fill an erased image");

  WriteEditedTree(ReadTree("_f.raw"), files);
  std::vector<std::uint8_t> edited = bytes;
  try {
    const tRebuildOutcome outcome = CheckedRebuild(edited, Listed("f.edit", files), {}, files);
    if (!outcome.left_out.empty()) return;
  } catch (const tRunError& error) {
    if (error.kind == tErrorKind::Described) return;  // a header that moved a cut block
    throw;
  }
  tFileContents resplit;
  for (const auto& [name, file] : SplitFilesOf(edited)) resplit[name].assign(file.begin(), file.end());
  for (const auto& [name, file] : ReadTree("f.edit")) {
    const auto found = resplit.find(name);
    if (found == resplit.end() || found->second != file)
      FuzzFailure("a file of the edited tree differs from the split of its rebuild");
  }
}

// The split of the image into "_f.raw", held to the model and to
// quarnix3-diff's comparison.
void CheckSplit(const std::vector<std::uint8_t>& bytes, tFileSystem& files) {
  const tImage image = bytes;
  const auto length = static_cast<std::uint32_t>(bytes.size());
  tMemoryStreams streams;
  tConsole console(streams);
  SplitImage(image, "f.raw", files, console);
  console.Flush();
  const tFileContents tree = ReadTree("_f.raw");
  Require(tree == ExpectedBlockFiles(bytes), "output tree differs from the model");
  Require(streams.output == ProgressRows(length), "progress text differs from the model");
  tFileContents in_memory;
  for (const auto& [name, file] : SplitFilesOf(image)) in_memory[name].assign(file.begin(), file.end());
  Require(in_memory == tree, "the tree worked out in memory differs from the tree written");
  tOwnedBytes copy(bytes.size());
  if (!bytes.empty()) std::memcpy(copy.data(), bytes.data(), bytes.size());
  const std::size_t differences = CompareSplitFiles(
      *DumpFiles(tLoadedImage{std::move(copy), length, {}}),
      *FolderFiles(files, "_f.raw", [](const std::string&, const std::string&) { std::abort(); }),
      [](const tDifference&) {});
  Require(differences == 0, "quarnix3-diff finds the image and its tree differ");
}

// The offset the kept blocks' table gives every number used, and none for
// the numbers next to them that are not.
void CheckKeptBlocks(const std::vector<std::uint8_t>& bytes) {
  std::map<unsigned, std::size_t> last;
  for (const tUsedBlock& block : UsedBlocks(bytes)) last[block.number] = block.offset;
  const tKeptBlocks kept(bytes);
  for (const auto& [number, offset] : last) {
    Require(kept.OffsetOf(static_cast<std::uint16_t>(number)) == offset, "a kept block's offset");
    const auto next = static_cast<std::uint16_t>(number + 1);
    Require(last.contains(next) || !kept.OffsetOf(next), "a kept block of a number not used");
  }
  Require(last.contains(0) || !kept.OffsetOf(0), "a kept block of number 0, not used");
}

// The map's superseded and free blocks beside the split's tree.
void CheckPlacedBlocks(const std::vector<std::uint8_t>& bytes, tFileSystem& files) {
  const tDumpMap map = MapDump(bytes);
  MakePlacedBlockFolder("f.old", files);
  MakePlacedBlockFolder("f.free", files);
  WritePlacedBlocks(bytes, map, tPlacedBlocks::Superseded, "f.old", files);
  WritePlacedBlocks(bytes, map, tPlacedBlocks::Free, "f.free", files);
  const tFileContents superseded = ReadTree("f.old");
  const tFileContents free = ReadTree("f.free");
  Require(superseded == ExpectedSupersededFiles(bytes), "superseded blocks differ from the model");
  Require(free == ExpectedFreeFiles(bytes), "free blocks differ from the model");
  const std::string wrong = CheckEveryNonErasedByteHeldOnce(bytes, {ReadTree("_f.raw"), superseded, free});
  Require(wrong.empty(), "the split, the superseded and the free blocks: " + wrong);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > LongestFuzzImage + 1) return -1;  // not worth keeping in the corpus
  for (const char* folder : {"_f.raw", "f.old", "f.free", "f.edit"}) fs::remove_all(folder);
  const std::vector<std::uint8_t> bytes = ImageOf({data, size});
  tNativeFileSystem files;
  CheckSplit(bytes, files);
  CheckKeptBlocks(bytes);
  CheckPlacedBlocks(bytes, files);
  CheckRebuilds(bytes, files);
  CheckMergeRuns(bytes, files);
  return 0;
}
