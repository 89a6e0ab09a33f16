// make_fuzz_seeds: writes the seeds of every fuzz target, each in its
// target's input form (fuzz_inputs.h), made of the tests' fixture dumps and
// of the dumps given (make_dump's), into SEEDS/<target>/.
//
//   make_fuzz_seeds SEEDS [DUMP...]

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "fixture_dumps.h"
#include "fuzz_inputs.h"
#include "split_model.h"

namespace {

namespace fs = std::filesystem;

using tNamedDumps = std::vector<std::pair<std::string, tBytes>>;

void WriteSeed(const fs::path& folder, const std::string& name, const tBytes& bytes) {
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + (folder / name).string());
}

tBytes ReadDump(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

tBytes Window(const tBytes& image, std::size_t from, std::size_t length) {
  if (from >= image.size()) return {};
  return {image.begin() + static_cast<std::ptrdiff_t>(from),
          image.begin() + static_cast<std::ptrdiff_t>(std::min(image.size(), from + length))};
}

// `read` with `value` XORed into every `stride`th byte from `first` on, as
// a read with flipped bits holds it.
tBytes Flipped(tBytes read, std::size_t first, std::size_t stride, std::uint8_t value) {
  for (std::size_t at = first; at < read.size(); at += stride) read[at] ^= value;
  return read;
}

// Images in both forms, each no longer than `longest`: the map's and the
// splitter's seeds. A raw image is as long as the input, so the model's
// target, which takes short inputs, gets a raw form of the dump's start.
void WriteImageSeeds(const fs::path& folder, const tNamedDumps& dumps, std::size_t longest,
                     std::size_t longest_raw) {
  WriteSeed(folder, "empty", {});
  for (const auto& [name, image] : dumps) {
    WriteSeed(folder, "raw-" + name, RawForm(Window(image, 0, longest_raw)));
    WriteSeed(folder, "compact-" + name, CompactForm(Window(image, 0, longest)));
  }
}

// A dump before and after a change on the phone (the change's bytes
// carried over to the compact form's blocks), each dump against itself
// cut, and the split's files of two dumps as sets of files, with names no
// split writes beside them.
void WriteComparisonSeeds(const fs::path& folder, const tNamedDumps& dumps) {
  const tBytes before = Window(FixtureDump("recurring"), 0, LongestModelImage);
  const tBytes after = Window(FixtureDump("changed"), 0, LongestModelImage);
  const tBytes compact_before = ImageOf(CompactForm(before), LongestModelImage);
  tBytes compact_after = ImageOf(CompactForm(after), LongestModelImage);
  for (std::size_t at = 0; at < compact_after.size(); ++at) compact_after[at] ^= before[at] ^ after[at];
  WriteSeed(folder, "changed", DumpPairForm(CompactForm(before), compact_before, compact_after));
  for (const auto& [name, image] : dumps) {
    const tBytes whole = ImageOf(CompactForm(Window(image, 0, LongestModelImage)), LongestModelImage);
    WriteSeed(folder, "cut-" + name,
              DumpPairForm(CompactForm(whole), whole, Window(whole, 0, whole.size() / 2 + 3000)));
  }
  WriteSeed(folder, "files-changed", FileSetPairForm(ExpectedBlockFiles(before), ExpectedBlockFiles(after)));
  WriteSeed(folder, "files-odd-names",
            FileSetPairForm({{"a\\b", {1, 2}}, {"line\nend", {3}}, {"tab\t\x7F", {}}, {"0001", {4, 5}}},
                            {{"a\\b", {1, 3, 4}}, {"cr\r", {}}, {"0001", {4, 5}}, {"\x01", {9}}}));
}

// Stretches of the fixture reads around where they differ, and of the
// dumps given, with copies whose bits flipped: a majority against one
// read, bytes without a majority, and more reads than three.
void WriteVoteSeeds(const fs::path& folder, const tNamedDumps& dumps) {
  // The header of unit 1 and the block whose bytes the change rewrote, and
  // a cut block.
  const tBytes before = Window(FixtureDump("recurring"), 0x40000, 2048 + 300);
  const tBytes after = Window(FixtureDump("changed"), 0x40000, 2048 + 300);
  const tBytes other = Flipped(before, 0x500, 97, 0x3C);
  WriteSeed(folder, "one-outvoted", ReadSetForm({{before, after, before}, 0, 0}));
  WriteSeed(folder, "two-differ", ReadSetForm({{before, after}, 1, 1}));
  WriteSeed(folder, "no-majority", ReadSetForm({{before, after, other}, 2, 2}));
  WriteSeed(folder, "seven-reads",
            ReadSetForm({{before, after, other, before, Flipped(after, 3, 5, 0x01), before, other}, 3, 4}));
  for (const auto& [name, image] : dumps) {
    const tBytes read = Window(image, 0, 2048 + 700);
    WriteSeed(folder, "flips-" + name,
              ReadSetForm({{read, Flipped(read, 0, 300, 0x80), Flipped(read, 0, 450, 0x01), read, read}, 1, 3}));
  }
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds SEEDS [DUMP...]\n");
    return 2;
  }
  const fs::path seeds = argv[1];
  tNamedDumps dumps;
  for (const char* kind : {"two-units", "recurring", "changed", "bebe"}) dumps.emplace_back(kind, FixtureDump(kind));
  for (int k = 2; k < argc; ++k) dumps.emplace_back(fs::path(argv[k]).stem().string(), ReadDump(argv[k]));
  WriteImageSeeds(seeds / "dump_map_fuzzer", dumps, LongestModelImage, 4096 + 700);
  WriteImageSeeds(seeds / "split_fuzzer", dumps, LongestFuzzImage, LongestFuzzImage);
  WriteComparisonSeeds(seeds / "split_comparison_fuzzer", dumps);
  WriteVoteSeeds(seeds / "read_vote_fuzzer", dumps);
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "make_fuzz_seeds: %s\n", error.what());
  return 1;
}
