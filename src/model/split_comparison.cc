/*
 * Compares two sets of named files and gives their differences in name order. PairNames merges the
 * two name lists into pairs, and the files of a pair both sides have are compared apart from that,
 * each change being kept under its pair's index. AssembleDifferences then walks the pairs and
 * joins the one-sided names with those changes. On a tSplitComparison the order is Compare, Keep,
 * then Assemble, which uses up what was kept. Names stay views throughout, so their strings must
 * outlive the differences too.
 */
#include "model/split_comparison.h"

#include <algorithm>

#include "model/printed_names.h"

// A merge of sorted lists: 0001, 0003 against 0001, 0002 gives the pairs (0, 0), (None, 1), (1,
// None). In an unsorted list a name both sides have could come out as two one-sided pairs.
std::vector<tNamePair> PairNames(const std::vector<std::string_view>& a,
                                 const std::vector<std::string_view>& b) {
  std::vector<tNamePair> pairs;
  pairs.reserve(std::max(a.size(), b.size()));
  std::uint32_t at_a = 0, at_b = 0;
  while (at_a < a.size() || at_b < b.size()) {
    // The tests for a finished list come before the names are compared, so neither list is read
    // past its end.
    if (at_b == b.size() || (at_a < a.size() && a[at_a] < b[at_b]))
      pairs.push_back({at_a++, None});
    else if (at_a == a.size() || b[at_b] < a[at_a])
      pairs.push_back({None, at_b++});
    else
      pairs.push_back({at_a++, at_b++});
  }
  return pairs;
}

std::optional<tDifference> CompareFiles(std::string_view name, std::span<const std::uint8_t> a,
                                        std::span<const std::uint8_t> b) {
  std::vector<tByteRange> ranges = DifferingRanges(a, b);
  if (ranges.empty()) return std::nullopt;
  return tDifference{tDifferenceKind::Changed, name, static_cast<std::uint32_t>(a.size()),
                     static_cast<std::uint32_t>(b.size()), std::move(ranges)};
}

// `change_of` is called only for pairs both sides have, with k rising; Assemble below depends on
// that order.
std::size_t AssembleDifferences(
    std::span<const tNamePair> pairs, const std::vector<std::string_view>& a,
    const std::vector<std::string_view>& b,
    const std::function<std::optional<tDifference>(std::size_t)>& change_of,
    const std::function<void(tDifference&&)>& found) {
  std::size_t count = 0;
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    std::optional<tDifference> difference;
    if (pairs[k].b == None)
      difference = tDifference{tDifferenceKind::OnlyInA, a[pairs[k].a], 0, 0, {}};
    else if (pairs[k].a == None)
      difference = tDifference{tDifferenceKind::OnlyInB, b[pairs[k].b], 0, 0, {}};
    else
      difference = change_of(k);
    if (!difference) continue;
    found(std::move(*difference));
    ++count;
  }
  return count;
}

// pairs_ is built from the members, since the parameters are already moved from. This works
// because a_ and b_ are declared before pairs_.
tSplitComparison::tSplitComparison(std::vector<std::string_view> a, std::vector<std::string_view> b)
    : a_(std::move(a)), b_(std::move(b)), pairs_(PairNames(a_, b_)) {}

// Pair `k` must be one for which BothHave is true: the name is looked up on side a, where None is
// no index.
std::optional<tDifference> tSplitComparison::Compare(std::size_t k, std::span<const std::uint8_t> a,
                                                     std::span<const std::uint8_t> b) const {
  return CompareFiles(a_[pairs_[k].a], a, b);
}

// `end` must not exceed the number of pairs. Changes kept for pairs from `end` on are dropped with
// the rest.
std::size_t tSplitComparison::Assemble(std::size_t end,
                                       const std::function<void(tDifference&&)>& found) {
  std::sort(changes_.begin(), changes_.end(),
            [](const auto& x, const auto& y) { return x.first < y.first; });
  auto change = changes_.begin();
  const std::size_t count = AssembleDifferences(
      std::span(pairs_).first(end), a_, b_,
      [&](std::size_t k) -> std::optional<tDifference> {
        // One cursor follows the sorted changes: with 5 and 2 kept, it waits at 2 until the walk
        // gets there, then at 5. An index kept twice, or kept for a one-sided pair, would hold it
        // there and hide the changes after it.
        if (change == changes_.end() || change->first != k) return std::nullopt;
        return std::move(change++->second);
      },
      found);
  changes_.clear();
  return count;
}

std::vector<tDifference> DifferencesBetween(const tSplitFileSet& a, const tSplitFileSet& b) {
  // The list keeps the order of the set, so an index in a pair finds both the name and the file.
  // The sets must therefore be in name order already.
  const auto names = [](const tSplitFileSet& files) {
    std::vector<std::string_view> list;
    list.reserve(files.size());
    for (const auto& file : files) list.push_back(file.first);
    return list;
  };
  tSplitComparison comparison(names(a), names(b));
  for (std::size_t k = 0; k < comparison.pairs().size(); ++k) {
    if (!comparison.BothHave(k)) continue;
    const tNamePair& pair = comparison.pairs()[k];
    if (auto change = comparison.Compare(k, a[pair.a].second, b[pair.b].second))
      comparison.Keep(k, std::move(*change));
  }
  std::vector<tDifference> differences;
  comparison.Assemble(comparison.pairs().size(),
                      [&](tDifference&& difference) { differences.push_back(std::move(difference)); });
  return differences;
}

std::string DifferenceLine(const tDifference& difference) {
  const std::string name = PrintedName(difference.name);
  if (difference.kind == tDifferenceKind::OnlyInA) return "only in A: " + name + "\n";
  if (difference.kind == tDifferenceKind::OnlyInB) return "only in B: " + name + "\n";
  std::string line = "changed " + name + ": ";
  // Lengths are told only where they differ, so a line without them means files of equal length.
  if (difference.length_a != difference.length_b)
    line += "lengths " + std::to_string(difference.length_a) + " and " +
            std::to_string(difference.length_b) + "; ";
  return line + "bytes " + ByteRangesText(difference.ranges) + "\n";
}
