#pragma once

// What a dump holds, block position by block position, and what the split
// makes of it: which block of a recurring number it keeps and which earlier
// ones it writes over.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/dump_format.h"
#include "model/split_names.h"

enum class tBlockState : std::uint8_t {
  Header,      // block 0 of its unit, present
  Free,        // entry FFFF
  Kept,        // the last occurrence of its number: the split's file holds it
  Superseded,  // a later block has the same number: no file of the split holds it
  Absent,      // past the end of a cut image
};
inline constexpr std::size_t BlockStateCount = 5;

// The name a state goes by in the reports, the JSON and the pictures.
const char* StateName(tBlockState state);

// Whether a block in `state` has a number: a header entry names it (kept,
// superseded, free), so the reports, the picture and the page give its
// number and entry. A header or an absent block has none.
bool CarriesNumber(tBlockState state);

// The fill colour of a state in the map's picture and the explorer page, as
// "#RRGGBB". Every two of them stay far apart seen with either common
// red-green deficiency too.
const char* StateColour(tBlockState state);

struct tUnitSummary {
  std::uint32_t offset;
  std::optional<std::uint32_t> entry0;  // none when the image ends before it
  std::uint32_t used;  // kept + superseded
  std::uint32_t free;
  std::uint32_t superseded;
  std::uint32_t absent;
};

// A number that occurs more than once, with the positions of all its
// occurrences in image order; the last one is kept.
struct tRecurringNumber {
  std::uint16_t number;
  std::vector<std::uint32_t> positions;
};

struct tDumpMap {
  std::uint32_t image_length = 0;
  // One per block position (unit * 256 + index), for every unit the split
  // walks: the unit at 0 always, then every one that starts inside the image.
  std::vector<tBlockState> states;
  std::vector<std::uint16_t> numbers;  // the entry's low 16 bits; 0 for a header or an absent block
  // The header entry as read; 0 for a header or an absent block.
  std::vector<std::uint32_t> entries;
  // For a free block: whether every byte of it the image holds is FF, as an
  // erased flash block reads. False for every other position.
  std::vector<bool> erased;
  std::vector<tUnitSummary> units;
  std::array<std::uint32_t, BlockStateCount> state_counts{};
  std::uint32_t files_written = 0;     // headers + distinct numbers
  std::uint32_t distinct_numbers = 0;
  std::vector<tRecurringNumber> recurring;  // by number

  std::uint32_t unit_count() const { return static_cast<std::uint32_t>(units.size()); }
  // The bytes of position `position` in the image: BlockSize, fewer for the
  // block the end cuts, 0 past it.
  std::uint32_t bytes(std::uint32_t position) const;
  // Those bytes of `image`, the image this map was made of; none past its end.
  tImage block(tImage image, std::uint32_t position) const;
  std::uint32_t count(tBlockState state) const {
    return state_counts[static_cast<std::size_t>(state)];
  }
};

// For a free block: whether every byte of it the image holds is FF, as an
// erased flash block reads.
bool IsErased(std::span<const std::uint8_t> bytes);

// Maps `image`; nothing past its end is read.
tDumpMap MapDump(tImage image);

// The dump's length as the map's report gives it: "00040BB8 bytes
// (265144), 2 units".
std::string LengthText(const tDumpMap& map);

// The position of the block that the end of a cut dump holds part of; none
// when the dump ends where a block ends.
std::optional<std::uint32_t> CutPosition(const tDumpMap& map);

// What the map's picture and the page say of the whole dump: "00040BB8
// bytes (265144), 2 units; the split writes 519 files (516 numbers); 5
// superseded", each count with its noun in the singular for 1.
std::string DumpSentence(const tDumpMap& map);

// The name the programs give the bytes of `position`: the split's file name
// for a header or a kept block, "NNNN@OOOOOOOO" for a superseded or free one
// (as quarnix3-map saves them), none for a position past the end.
tSplitName OwnFileName(const tDumpMap& map, std::uint32_t position);
