#pragma once

// Every block of one number in image order, and how each copy differs from
// the one before: what a person who asks "which copy does the split keep,
// and what changed between them?" wants to see.

#include <cstdint>
#include <vector>

#include "model/byte_ranges.h"
#include "model/dump_map.h"

struct tNumberCopy {
  std::uint32_t position = 0;  // unit * 256 + index
  // Where its bytes differ from the copy before, as quarnix3-diff gives a
  // changed file's ranges; empty for the first copy.
  std::vector<tByteRange> changed;
};

// The copies of `number` in image order, the last of them the one the
// split keeps; empty unless the number recurs in `map`, the map of `image`.
std::vector<tNumberCopy> NumberHistory(tImage image, const tDumpMap& map, std::uint16_t number);
