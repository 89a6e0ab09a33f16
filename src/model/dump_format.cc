/*
 * Reads little-endian fields out of a dump image and converts between lengths, positions and
 * offsets.
 */
#include "model/dump_format.h"

#include <algorithm>

bool IsBebeForm(std::span<const std::uint8_t> start) {
  return start.size() >= 2 && start[0] == BebeSignature[0] && start[1] == BebeSignature[1];
}

// Checks no bounds: four bytes must lie at `offset`. The bytes 34 12 00 00 give 0x1234.
std::uint32_t ReadDWord(tImage image, std::uint32_t offset) {
  const std::uint8_t* bytes = image.data() + offset;
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint16_t BlockNumberAt(tImage image, std::uint32_t unit_offset, std::uint32_t index) {
  // Keeps the low 16 bits of the entry and drops the rest.
  return static_cast<std::uint16_t>(ReadDWord(image, unit_offset + 4 * index));
}

std::optional<std::uint32_t> HeaderEntryAt(tImage image, std::uint32_t unit_offset,
                                           std::uint32_t index) {
  // Summed in 64 bits, so a unit offset near the top of the 32-bit range can't wrap round and pass
  // the check.
  const std::uint64_t end = std::uint64_t{unit_offset} + 4 * index + 4;
  if (end > image.size()) return std::nullopt;
  return ReadDWord(image, unit_offset + 4 * index);
}

std::uint32_t BlockBytesInImage(std::uint32_t block_start, std::uint32_t image_length) {
  // Must come before the subtraction, which would wrap for a block past the end.
  if (block_start >= image_length) return 0;
  return std::min(BlockSize, image_length - block_start);
}

std::uint32_t UnitCount(std::uint32_t image_length) {
  // Rounds a partial unit up, and counts one unit even for an empty image.
  return std::max<std::uint32_t>(1, image_length / UnitSize + (image_length % UnitSize != 0));
}

std::uint32_t PositionOffset(std::uint32_t position) {
  // Position BlocksPerUnit + 3 is block 3 of the second unit, at UnitSize + 3 * BlockSize.
  return position / BlocksPerUnit * UnitSize + position % BlocksPerUnit * BlockSize;
}
