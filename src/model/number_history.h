#pragma once

// Every block of one number in image order, and how each copy differs from
// the one before: what a person who asks "which copy does the split keep,
// and what changed between them?" wants to see. One number may have
// millions of copies (an all-zero dump gives every block number 0000), so
// a history holds no copy of its own: it reads the positions the map keeps,
// and works out what changed for the one copy it is asked about.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/byte_ranges.h"
#include "model/dump_map.h"

class tNumberHistory {
 public:
  tNumberHistory() = default;  // of no copies
  // The copies of `number` in `map`, the map of `image`, in image order,
  // the last of them the one the split keeps; none unless the number
  // recurs. Both stay alive and unchanged while the history is used.
  tNumberHistory(tImage image, const tDumpMap& map, std::uint16_t number);

  std::uint32_t count() const { return static_cast<std::uint32_t>(positions_.size()); }
  // The position (unit * 256 + index) of copy `k`, below count().
  std::uint32_t position(std::uint32_t k) const { return positions_[k]; }
  // Which copy the block at `position` is, or none.
  std::optional<std::uint32_t> copy_at(std::uint32_t position) const;
  // Where the bytes of copy `k` differ from those of the copy before, as
  // quarnix3-diff gives a changed file's ranges; empty for the first copy.
  std::vector<tByteRange> changed(std::uint32_t k) const;

 private:
  tImage image_;
  const tDumpMap* map_ = nullptr;
  std::span<const std::uint32_t> positions_;
};
