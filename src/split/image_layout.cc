/*
 * Turns offsets in a dump into entries, block numbers and byte counts by plain arithmetic; only
 * ReadDWord touches the image, and it checks no bounds.
 */
#include "split/image_layout.h"

#include <algorithm>

#include "text/hex_text.h"

std::uint32_t ReadDWord(const tMem& image, std::uint32_t offset) {
  const std::uint8_t* bytes = image.data() + offset;
  // Widened before the shift: a byte of 0x80 or more shifted by 24 would not fit an int.
  return static_cast<std::uint32_t>(bytes[0]) |
         static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 |
         static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint16_t BlockNumberAt(const tMem& image, std::uint32_t unit_offset,
                            std::uint32_t index) {
  return static_cast<std::uint16_t>(ReadDWord(image, unit_offset + 4 * index));
}

std::uint32_t BlockBytesInImage(std::uint32_t block_start,
                                std::uint32_t image_length) {
  // Tested first, as the unsigned subtraction below would wrap.
  if (block_start >= image_length) return 0;
  return std::min(BlockSize, image_length - block_start);
}

std::optional<std::string> CutUnitNotice(std::uint32_t image_length) {
  const std::uint32_t present = image_length % UnitSize;
  // An empty image also leaves 0, so it is told apart here; a length of 0x40400 leaves 0x400 in
  // the unit at 00040000.
  if (present == 0 && image_length != 0) return std::nullopt;
  return "The dump ends inside the unit at " +
         DWordToHex(image_length - present) + ": " + DWordToHex(present) +
         " of its " + DWordToHex(UnitSize) +
         " bytes are present; blocks past the end are not written.";
}
