#pragma once

// Where two files' bytes differ: the offsets as maximal runs.

#include <cstdint>
#include <span>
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
