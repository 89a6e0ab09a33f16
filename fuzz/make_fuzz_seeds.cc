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
#include "model/search_pattern.h"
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

// A dump before and after a change on the phone, as a dump pair: the
// change's bytes carried over to the compact form's blocks.
tBytes PhoneChangePair() {
  const tBytes before = Window(FixtureDump("recurring"), 0, LongestModelImage);
  const tBytes after = Window(FixtureDump("changed"), 0, LongestModelImage);
  const tBytes compact_before = ImageOf(CompactForm(before), LongestModelImage);
  tBytes compact_after = ImageOf(CompactForm(after), LongestModelImage);
  for (std::size_t at = 0; at < compact_after.size(); ++at) compact_after[at] ^= before[at] ^ after[at];
  return DumpPairForm(CompactForm(before), compact_before, compact_after);
}

// A dump before and after a change on the phone, each dump against itself
// cut, and the split's files of two dumps as sets of files, with names no
// split writes beside them.
void WriteComparisonSeeds(const fs::path& folder, const tNamedDumps& dumps) {
  const tBytes before = Window(FixtureDump("recurring"), 0, LongestModelImage);
  const tBytes after = Window(FixtureDump("changed"), 0, LongestModelImage);
  WriteSeed(folder, "changed", PhoneChangePair());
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

// A session's actions, each written as its action's byte and its
// arguments' bytes (fuzz_inputs.h).
class tActions {
 public:
  tActions& Do(tPageAction action, std::initializer_list<std::uint8_t> arguments = {}) {
    bytes_.push_back(static_cast<std::uint8_t>(action));
    bytes_.insert(bytes_.end(), arguments);
    return *this;
  }
  const tBytes& bytes() const { return bytes_; }

 private:
  tBytes bytes_;
};

constexpr std::uint8_t A = 0, B = 1;
constexpr std::uint8_t FileA = static_cast<std::uint8_t>(tPageFile::A);
constexpr std::uint8_t FileB = static_cast<std::uint8_t>(tPageFile::B);

// A and B opened, as the page opens them, and what the page asks of them:
// each position's facts, blocks and their histories, numbers gone to, the
// inspector, a copy pasted into the search, and offsets gone to.
tActions Tour() {
  using enum tPageAction;
  tActions actions;
  actions.Do(Open, {A, FileA, 1}).Do(Open, {B, FileB, 1}).Do(Facts, {A}).Do(Facts, {B});
  actions.Do(Select, {A, 1, 0, 0}).Do(Select, {A, 3, 0, 1}).Do(Select, {B, 2, 0, 2}).Do(Select, {A, 255, 0, 1});
  actions.Do(GoToNumber, {A, 0x10, 0}).Do(GoToNumber, {B, 0xFF, 0xFF});
  actions.Do(Inspect, {A, 0x04, 0x04, 0, 0}).Do(Inspect, {B, 0xFC, 0x03, 0, 1}).Do(Copy, {A, 0x20, 0x04, 0, 15});
  actions.Do(GoTo, {A, 1, 0x00, 0x04, 0}).Do(GoTo, {B, 2, 0xFF, 0xFF, 0xFF}).Do(GoTo, {A, 4, 5, 1, 2, 3, 4, 5});
  return actions;
}

// Searches of every kind, of bytes the dump holds, run to the end, a
// match chosen; one typed; one run a stretch at a time.
tActions Searches() {
  using enum tPageAction;
  tActions actions;
  actions.Do(Open, {A, FileA, 1}).Do(Open, {B, FileB, 1});
  actions.Do(Search, {A, 0, 0, 0, 0x10, 0x08, 0, 3, 0x16, 0x02}).Do(SearchOn, {0, 0, 0});
  for (std::uint8_t kind = 1; kind < PatternKindCount; ++kind) {
    const std::uint8_t kept_only = kind % 2;
    actions.Do(Search, {A, kind, kept_only, 0, 0x10, 0x08, 0, 3, kind}).Do(SearchOn, {0, 0, 0});
  }
  actions.Do(ChooseResult, {0, 0}).Do(Search, {B, 1, 1, 2, 6, 3, 9, 11, 13, 15, 21});
  return actions.Do(Search, {B, 0, 0, 0, 0x00, 0x04, 0, 1, 0, 0}).Do(SearchOn, {0x00, 0x10, 0});
}

// The way back: B's split opened beside A and compared, A edited and saved
// with it; votes of A's copies, the first damaged, then one read again; of
// two copies; of one file given twice; of reads of two lengths; of three
// copies holding three values of one byte, the second preferred.
tActions WayBack() {
  using enum tPageAction;
  tActions actions;
  actions.Do(Open, {A, FileA, 1}).Do(OpenTree, {1, 0}).Do(CompareTree, {0xFF});
  actions.Do(Edit, {0, 0x10, 0x04, 0, 1, 0x5A, 0x5B}).Do(Edit, {1, 0x00, 0x0C, 0, 0}).Do(Save, {1});
  actions.Do(Vote, {2, 0, 1, 0, 0x50, 0, 0, 0x33, 1, 0, 2, 0, 3, 1}).Do(ReadAgain, {1});
  actions.Do(Vote, {1, 0, 0, 1, 0, 2, 1}).Do(Vote, {1, 0, 0, 1, 0, 1, 1});
  actions.Do(Vote, {1, 0, 0, 1, 3, 0x00, 0x10, 0x00, 2, 1});
  return actions.Do(Vote, {2, 2, 1, 0, 0x50, 0, 0, 0x33, 1, 1, 0, 0x50, 0, 0, 0x55, 2, 0, 3, 1});
}

// A's own split opened beside it, compared, and A saved with it and no
// edit: the dump as it is.
tActions SavedAsItIs() {
  using enum tPageAction;
  tActions actions;
  return actions.Do(Open, {A, FileA, 1}).Do(OpenTree, {0, 0}).Do(CompareTree, {0xFF}).Do(Save, {1});
}

// A edited, bytes typed over and a file dropped, and saved without a tree.
tActions SavedWithEdits() {
  using enum tPageAction;
  tActions actions;
  actions.Do(Open, {A, FileA, 1}).Do(Edit, {0, 0x08, 0x00, 0, 3, 1, 2, 3, 4}).Do(Edit, {1, 0x00, 0x08, 0, 0});
  return actions.Do(Edit, {0, 0x03, 0x08, 0, 0, 0x77}).Do(Save, {0});
}

// Files refused, gone, cancelled or cut, and dumps read into their slots
// directly; then the kinds' examples searched for.
tActions FailingOpens() {
  using enum tPageAction;
  tActions actions;
  const auto file = [](tPageFile file) { return static_cast<std::uint8_t>(file); };
  actions.Do(Open, {A, file(tPageFile::CutA), 1, 0x00, 0x30, 0x00}).Do(Open, {B, file(tPageFile::Empty), 1});
  actions.Do(Open, {A, file(tPageFile::Gone), 1, 0x00, 0x30, 0x00});
  actions.Do(Open, {B, file(tPageFile::Gone), 1, 0, 0, 0});
  actions.Do(Open, {A, file(tPageFile::TooLong), 1, 0}).Do(Open, {B, file(tPageFile::Cancelled), 1, 0x00, 0x02, 0});
  actions.Do(Open, {A, file(tPageFile::BebeA), 1}).Do(Open, {A, FileA, 4}).Do(Open, {B, FileB, 0});
  actions.Do(Open, {A, file(tPageFile::CutA), 0, 0x00, 0x30, 0x00});
  return actions.Do(Facts, {A}).Do(Facts, {B}).Do(Search, {A, 3, 0, 1}).Do(Search, {B, 0, 1, 1});
}

// Trees changed in every way: an entry no split writes, a file cut, a
// folder; one of a name in other letters, with the case ignored; one too
// long to read; the names fewer than the entries. Each compared, a file
// failing to be read, and saved.
tActions ChangedTrees() {
  using enum tPageAction;
  tActions actions;
  actions.Do(Open, {A, FileA, 1}).Do(OpenTree, {0x0C, 0, 0, 1, 2, 5, 0x10, 0, 6, 3, 7}).Do(CompareTree, {0xFF});
  actions.Do(OpenTree, {0x06, 0, 2, 0, 0}).Do(CompareTree, {1}).Do(OpenTree, {0x04, 5, 2, 9, 0});
  return actions.Do(CompareTree, {0xFF}).Do(Save, {1}).Do(OpenTree, {0x30, 0}).Do(CompareTree, {0xFF});
}

// Each session over A and B: a dump before and after a change on the
// phone, whole, into a cut second unit; and the first 40 KiB of each dump
// given and the same cut, as small dumps keep a session quick.
void WriteSessionSeeds(const fs::path& folder, const tNamedDumps& dumps) {
  const std::pair<const char*, tActions> sessions[] = {
      {"tour", Tour()},
      {"searches", Searches()},
      {"way-back", WayBack()},
      {"saved-as-it-is", SavedAsItIs()},
      {"saved-with-edits", SavedWithEdits()},
      {"failing-opens", FailingOpens()},
      {"changed-trees", ChangedTrees()}};
  const tBytes changed = PhoneChangePair();
  for (const auto& [session, actions] : sessions)
    WriteSeed(folder, std::string(session) + "-phone-change", PageSessionForm(24, actions.bytes(), changed));
  constexpr std::size_t length = 40 << 10;
  for (const auto& [name, image] : dumps) {
    const tBytes whole = ImageOf(CompactForm(Window(image, 0, length)), length);
    const tBytes pair = DumpPairForm(CompactForm(whole), whole, Window(whole, 0, whole.size() / 2 + 3000));
    for (const auto& [session, actions] : sessions)
      WriteSeed(folder, std::string(session) + "-" + name, PageSessionForm(8, actions.bytes(), pair));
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
  WriteSessionSeeds(seeds / "exports_fuzzer", dumps);
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "make_fuzz_seeds: %s\n", error.what());
  return 1;
}
