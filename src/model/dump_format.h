#pragma once

// The dump as every program reads it: a sequence of units of 256 blocks of
// 1 KiB. Block 0 of each unit is its header: 256 little-endian 32-bit
// entries, entry i naming block i of the same unit by its low 16 bits.
// Entry 0 belongs to the header itself and names nothing. A number may
// recur, in one unit or in several: the split's file of that number holds
// the occurrence latest in the image ("latest wins").
//
// The model of a dump (this folder) works on bytes already in memory: no
// system call, and nothing on its paths throws but a failed allocation, so
// that it runs as it is in a browser, compiled to WebAssembly.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

inline constexpr std::uint32_t UnitSize = 0x40000;
inline constexpr std::uint32_t BlockSize = 1024;
inline constexpr std::uint32_t BlocksPerUnit = UnitSize / BlockSize;
inline constexpr std::uint16_t FreeBlockNumber = 0xFFFF;

// A dump's image: its bytes in memory, as many as were read.
using tImage = std::span<const std::uint8_t>;

// The longest dump any program reads: 2 GiB - 1 bytes, the most a 32-bit
// signed file size holds.
inline constexpr std::uint32_t LongestDumpLength = 0x7FFFFFFF;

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
std::uint32_t ReadDWord(tImage image, std::uint32_t offset);

// The number that the header of the unit at `unit_offset` gives block
// `index` (1 to 255): the low 16 bits of its entry. FreeBlockNumber marks a
// free block. The caller keeps the unit's header inside the image.
std::uint16_t BlockNumberAt(tImage image, std::uint32_t unit_offset, std::uint32_t index);

// Entry `index` (0 to 255) of the header of the unit at `unit_offset` as
// read, when its four bytes are in the image; none where the end cuts it off.
std::optional<std::uint32_t> HeaderEntryAt(tImage image, std::uint32_t unit_offset,
                                           std::uint32_t index);

// Number of bytes of the block that starts at `block_start` lying inside an
// image of `image_length` bytes: BlockSize, fewer for a block cut by the end
// of the image, 0 for one wholly past it.
std::uint32_t BlockBytesInImage(std::uint32_t block_start, std::uint32_t image_length);

// How many units the split walks over an image of `image_length` bytes: the
// unit at offset 0 always, then every one that starts inside the image.
std::uint32_t UnitCount(std::uint32_t image_length);

// The image offset of block position `position` (unit * 256 + index).
std::uint32_t PositionOffset(std::uint32_t position);

// The length of `image` as the 32-bit count every walk is bounded by; the
// loaders keep images below 2 GiB.
inline std::uint32_t ImageLength(tImage image) { return static_cast<std::uint32_t>(image.size()); }
