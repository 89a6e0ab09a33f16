#include "map/json_report.h"

#include <nlohmann/json.hpp>

#include "cli/json_text.h"
#include "model/dump_format.h"

using json = nlohmann::ordered_json;

namespace {

json BlockEntry(const tDumpMap& map, std::uint32_t position) {
  const tBlockState state = map.states[position];
  json block = {{"offset", PositionOffset(position)}, {"state", StateName(state)}};
  if (CarriesNumber(state)) {
    block["number"] = map.numbers[position];
    block["entry"] = map.entries[position];
  }
  block["bytes"] = map.bytes(position);
  if (state == tBlockState::Free) block["erased"] = static_cast<bool>(map.erased[position]);
  return block;
}

json UnitEntry(const tDumpMap& map, std::uint32_t unit) {
  const tUnitSummary& summary = map.units[unit];
  json blocks = json::array();
  // Positions count through the whole dump: index 3 of unit 2 is position 2 * BlocksPerUnit + 3.
  for (std::uint32_t index = 0; index < BlocksPerUnit; ++index)
    blocks.push_back(BlockEntry(map, unit * BlocksPerUnit + index));
  return {{"offset", summary.offset},
          {"entry0", summary.entry0 ? json(*summary.entry0) : json(nullptr)},
          {"used", summary.used},
          {"free", summary.free},
          {"superseded", summary.superseded},
          {"absent", summary.absent},
          {"blocks", std::move(blocks)}};
}

json RecurringEntry(const tRecurringNumber& entry) {
  json offsets = json::array();
  for (const std::uint32_t position : entry.positions) offsets.push_back(PositionOffset(position));
  // The kept block is the last in the list, which therefore must not be empty.
  return {{"number", entry.number},
          {"offsets", std::move(offsets)},
          {"kept", PositionOffset(entry.positions.back())}};
}

}  // namespace

std::string JsonReport(const tDumpMap& map, const std::string& dump_name,
                       const std::string& sha256) {
  json units = json::array();
  for (std::uint32_t unit = 0; unit < map.unit_count(); ++unit) units.push_back(UnitEntry(map, unit));
  json recurring = json::array();
  for (const tRecurringNumber& entry : map.recurring) recurring.push_back(RecurringEntry(entry));
  const json report = {
      {"format", MapJsonFormat},
      {"dump", dump_name},
      {"length", map.image_length},
      {"sha256", sha256},
      {"units", std::move(units)},
      {"totals",
       {{"files_written", map.files_written},
        {"distinct_numbers", map.distinct_numbers},
        {"superseded", map.count(tBlockState::Superseded)}}},
      {"recurring", std::move(recurring)},
  };
  return JsonDocumentText(report);
}
