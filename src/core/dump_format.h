#pragma once

// The dump as every program reads it: a sequence of units of 256 blocks of
// 1 KiB. Block 0 of each unit is its header: 256 little-endian 32-bit
// entries, entry i naming block i of the same unit by its low 16 bits.
// Entry 0 belongs to the header itself and names nothing. A number may
// recur, in one unit or in several: the split's file of that number holds
// the occurrence latest in the image ("latest wins").

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/mem.h"

inline constexpr std::uint32_t UnitSize = 0x40000;
inline constexpr std::uint32_t BlockSize = 1024;
inline constexpr std::uint32_t BlocksPerUnit = UnitSize / BlockSize;
inline constexpr std::uint16_t FreeBlockNumber = 0xFFFF;

// The first two bytes of a dump in the other form, which no program reads,
// and what the programs say of it.
inline constexpr std::uint8_t BebeSignature[2] = {0xBA, 0xBE};
inline constexpr std::string_view BebeRefusal =
    "Enrty file has BEBE format. Use tidewash tool first. Exiting...";

// True when `start`, the first bytes of a dump (zero where it is shorter),
// begin with the BEBE signature.
bool IsBebeForm(std::span<const std::uint8_t> start);

// The four image bytes at `offset`, the first the least significant. The
// caller keeps offset + 3 inside the image.
std::uint32_t ReadDWord(const tMem& image, std::uint32_t offset);

// The number that the header of the unit at `unit_offset` gives block
// `index` (1 to 255): the low 16 bits of its entry. FreeBlockNumber marks a
// free block. The caller keeps the unit's header inside the image.
std::uint16_t BlockNumberAt(const tMem& image, std::uint32_t unit_offset,
                            std::uint32_t index);

// Number of bytes of the block that starts at `block_start` lying inside an
// image of `image_length` bytes: BlockSize, fewer for a block cut by the end
// of the image, 0 for one wholly past it.
std::uint32_t BlockBytesInImage(std::uint32_t block_start,
                                std::uint32_t image_length);

// How many units the split walks over an image of `image_length` bytes: the
// unit at offset 0 always, then every one that starts inside the image.
std::uint32_t UnitCount(std::uint32_t image_length);

// A name the programs give a file of a dump's bytes, held without
// allocating.
class tSplitName {
 public:
  std::string_view view() const { return {text_, length_}; }
  std::string str() const { return std::string(view()); }
  bool empty() const { return length_ == 0; }

 private:
  friend tSplitName HeaderFileName(std::uint32_t unit_offset);
  friend tSplitName BlockFileName(std::uint16_t number);
  friend tSplitName PlacedBlockFileName(std::uint16_t number, std::uint32_t offset);
  char text_[13] = {};
  std::uint8_t length_ = 0;
};

// "_" and the unit's offset in 8 hex digits, for a unit header.
tSplitName HeaderFileName(std::uint32_t unit_offset);
// The block number in 4 hex digits, for a block.
tSplitName BlockFileName(std::uint16_t number);
// "NNNN@OOOOOOOO": the number in 4 hex digits, "@", the block's offset in
// the image in 8, for a block the split writes no file of (one superseded
// by a later block of its number, or a free one), so that it names its own
// place.
tSplitName PlacedBlockFileName(std::uint16_t number, std::uint32_t offset);
