/*
 * Finds a number's positions in the map by binary search, and compares two blocks only when asked
 * what changed.
 */
#include "model/number_history.h"

#include <algorithm>

tNumberHistory::tNumberHistory(tImage image, const tDumpMap& map, std::uint16_t number)
    : image_(image), map_(&map) {
  // Needs `recurring` sorted by number; the entry found may be a higher number, hence the equality
  // test.
  const auto found = std::lower_bound(
      map.recurring.begin(), map.recurring.end(), number,
      [](const tRecurringNumber& entry, std::uint16_t wanted) { return entry.number < wanted; });
  if (found != map.recurring.end() && found->number == number) positions_ = found->positions;
}

std::optional<std::uint32_t> tNumberHistory::copy_at(std::uint32_t position) const {
  // Needs ascending positions: among 3, 9 and 12, 9 gives copy 1, while 10 lands on 12 and gives
  // none.
  const auto found = std::lower_bound(positions_.begin(), positions_.end(), position);
  if (found == positions_.end() || *found != position) return std::nullopt;
  return static_cast<std::uint32_t>(found - positions_.begin());
}

std::vector<tByteRange> tNumberHistory::changed(std::uint32_t k) const {
  if (k == 0) return {};
  return DifferingRanges(map_->block(image_, positions_[k - 1]), map_->block(image_, positions_[k]));
}
