#include "model/dump_map.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "model/dump_walk.h"
#include "text/hex_text.h"

namespace {

tBlockState StateOf(const tBlockPosition& position, const tKeptBlocks& kept) {
  if (!position.IsPresent()) return tBlockState::Absent;
  if (position.IsHeader()) return tBlockState::Header;
  if (position.IsFree()) return tBlockState::Free;
  return kept.IsKept(position) ? tBlockState::Kept : tBlockState::Superseded;
}

void Count(tBlockState state, tUnitSummary& unit) {
  unit.used += state == tBlockState::Kept || state == tBlockState::Superseded;
  unit.free += state == tBlockState::Free;
  unit.superseded += state == tBlockState::Superseded;
  unit.absent += state == tBlockState::Absent;
}

// Each position's state by the latest-wins rule. The rule's table of 64 Ki
// offsets is gone before the map's other vectors are filled, so that the
// map's peak memory stays near the image's size.
void ReadStates(tImage image, tDumpMap& map) {
  const tKeptBlocks kept(image);
  for (tDumpWalk walk(image); walk.Next();)
    map.states.push_back(StateOf(walk.position(), kept));
}

// Each position's number, entry and erasure, and each unit's counts.
void ReadPositions(tImage image, tDumpMap& map) {
  std::uint32_t at = 0;
  for (tDumpWalk walk(image); walk.Next(); ++at) {
    const tBlockPosition& position = walk.position();
    if (position.IsHeader())
      map.units.push_back({position.unit_offset, position.entry, 0, 0, 0, 0});
    const tBlockState state = map.states[at];
    map.numbers.push_back(position.number);
    map.entries.push_back(position.IsHeader() ? 0 : position.entry.value_or(0));
    map.erased.push_back(state == tBlockState::Free && IsErased(position.BytesIn(image)));
    ++map.state_counts[static_cast<std::size_t>(state)];
    Count(state, map.units.back());
  }
}

// The occurrences of the numbers that recur, by number and in image order.
// Memory grows with the recurring occurrences only.
void CollectRecurring(tDumpMap& map) {
  std::vector<std::pair<std::uint16_t, std::uint32_t>> occurrences;  // number, position
  for (std::uint32_t position = 0; position < map.states.size(); ++position)
    if (map.states[position] == tBlockState::Superseded)
      occurrences.emplace_back(map.numbers[position], position);
  if (occurrences.empty()) return;
  std::vector<bool> recurs(0x10000);
  for (const auto& [number, position] : occurrences) recurs[number] = true;
  for (std::uint32_t position = 0; position < map.states.size(); ++position)
    if (map.states[position] == tBlockState::Kept && recurs[map.numbers[position]])
      occurrences.emplace_back(map.numbers[position], position);
  std::sort(occurrences.begin(), occurrences.end());
  for (const auto& [number, position] : occurrences) {
    if (map.recurring.empty() || map.recurring.back().number != number)
      map.recurring.push_back({number, {}});
    map.recurring.back().positions.push_back(position);
  }
}

// "1 unit", "2 units".
std::string Counted(std::uint32_t count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace

const char* StateName(tBlockState state) {
  switch (state) {
    case tBlockState::Header: return "header";
    case tBlockState::Free: return "free";
    case tBlockState::Kept: return "kept";
    case tBlockState::Superseded: return "superseded";
    case tBlockState::Absent: return "absent";
  }
  return "absent";
}

bool CarriesNumber(tBlockState state) {
  return state == tBlockState::Kept || state == tBlockState::Superseded ||
         state == tBlockState::Free;
}

const char* StateColour(tBlockState state) {
  switch (state) {
    // Four colours of a palette made for colour-vision deficiency, and a
    // light grey: every two stay at least 119 apart in sRGB, seen normally
    // and with deuteranopia or protanopia simulated.
    case tBlockState::Header: return "#000000";
    case tBlockState::Free: return "#D8D8D8";
    case tBlockState::Kept: return "#009E73";
    case tBlockState::Superseded: return "#D55E00";
    case tBlockState::Absent: return "#F0E442";
  }
  return "#000000";
}

bool IsErased(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0xFF; });
}

std::uint32_t tDumpMap::bytes(std::uint32_t position) const {
  return BlockBytesInImage(PositionOffset(position), image_length);
}

tImage tDumpMap::block(tImage image, std::uint32_t position) const {
  const std::uint32_t length = bytes(position);
  return length == 0 ? tImage{} : image.subspan(PositionOffset(position), length);
}

tDumpMap MapDump(tImage image) {
  tDumpMap map;
  map.image_length = ImageLength(image);
  const std::uint32_t positions = UnitCount(map.image_length) * BlocksPerUnit;
  map.states.reserve(positions);
  ReadStates(image, map);
  map.numbers.reserve(positions);
  map.entries.reserve(positions);
  map.erased.reserve(positions);
  ReadPositions(image, map);
  CollectRecurring(map);
  map.distinct_numbers = map.count(tBlockState::Kept);
  map.files_written = map.count(tBlockState::Header) + map.distinct_numbers;
  return map;
}

std::string LengthText(const tDumpMap& map) {
  // The hex comes first, as everywhere; the decimal keeps it from being read
  // as a decimal count.
  return DWordToHex(map.image_length) + " bytes (" + std::to_string(map.image_length) + "), " +
         Counted(map.unit_count(), "unit");
}

std::optional<std::uint32_t> CutPosition(const tDumpMap& map) {
  if (map.image_length % BlockSize == 0) return std::nullopt;
  return map.image_length / BlockSize;
}

std::string DumpSentence(const tDumpMap& map) {
  return LengthText(map) + "; the split writes " + Counted(map.files_written, "file") + " (" +
         Counted(map.distinct_numbers, "number") + "); " +
         std::to_string(map.count(tBlockState::Superseded)) + " superseded";
}

tSplitName OwnFileName(const tDumpMap& map, std::uint32_t position) {
  const std::uint32_t offset = PositionOffset(position);
  switch (map.states[position]) {
    case tBlockState::Header: return HeaderFileName(offset);
    case tBlockState::Kept: return BlockFileName(map.numbers[position]);
    case tBlockState::Superseded:
    case tBlockState::Free: return PlacedBlockFileName(map.numbers[position], offset);
    case tBlockState::Absent: break;
  }
  return {};
}
