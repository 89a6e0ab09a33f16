// Fuzz target: any image, of any length up to a few units, through the
// splitter into the current directory (fuzz/run.sh runs it in a scratch
// directory of its own), and through the map's writers of superseded and
// free blocks beside it. The files written and the progress text must match
// a model worked out from the image alone, the tree worked out in memory
// (SplitFilesOf) must be the tree written, quarnix3-diff's comparison of
// the image with that tree must find nothing, and the three trees together
// must hold every byte of the image outside the erased free blocks exactly
// once. The rebuild then takes the trees back in memory: the split's tree
// gives the image back unchanged, with the superseded and free blocks it
// fills an erased image with every byte, and a tree with edited headers and
// blocks that it takes whole is what the split of its result writes.
//
// An input holds its image in one of two forms, chosen by its first byte:
//   even: the rest of the input is the image, byte for byte;
//   odd:  bytes 1 to 3 give the image length (little-endian, modulo the
//         largest image + 1) and the rest are the unit headers, one after
//         the other, FF where the input runs out; every other image byte
//         follows from its offset, except that a block whose entry has bit
//         16 set (a bit the split ignores) reads all FF, as an erased one.
//         Small inputs then reach every header entry and every length,
//         which raw images of 256 KiB a unit do not.
//
// Built with clang and libFuzzer (QUARNIX3_FUZZ); see the README.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/image_load.h"
#include "core/owned_bytes.h"
#include "core/whole_file.h"
#include "diff/compare.h"
#include "diff/split_files.h"
#include "expected_text.h"
#include "map/placed_block_writer.h"
#include "map_model.h"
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

constexpr std::size_t MaxImage = 3 * 0x40000 + 4096;

class tCapturedStreams final : public tStandardStreams {
 public:
  bool OutputIsTerminal() override { return false; }
  void WriteOutput(std::string_view text) override { output.append(text); }
  void WriteErrorOutput(std::string_view) noexcept override {}
  int ReadInputByte() override { return -1; }
  std::size_t ReadInput(std::span<std::uint8_t>) override { return 0; }
  void TakeLineFeedAfterCarriageReturn() override {}
  void CloseOutput() override {}
  std::string output;
};

std::vector<std::uint8_t> ImageOf(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  if (data[0] % 2 == 0) return {data + 1, data + size};
  std::size_t length = 0;
  for (std::size_t k = 1; k < 4; ++k) length |= std::size_t{k < size ? data[k] : 0u} << (8 * (k - 1));
  length %= MaxImage + 1;
  std::vector<std::uint8_t> image(length);
  for (std::size_t offset = 0; offset < length; ++offset) {
    const std::size_t unit = offset / 0x40000, in_unit = offset % 0x40000;
    const std::size_t header_byte = 4 + unit * 1024 + in_unit;
    if (in_unit < 1024) {
      image[offset] = header_byte < size ? data[header_byte] : 0xFF;
      continue;
    }
    const bool erased = image[unit * 0x40000 + 4 * (in_unit / 1024) + 2] & 1;
    image[offset] = erased ? 0xFF : static_cast<std::uint8_t>(offset * 7 + (offset >> 10));
  }
  return image;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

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
    Fail("the rebuild names other blocks than those it changed");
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
    Fail("the split's own tree does not rebuild its image unchanged");

  std::vector<std::uint8_t> erased(bytes.size(), 0xFF);
  CheckedRebuild(erased, tree, {Listed("f.old", files), Listed("f.free", files)}, files);
  if (erased != bytes) Fail("the tree, the superseded and the free blocks do not fill an erased image");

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
      Fail("a file of the edited tree differs from the split of its rebuild");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > MaxImage + 1) return -1;  // not worth keeping in the corpus
  fs::remove_all("_f.raw");
  fs::remove_all("f.old");
  fs::remove_all("f.free");
  fs::remove_all("f.edit");

  const std::vector<std::uint8_t> bytes = ImageOf(data, size);
  const tImage image = bytes;
  const auto length = static_cast<std::uint32_t>(bytes.size());
  tNativeFileSystem files;
  tCapturedStreams streams;
  tConsole console(streams);
  SplitImage(image, "f.raw", files, console);
  console.Flush();

  if (ReadTree("_f.raw") != ExpectedBlockFiles(bytes)) {
    std::fprintf(stderr, "output tree differs from the model\n");
    std::abort();
  }
  if (streams.output != ProgressRows(length)) {
    std::fprintf(stderr, "progress text differs from the model\n");
    std::abort();
  }
  tFileContents in_memory;
  for (const auto& [name, file] : SplitFilesOf(image))
    in_memory[name].assign(file.begin(), file.end());
  if (in_memory != ReadTree("_f.raw")) {
    std::fprintf(stderr, "the tree worked out in memory differs from the tree written\n");
    std::abort();
  }
  tOwnedBytes copy(bytes.size());
  if (!bytes.empty()) std::memcpy(copy.data(), bytes.data(), bytes.size());
  const std::size_t differences = CompareSplitFiles(
      *DumpFiles(tLoadedImage{std::move(copy), length, {}}),
      *FolderFiles(files, "_f.raw", [](const std::string&, const std::string&) { std::abort(); }),
      [](const tDifference&) {});
  if (differences != 0) {
    std::fprintf(stderr, "quarnix3-diff finds the image and its tree differ\n");
    std::abort();
  }

  const tDumpMap map = MapDump(image);
  MakePlacedBlockFolder("f.old", files);
  MakePlacedBlockFolder("f.free", files);
  WritePlacedBlocks(image, map, tPlacedBlocks::Superseded, "f.old", files);
  WritePlacedBlocks(image, map, tPlacedBlocks::Free, "f.free", files);
  const tFileContents superseded = ReadTree("f.old");
  const tFileContents free = ReadTree("f.free");
  if (superseded != ExpectedSupersededFiles(bytes)) {
    std::fprintf(stderr, "superseded blocks differ from the model\n");
    std::abort();
  }
  if (free != ExpectedFreeFiles(bytes)) {
    std::fprintf(stderr, "free blocks differ from the model\n");
    std::abort();
  }
  const std::string wrong =
      CheckEveryNonErasedByteHeldOnce(bytes, {ReadTree("_f.raw"), superseded, free});
  if (!wrong.empty()) {
    std::fprintf(stderr, "the split, the superseded and the free blocks: %s\n", wrong.c_str());
    std::abort();
  }
  CheckRebuilds(bytes, files);
  return 0;
}
