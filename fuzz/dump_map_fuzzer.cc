// Fuzz target: the map of any image (in a form of fuzz_inputs.h) and what
// the model offers over it, held to the layout worked out afresh, byte by
// byte: each position's state, number, entry, erasure and bytes; each
// unit's counts; the names the programs give each position's bytes, and
// that each reads back as that position; the numbers that recur and the
// history of each; the walk and the split's files in memory, latest wins.
// (split_fuzzer checks the kept blocks' own table, which costs a 256 KiB
// allocation an input.) Touches no file.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz_inputs.h"
#include "fuzz_references.h"
#include "model/dump_map.h"
#include "model/dump_walk.h"
#include "model/number_history.h"
#include "model/split_names.h"

namespace {

struct tReferencePosition {
  tBlockState state = tBlockState::Absent;
  std::uint16_t number = 0;
  std::uint32_t entry = 0;
  std::uint32_t offset = 0;
  std::uint32_t bytes = 0;
  bool erased = false;
  std::string name;  // the programs' name for the position's bytes
};
using tReference = std::vector<tReferencePosition>;

// Every position of every unit from offset 0 on, the first unit even of an
// empty image; a number's last used block is the one kept.
tReference ReferencePositions(const tBytes& image) {
  const std::size_t units = std::max<std::size_t>(1, (image.size() + 0x3FFFF) / 0x40000);
  tReference positions(units * 256);
  std::map<std::uint16_t, std::size_t> last;
  for (std::size_t at = 0; at < positions.size(); ++at) {
    const std::size_t unit = at / 256 * 0x40000, index = at % 256;
    tReferencePosition& position = positions[at];
    position.offset = static_cast<std::uint32_t>(unit + index * 1024);
    if (position.offset >= image.size()) continue;
    position.bytes = static_cast<std::uint32_t>(std::min<std::size_t>(1024, image.size() - position.offset));
    if (index == 0) {
      position.state = tBlockState::Header;
      continue;
    }
    position.entry = ReferenceEntryAt(image, unit + 4 * index);
    position.number = static_cast<std::uint16_t>(position.entry);
    if (position.number == 0xFFFF) {
      position.state = tBlockState::Free;
      static const std::vector<std::uint8_t> erased(1024, 0xFF);
      position.erased = std::memcmp(image.data() + position.offset, erased.data(), position.bytes) == 0;
      continue;
    }
    position.state = tBlockState::Superseded;
    last[position.number] = at;
  }
  for (const auto& [number, at] : last) positions[at].state = tBlockState::Kept;
  for (tReferencePosition& position : positions)
    position.name = ReferenceOwnName(position.state, position.number, position.offset);
  return positions;
}

void CheckPositions(const tDumpMap& map, const tReference& reference) {
  Require(map.states.size() == reference.size() && map.numbers.size() == reference.size() &&
              map.entries.size() == reference.size() && map.erased.size() == reference.size(),
          "the map has another number of positions");
  std::array<std::uint32_t, BlockStateCount> counts{};
  for (std::uint32_t at = 0; at < reference.size(); ++at) {
    const tReferencePosition& position = reference[at];
    Require(map.states[at] == position.state, "a position's state");
    Require(map.numbers[at] == position.number && map.entries[at] == position.entry,
            "a position's number or entry");
    Require(map.erased[at] == position.erased, "a position's erasure");
    Require(map.bytes(at) == position.bytes, "a position's bytes");
    ++counts[static_cast<std::size_t>(position.state)];
  }
  Require(map.state_counts == counts, "the counts of the states");
  Require(map.distinct_numbers == map.count(tBlockState::Kept) &&
              map.files_written == map.count(tBlockState::Header) + map.distinct_numbers,
          "the counts of numbers and files");
}

void CheckUnits(const tBytes& image, const tDumpMap& map, const tReference& reference) {
  Require(map.unit_count() * 256 == reference.size(), "the number of units");
  for (std::uint32_t unit = 0; unit < map.unit_count(); ++unit) {
    const tUnitSummary& summary = map.units[unit];
    const std::size_t offset = std::size_t{unit} * 0x40000;
    Require(summary.offset == offset, "a unit's offset");
    Require(summary.entry0 == (offset + 4 <= image.size() ? std::optional(ReferenceEntryAt(image, offset)) : std::nullopt),
            "a unit's entry 0");
    tUnitSummary counted{summary.offset, summary.entry0, 0, 0, 0, 0};
    for (std::size_t at = unit * 256; at < unit * 256 + 256; ++at) {
      const tBlockState state = reference[at].state;
      counted.used += state == tBlockState::Kept || state == tBlockState::Superseded;
      counted.free += state == tBlockState::Free;
      counted.superseded += state == tBlockState::Superseded;
      counted.absent += state == tBlockState::Absent;
    }
    Require(summary.used == counted.used && summary.free == counted.free &&
                summary.superseded == counted.superseded && summary.absent == counted.absent,
            "a unit's counts");
  }
}

// A name of the programs read back: the same name, in upper case only
// unless the case is ignored, standing for the position it was made for.
void CheckNameReadsBack(const std::string& name, const tReferencePosition& position) {
  const std::optional<tTreeName> parsed = ParseTreeName(name);
  Require(parsed && TreeFileName(*parsed).view() == name, "a name does not read back");
  using enum tTreeName::tKind;
  const tTreeName::tKind kind = position.state == tBlockState::Header ? Header
                                : position.state == tBlockState::Kept ? Block
                                                                      : Placed;
  Require(parsed->kind == kind && parsed->number == position.number &&
              parsed->offset == (kind == Block ? 0 : position.offset),
          "a name reads back as another position");
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return c >= 'A' && c <= 'F' ? c + 32 : c; });
  const std::optional<tTreeName> folded = ParseTreeName(lower, true);
  Require(folded && TreeFileName(*folded).view() == name, "a lower-case name with the case ignored");
  Require(lower == name || !ParseTreeName(lower), "a lower-case name with the case kept");
}

// Each position's name and bytes: the bytes where the image holds them,
// not a copy.
void CheckNames(const tBytes& image, const tDumpMap& map, const tReference& reference) {
  for (std::uint32_t at = 0; at < reference.size(); ++at) {
    const tReferencePosition& position = reference[at];
    Require(OwnFileName(map, at).view() == position.name, "a position's name");
    if (!position.name.empty()) CheckNameReadsBack(position.name, position);
    const tImage bytes = map.block(image, at);
    Require(bytes.size() == position.bytes && (bytes.empty() || bytes.data() == image.data() + position.offset),
            "a position's bytes in the image");
  }
}

// The history of `number`, whose used blocks are at `positions`: each copy
// with where it differs from the one before.
void CheckHistory(const tBytes& image, const tDumpMap& map, std::uint16_t number,
                  const std::vector<std::uint32_t>& positions) {
  const tNumberHistory history(image, map, number);
  Require(history.count() == (positions.size() == 1 ? 0 : positions.size()), "a history's copies");
  for (std::uint32_t k = 0; k < history.count(); ++k) {
    const std::vector<tByteRange> changed =
        k == 0 ? std::vector<tByteRange>{}
               : ReferenceRanges(map.block(image, positions[k - 1]), map.block(image, positions[k]));
    Require(history.position(k) == positions[k] && history.copy_at(positions[k]) == k &&
                history.changed(k) == changed,
            "a copy in a history");
  }
}

// The numbers used more than once, with all their positions; the history
// of one of them, which the input chooses among those of a few copies
// where there are such (a history costs as much as the blocks it
// compares), and of a number used once and the free blocks', which are
// empty.
void CheckRecurring(const tBytes& image, const tDumpMap& map, const tReference& reference) {
  std::map<std::uint16_t, std::vector<std::uint32_t>> used;
  for (std::uint32_t at = 0; at < reference.size(); ++at)
    if (reference[at].state == tBlockState::Kept || reference[at].state == tBlockState::Superseded)
      used[reference[at].number].push_back(at);
  std::vector<tRecurringNumber> recurring;
  for (const auto& [number, positions] : used)
    if (positions.size() > 1) recurring.push_back({number, positions});
  Require(map.recurring.size() == recurring.size(), "the number of recurring numbers");
  for (std::size_t k = 0; k < recurring.size(); ++k)
    Require(map.recurring[k].number == recurring[k].number && map.recurring[k].positions == recurring[k].positions,
            "the occurrences of a recurring number");
  std::vector<const tRecurringNumber*> few;
  for (const tRecurringNumber& number : recurring)
    if (number.positions.size() <= 16) few.push_back(&number);
  if (few.empty() && !recurring.empty()) few.push_back(&recurring.front());
  if (!few.empty()) {
    const tRecurringNumber& chosen = *few[image.size() % few.size()];
    CheckHistory(image, map, chosen.number, chosen.positions);
  }
  if (used.size() > recurring.size()) {
    const auto once = std::find_if(used.begin(), used.end(), [](const auto& entry) { return entry.second.size() == 1; });
    CheckHistory(image, map, once->first, once->second);
  }
  Require(tNumberHistory(image, map, FreeBlockNumber).count() == 0, "a history of the free blocks");
}

void CheckWalk(const tBytes& image, const tReference& reference) {
  std::size_t at = 0;
  for (tDumpWalk walk(image); walk.Next(); ++at) {
    Require(at < reference.size(), "the walk goes past the last unit");
    const tBlockPosition& position = walk.position();
    const tReferencePosition& expected = reference[at];
    Require(position.offset == expected.offset && position.index == at % 256 && position.bytes == expected.bytes,
            "a position of the walk");
    const bool header = expected.state == tBlockState::Header;
    const bool entry_read = header ? expected.offset + 4 <= image.size() : expected.bytes != 0;
    Require(position.entry.has_value() == entry_read &&
                (header || position.entry.value_or(0) == expected.entry) && position.number == expected.number,
            "an entry of the walk");
    const bool written = header || expected.state == tBlockState::Kept ||
                         expected.state == tBlockState::Superseded;
    Require(position.IsWritten() == written, "what the walk writes");
    Require(position.name.view() == (!written ? "" : header ? expected.name : expected.name.substr(0, 4)),
            "the name the walk gives");
  }
  Require(at == reference.size(), "the walk's length");
}

// The headers and kept blocks under the split's names, in name order, each
// file's bytes where the image holds them.
void CheckSplitFiles(const tBytes& image, const tReference& reference) {
  std::map<std::string, const tReferencePosition*> expected;
  for (const tReferencePosition& position : reference)
    if (position.state == tBlockState::Header || position.state == tBlockState::Kept)
      expected[position.name] = &position;
  const tSplitFileSet files = SplitFilesOf(image);
  Require(files.size() == expected.size(), "the number of the split's files in memory");
  auto next = expected.begin();
  for (const auto& [name, bytes] : files) {
    Require(name == next->first && bytes.size() == next->second->bytes &&
                bytes.data() == image.data() + next->second->offset,
            "a file of the split in memory");
    ++next;
  }
}

std::string ReferenceLengthText(const tBytes& image, std::size_t units) {
  char text[64];
  std::snprintf(text, sizeof text, "%08zX bytes (%zu), %zu unit%s", image.size(), image.size(), units,
                units == 1 ? "" : "s");
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > LongestModelImage + 1) return -1;  // not worth keeping in the corpus
  const tBytes image = ImageOf({data, size}, LongestModelImage);
  const tDumpMap map = MapDump(image);
  const tReference reference = ReferencePositions(image);
  Require(map.image_length == image.size(), "the map's length");
  CheckPositions(map, reference);
  CheckUnits(image, map, reference);
  CheckNames(image, map, reference);
  CheckRecurring(image, map, reference);
  CheckWalk(image, reference);
  CheckSplitFiles(image, reference);
  Require(LengthText(map) == ReferenceLengthText(image, reference.size() / 256), "the length's text");
  return 0;
}
