#include "map/dump_map.h"

#include <algorithm>
#include <bitset>
#include <utility>

#include "split/image_layout.h"

namespace {

constexpr std::size_t NumberCount = 0x10000;

std::uint32_t UnitCountOf(std::uint32_t image_length) {
  return std::max<std::uint32_t>(1, (image_length + (UnitSize - 1)) / UnitSize);
}

// First pass: each position's state as far as the header alone tells it,
// with every used block taken as kept for now.
void ReadHeaders(const tMem& image, tDumpMap& map) {
  const std::uint32_t positions = map.unit_count() * BlocksPerUnit;
  map.states.resize(positions);
  map.numbers.assign(positions, 0);
  for (std::uint32_t position = 0; position < positions; ++position) {
    const std::uint32_t unit_offset = position / BlocksPerUnit * UnitSize;
    const std::uint32_t index = position % BlocksPerUnit;
    tBlockState& state = map.states[position];
    if (BlockBytesInImage(PositionOffset(position), map.image_length) == 0) {
      state = tBlockState::Absent;
    } else if (index == 0) {
      state = tBlockState::Header;
    } else {
      map.numbers[position] = BlockNumberAt(image, unit_offset, index);
      state = map.numbers[position] == FreeBlockNumber ? tBlockState::Free : tBlockState::Kept;
    }
  }
}

// Second pass, from the end of the image back: the first occurrence of a
// number met there is the one the split keeps; every earlier one is
// superseded. Then the occurrences of numbers that recur, by number and in
// image order. Memory grows with the recurring occurrences only.
void MarkSuperseded(tDumpMap& map) {
  std::bitset<NumberCount> seen, recurs;
  for (auto position = static_cast<std::uint32_t>(map.states.size()); position-- > 0;) {
    if (map.states[position] != tBlockState::Kept) continue;
    const std::uint16_t number = map.numbers[position];
    if (seen[number]) {
      map.states[position] = tBlockState::Superseded;
      recurs[number] = true;
    }
    seen[number] = true;
  }
  map.distinct_numbers = static_cast<std::uint32_t>(seen.count());
  std::vector<std::pair<std::uint16_t, std::uint32_t>> occurrences;  // number, position
  for (std::uint32_t position = 0; position < map.states.size(); ++position) {
    const tBlockState state = map.states[position];
    if ((state == tBlockState::Kept || state == tBlockState::Superseded) &&
        recurs[map.numbers[position]])
      occurrences.emplace_back(map.numbers[position], position);
  }
  std::stable_sort(occurrences.begin(), occurrences.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [number, position] : occurrences) {
    if (map.recurring.empty() || map.recurring.back().number != number)
      map.recurring.push_back({number, {}});
    map.recurring.back().positions.push_back(position);
  }
}

void Summarize(const tMem& image, tDumpMap& map) {
  for (std::uint32_t unit = 0; unit < map.unit_count(); ++unit) {
    tUnitSummary& summary = map.units[unit];
    summary.offset = unit * UnitSize;
    if (summary.offset + 4 <= map.image_length) summary.entry0 = ReadDWord(image, summary.offset);
    for (std::uint32_t index = 0; index < BlocksPerUnit; ++index) {
      const tBlockState state = map.states[unit * BlocksPerUnit + index];
      ++map.state_counts[static_cast<std::size_t>(state)];
      summary.used += state == tBlockState::Kept || state == tBlockState::Superseded;
      summary.free += state == tBlockState::Free;
      summary.superseded += state == tBlockState::Superseded;
      summary.absent += state == tBlockState::Absent;
    }
  }
  map.files_written = map.count(tBlockState::Header) + map.distinct_numbers;
}

}  // namespace

std::uint32_t PositionOffset(std::uint32_t position) {
  return position / BlocksPerUnit * UnitSize + position % BlocksPerUnit * BlockSize;
}

tDumpMap MapDump(const tMem& image, std::uint32_t image_length) {
  tDumpMap map;
  map.image_length = image_length;
  map.units.resize(UnitCountOf(image_length));
  ReadHeaders(image, map);
  MarkSuperseded(map);
  Summarize(image, map);
  return map;
}
