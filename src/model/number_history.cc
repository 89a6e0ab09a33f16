/*
 * Looks a number up in the map's recurring list and compares each copy's block with the one before
 * it.
 */
#include "model/number_history.h"

#include <algorithm>

std::vector<tNumberCopy> NumberHistory(tImage image, const tDumpMap& map, std::uint16_t number) {
  // The binary search relies on map.recurring being sorted by number, as CollectRecurring leaves
  // it.
  const auto found = std::lower_bound(
      map.recurring.begin(), map.recurring.end(), number,
      [](const tRecurringNumber& entry, std::uint16_t wanted) { return entry.number < wanted; });
  if (found == map.recurring.end() || found->number != number) return {};
  std::vector<tNumberCopy> copies;
  for (const std::uint32_t position : found->positions) {
    tNumberCopy copy{position, {}};
    if (!copies.empty())
      copy.changed =
          DifferingRanges(map.block(image, copies.back().position), map.block(image, position));
    copies.push_back(std::move(copy));
  }
  return copies;
}
