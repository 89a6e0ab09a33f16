#pragma once

// How the tool reads a dump: a sequence of units of 256 blocks of 1 KiB.
// Block 0 of each unit is its header: 256 little-endian 32-bit entries, entry
// i naming block i of the same unit by its low 16 bits. Entry 0 belongs to
// the header itself and names nothing.

#include <cstdint>
#include <optional>
#include <string>

#include "driver/mem.h"

inline constexpr std::uint32_t UnitSize = 0x40000;
inline constexpr std::uint32_t BlockSize = 1024;
inline constexpr std::uint32_t BlocksPerUnit = UnitSize / BlockSize;
inline constexpr std::uint16_t FreeBlockNumber = 0xFFFF;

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

// A line telling that the image ends inside a unit, or nothing when the
// image is a whole number of units. An empty image ends inside its first.
std::optional<std::string> CutUnitNotice(std::uint32_t image_length);
