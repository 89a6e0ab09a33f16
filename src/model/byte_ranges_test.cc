/*
 * Checks DifferingRanges and ChangedBytesText against tables that pair each input with its exact
 * expected result. Strings serve as the byte sequences, so a case can be read by eye.
 */
#include "model/byte_ranges.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Stands in the namespace of tByteRange, outside the unnamed one, because GoogleTest finds it
// through the argument's type.
void PrintTo(const tByteRange& range, std::ostream* out) {
  *out << range.first << "-" << range.last;
}

namespace {

// The span points into `text` and owns nothing, so the string must outlive it.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(DifferingRanges, AreTheMaximalRunsOfDifferingOffsets) {
  struct tCase {
    const char* what;
    std::string a, b;
    std::vector<tByteRange> ranges;
  } const cases[] = {
      {"equal", "abcdef", "abcdef", {}},
      {"both empty", "", "", {}},
      {"one byte inside", "abcdef", "abXdef", {{2, 2}}},
      {"first and last byte", "abcdef", "XbcdeX", {{0, 0}, {5, 5}}},
      {"a run, a gap of one, a run", "abcdefgh", "aXXdXXgh", {{1, 2}, {4, 5}}},
      {"every byte", "abc", "xyz", {{0, 2}}},
      {"b shorter, the common part equal", "abcdef", "abcd", {{4, 5}}},
      {"a shorter: its tail joins a run that ends where it ends", "abcd", "abXYef", {{2, 5}}},
      {"a shorter, a run before its end", "abcd", "aXcdef", {{1, 1}, {4, 5}}},
      {"one empty", "", "abc", {{0, 2}}},
  };
  for (const tCase& c : cases) {
    // Names the failing case, as all of them share one EXPECT_EQ.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DifferingRanges(Bytes(c.a), Bytes(c.b)), c.ranges);
  }
}

// Two ranges are still listed and three are counted. In the last case 1024 + 1 + 1 gives 1026, and
// the first two ranges count separately although they touch.
TEST(ChangedBytesText, ListsTwoRangesAndCountsMore) {
  struct tCase {
    std::vector<tByteRange> ranges;
    std::string text;
  } const cases[] = {
      {{}, ""},
      {{{0xB, 0xB}}, "000B"},
      {{{0x20, 0x2F}}, "0020-002F"},
      {{{0, 0}, {0x3FF, 0x3FF}}, "0000, 03FF"},
      {{{0x10, 0x11}, {0x12345, 0x12345}}, "0010-0011, 12345"},
      {{{0, 0}, {2, 3}, {5, 9}}, "3 ranges, 8 bytes"},
      {{{0, 0x3FF}, {0x400, 0x400}, {0x402, 0x402}}, "3 ranges, 1026 bytes"},
  };
  for (const tCase& c : cases) EXPECT_EQ(ChangedBytesText(c.ranges), c.text);
}

}  // namespace
