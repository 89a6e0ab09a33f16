#include "diff/compare.h"

namespace {

// The difference of the files of one name, or nothing where they agree.
std::optional<tDifference> Compare(tSplitFiles& a, tSplitFiles& b, std::string& failed_path) {
  failed_path = a.path();
  const std::span<const std::uint8_t> bytes_a = a.Bytes();
  failed_path = b.path();
  const std::span<const std::uint8_t> bytes_b = b.Bytes();
  std::vector<tByteRange> ranges = DifferingRanges(bytes_a, bytes_b);
  if (ranges.empty()) return std::nullopt;
  return tDifference{tDifferenceKind::Changed, a.name(), static_cast<std::uint32_t>(bytes_a.size()),
                     static_cast<std::uint32_t>(bytes_b.size()), std::move(ranges)};
}

}  // namespace

std::size_t CompareSplitFiles(tSplitFiles& a, tSplitFiles& b,
                              const std::function<void(const tDifference&)>& found,
                              std::string& failed_path) {
  std::size_t differences = 0;
  const auto report = [&](const tDifference& difference) {
    ++differences;
    found(difference);
  };
  bool more_a = a.Next(), more_b = b.Next();
  while (more_a || more_b) {
    if (!more_b || (more_a && a.name() < b.name())) {
      report({tDifferenceKind::OnlyInA, a.name(), 0, 0, {}});
      more_a = a.Next();
    } else if (!more_a || b.name() < a.name()) {
      report({tDifferenceKind::OnlyInB, b.name(), 0, 0, {}});
      more_b = b.Next();
    } else {
      if (const std::optional<tDifference> changed = Compare(a, b, failed_path)) report(*changed);
      more_a = a.Next();
      more_b = b.Next();
    }
  }
  return differences;
}
