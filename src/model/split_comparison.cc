#include "model/split_comparison.h"

#include <algorithm>

#include "model/printed_names.h"

std::vector<tNamePair> PairNames(const std::vector<std::string_view>& a,
                                 const std::vector<std::string_view>& b) {
  std::vector<tNamePair> pairs;
  pairs.reserve(std::max(a.size(), b.size()));
  std::uint32_t at_a = 0, at_b = 0;
  while (at_a < a.size() || at_b < b.size()) {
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

std::vector<tDifference> DifferencesBetween(const tSplitFileSet& a, const tSplitFileSet& b) {
  const auto names = [](const tSplitFileSet& files) {
    std::vector<std::string_view> list;
    list.reserve(files.size());
    for (const auto& file : files) list.push_back(file.first);
    return list;
  };
  std::vector<tDifference> differences;
  for (const tNamePair& pair : PairNames(names(a), names(b))) {
    if (pair.b == None) {
      differences.push_back({tDifferenceKind::OnlyInA, a[pair.a].first, 0, 0, {}});
    } else if (pair.a == None) {
      differences.push_back({tDifferenceKind::OnlyInB, b[pair.b].first, 0, 0, {}});
    } else if (std::optional<tDifference> changed =
                   CompareFiles(a[pair.a].first, a[pair.a].second, b[pair.b].second)) {
      differences.push_back(std::move(*changed));
    }
  }
  return differences;
}

std::string DifferenceLine(const tDifference& difference) {
  const std::string name = PrintedName(difference.name);
  if (difference.kind == tDifferenceKind::OnlyInA) return "only in A: " + name + "\n";
  if (difference.kind == tDifferenceKind::OnlyInB) return "only in B: " + name + "\n";
  std::string line = "changed " + name + ": ";
  if (difference.length_a != difference.length_b)
    line += "lengths " + std::to_string(difference.length_a) + " and " +
            std::to_string(difference.length_b) + "; ";
  return line + "bytes " + ByteRangesText(difference.ranges) + "\n";
}
