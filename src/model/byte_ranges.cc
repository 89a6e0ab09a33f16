/*
 * Finds where two byte sequences differ, as inclusive offset ranges, and writes ranges as text in
 * a full and a short form. DifferingRanges compares the common length first, then adds the longer
 * side's tail as one more run. AddRun joins that tail to a run ending right before it, which keeps
 * the ranges maximal.
 */
#include "model/byte_ranges.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "text/hex_text.h"

namespace {

// Adds the run `first` to `last` to `ranges`, joined to the last one where
// it follows on.
void AddRun(std::vector<tByteRange>& ranges, std::size_t first, std::size_t last) {
  // With {2, 3} last and a tail of 4 to 5, 3 + 1 equals 4, so the range becomes {2, 5}.
  if (!ranges.empty() && ranges.back().last + std::size_t{1} == first)
    ranges.back().last = static_cast<std::uint32_t>(last);
  else
    ranges.push_back({static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last)});
}

}  // namespace

std::vector<tByteRange> DifferingRanges(std::span<const std::uint8_t> a,
                                        std::span<const std::uint8_t> b) {
  std::vector<tByteRange> ranges;
  const std::size_t common = std::min(a.size(), b.size());
  const std::size_t longer = std::max(a.size(), b.size());
  // Most files of two trees agree: one comparison tells so.
  if (common != 0 && std::memcmp(a.data(), b.data(), common) != 0) {
    for (std::size_t at = 0; at < common;) {
      if (a[at] == b[at]) {
        ++at;
        continue;
      }
      // A run of differing bytes, added once it ends.
      const std::size_t first = at;
      while (at < common && a[at] != b[at]) ++at;
      // `at` is one past the run, which holds at least one byte, so `at - 1` is never below
      // `first`. An equal byte separates this run from the one before, so nothing needs joining.
      ranges.push_back({static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(at - 1)});
    }
  }
  if (longer > common) AddRun(ranges, common, longer - 1);
  return ranges;
}

std::string ByteRangesText(std::span<const tByteRange> ranges) {
  std::string text;
  for (const tByteRange& range : ranges) {
    if (!text.empty()) text += ", ";
    text += HexAtLeast(range.first, 4);
    text += '-';
    text += HexAtLeast(range.last, 4);
  }
  return text;
}

std::string ChangedBytesText(std::span<const tByteRange> ranges) {
  constexpr std::size_t Listed = 2;
  if (ranges.size() > Listed) {
    std::uint64_t bytes = 0;
    // Widened before the arithmetic, since 0 to 0xFFFFFFFF covers one byte more than 32 bits can
    // count.
    for (const tByteRange& range : ranges) bytes += std::uint64_t{range.last} - range.first + 1;
    return std::to_string(ranges.size()) + " ranges, " + std::to_string(bytes) + " bytes";
  }
  std::string text;
  for (const tByteRange& range : ranges) {
    if (!text.empty()) text += ", ";
    text += HexAtLeast(range.first, 4);
    if (range.last == range.first) continue;
    text += '-';
    text += HexAtLeast(range.last, 4);
  }
  return text;
}
