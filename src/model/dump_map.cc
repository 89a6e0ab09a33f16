#include "model/dump_map.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "model/dump_walk.h"
#include "text/hex_text.h"

namespace {

tBlockState StateOf(const tBlockPosition& position) {
  if (!position.IsPresent()) return tBlockState::Absent;
  if (position.IsHeader()) return tBlockState::Header;
  return position.IsFree() ? tBlockState::Free : tBlockState::Superseded;
}

void Count(tBlockState state, tUnitSummary& unit) {
  unit.used += state == tBlockState::Kept || state == tBlockState::Superseded;
  unit.free += state == tBlockState::Free;
  unit.superseded += state == tBlockState::Superseded;
  unit.absent += state == tBlockState::Absent;
}

// Each position's number, entry and erasure, every used block taken for
// superseded until MarkKept finds the ones the split keeps.
void ReadPositions(tImage image, tDumpMap& map) {
  for (tDumpWalk walk(image); walk.Next();) {
    const tBlockPosition& position = walk.position();
    if (position.IsHeader())
      map.units.push_back({position.unit_offset, position.entry, 0, 0, 0, 0});
    const tBlockState state = StateOf(position);
    map.states.push_back(state);
    map.numbers.push_back(position.number);
    map.entries.push_back(position.IsHeader() ? 0 : position.entry.value_or(0));
    map.erased.push_back(state == tBlockState::Free && IsErased(position.BytesIn(image)));
  }
}

// Latest wins: walking back from the end, the first used block met of each
// number is the one the split keeps. A flag a number, 8 KiB, where a table
// of 64 Ki offsets would cost more than mapping a small dump.
void MarkKept(tDumpMap& map) {
  std::vector<bool> met(0x10000);
  for (std::size_t at = map.states.size(); at-- > 0;) {
    if (map.states[at] != tBlockState::Superseded || met[map.numbers[at]]) continue;
    met[map.numbers[at]] = true;
    map.states[at] = tBlockState::Kept;
  }
}

// The counts of the states, in all and unit by unit.
void CountStates(tDumpMap& map) {
  for (std::size_t at = 0; at < map.states.size(); ++at) {
    ++map.state_counts[static_cast<std::size_t>(map.states[at])];
    Count(map.states[at], map.units[at / BlocksPerUnit]);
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
  // Every byte is FF when the first is and each equals the one after it:
  // one comparison of the block with itself, not a test a byte.
  return bytes.empty() ||
         (bytes[0] == 0xFF && std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) == 0);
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
  map.numbers.reserve(positions);
  map.entries.reserve(positions);
  map.erased.reserve(positions);
  ReadPositions(image, map);
  MarkKept(map);
  CountStates(map);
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
