// Fuzz target: the comparison of two sets of split files, as quarnix3-diff
// and the explorer page make it, held to a comparison worked out name by
// name and byte by byte. The sets are either the split's files of two
// dumps, one made of the other by edits, or any two sets of named files
// (fuzz_inputs.h gives both forms). Either way the differences, their
// lines and the pairing of names must be the reference's; a set compared
// with itself differs nowhere, and B compared with A is A compared with B
// mirrored. Touches no file.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "fuzz_inputs.h"
#include "fuzz_references.h"
#include "model/byte_ranges.h"
#include "model/dump_walk.h"
#include "model/split_comparison.h"
#include "split_model.h"

namespace {

tSplitFileSet SplitFileSetOf(const tFileSet& files) {
  tSplitFileSet set;
  for (const auto& [name, bytes] : files) set.emplace_back(name, bytes);
  return set;
}

tFileSet FileSetOf(const tSplitFileSet& set) {
  tFileSet files;
  for (const auto& [name, bytes] : set) files[name].assign(bytes.begin(), bytes.end());
  return files;
}

std::vector<std::string_view> NamesOf(const tSplitFileSet& set) {
  std::vector<std::string_view> names;
  for (const auto& file : set) names.push_back(file.first);
  return names;
}

// Each name of either side once, in name order, with where each side has it.
void CheckPairs(const tSplitFileSet& a, const tSplitFileSet& b) {
  std::map<std::string_view, tNamePair> expected;
  for (std::size_t k = 0; k < a.size(); ++k) expected[a[k].first].a = k;
  for (std::size_t k = 0; k < b.size(); ++k) expected[b[k].first].b = k;
  const std::vector<tNamePair> pairs = PairNames(NamesOf(a), NamesOf(b));
  Require(pairs.size() == expected.size(), "the number of names paired");
  auto next = expected.begin();
  for (const tNamePair& pair : pairs) {
    Require(pair.a == next->second.a && pair.b == next->second.b, "a pair of names");
    ++next;
  }
}

void CheckDifferences(const std::vector<tDifference>& found, const std::vector<tDifference>& expected) {
  Require(found.size() == expected.size(), "the number of differences");
  for (std::size_t k = 0; k < found.size(); ++k) {
    Require(SameDifference(found[k], expected[k]), "a difference");
    Require(DifferenceLine(found[k]) == ReferenceDifferenceLine(expected[k]), "a difference's line");
    Require(found[k].kind != tDifferenceKind::Changed ||
                ByteRangesText(found[k].ranges) == ReferenceRangesText(expected[k].ranges),
            "a difference's ranges in text");
  }
}

// B against A: every only-in-A an only-in-B and the other way round, every
// change with its lengths swapped and the same ranges.
void CheckMirrored(const std::vector<tDifference>& forward, const std::vector<tDifference>& backward) {
  Require(forward.size() == backward.size(), "B against A finds another number of differences");
  for (std::size_t k = 0; k < forward.size(); ++k) {
    tDifference mirrored = forward[k];
    if (mirrored.kind != tDifferenceKind::Changed)
      mirrored.kind = mirrored.kind == tDifferenceKind::OnlyInA ? tDifferenceKind::OnlyInB : tDifferenceKind::OnlyInA;
    std::swap(mirrored.length_a, mirrored.length_b);
    Require(SameDifference(mirrored, backward[k]), "B against A is not A against B mirrored");
  }
}

void CheckComparison(const tSplitFileSet& a, const tSplitFileSet& b, const tFileSet& files_a,
                     const tFileSet& files_b) {
  CheckPairs(a, b);
  const std::vector<tDifference> forward = DifferencesBetween(a, b);
  CheckDifferences(forward, ReferenceDifferences(files_a, files_b));
  CheckMirrored(forward, DifferencesBetween(b, a));
  Require(DifferencesBetween(a, a).empty(), "a set differs from itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > LongestModelImage + 1024) return -1;  // not worth keeping in the corpus
  const tInput input(data, size);
  if (size != 0 && data[0] % 2 == 1) {
    const tFileSetPair files = FileSetPairOf(input);
    CheckComparison(SplitFileSetOf(files.a), SplitFileSetOf(files.b), files.a, files.b);
    return 0;
  }
  const tDumpPair dumps = DumpPairOf(input);
  const tSplitFileSet a = SplitFilesOf(dumps.a), b = SplitFilesOf(dumps.b);
  const tFileSet files_a = ExpectedBlockFiles(dumps.a), files_b = ExpectedBlockFiles(dumps.b);
  Require(FileSetOf(a) == files_a && FileSetOf(b) == files_b, "the split's files in memory");
  CheckComparison(a, b, files_a, files_b);
  return 0;
}
