#pragma once

// Where two files' bytes differ: the offsets as maximal runs.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct tByteRange {
  std::uint32_t first = 0;  // offsets within the file, both inclusive
  std::uint32_t last = 0;
  friend bool operator==(const tByteRange&, const tByteRange&) = default;
};

// The maximal runs of offsets at which `a` and `b` differ, in order. Where
// one is longer, each offset past the shorter one's end differs.
std::vector<tByteRange> DifferingRanges(std::span<const std::uint8_t> a,
                                        std::span<const std::uint8_t> b);

// "0010-003F, 0200-0203": each range's first and last offset in at least 4
// hex digits, as quarnix3-diff and quarnix3-merge write them; a range of
// one byte shows it twice ("0100-0100").
std::string ByteRangesText(std::span<const tByteRange> ranges);

// Where two copies of a block differ, short enough for a line of a list:
// one or two ranges as offsets in at least 4 hex digits, a single byte as
// one offset ("000B", "0020-002F, 03FF"), and more as their count and the
// bytes they cover ("45 ranges, 52 bytes"); "" for none.
std::string ChangedBytesText(std::span<const tByteRange> ranges);
