/*
 * Reads the fields of a dump, measures its blocks and units, and builds the names of the files
 * made from it. The readers do no bounds checks, so callers must keep offsets inside the image.
 */
#include "core/dump_format.h"

#include <algorithm>


bool IsBebeForm(std::span<const std::uint8_t> start) {
  return start.size() >= 2 && start[0] == BebeSignature[0] && start[1] == BebeSignature[1];
}

std::uint32_t ReadDWord(const tMem& image, std::uint32_t offset) {
  const std::uint8_t* bytes = image.data() + offset;
  // Widened before shifting, since a byte promotes to signed int and a high one shifted by 24
  // would reach the sign bit.
  return static_cast<std::uint32_t>(bytes[0]) |
         static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 |
         static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint16_t BlockNumberAt(const tMem& image, std::uint32_t unit_offset,
                            std::uint32_t index) {
  // The cast drops the upper half: entry 0x00010012 gives 0x0012.
  return static_cast<std::uint16_t>(ReadDWord(image, unit_offset + 4 * index));
}

std::uint32_t BlockBytesInImage(std::uint32_t block_start,
                                std::uint32_t image_length) {
  // Keeps the unsigned subtraction below from wrapping.
  if (block_start >= image_length) return 0;
  return std::min(BlockSize, image_length - block_start);
}

std::uint32_t UnitCount(std::uint32_t image_length) {
  // Length 0x40001 gives 1 + 1 = 2, and length 0 is raised to 1. Adding UnitSize - 1 before
  // dividing could overflow near the 32-bit limit.
  return std::max<std::uint32_t>(1, image_length / UnitSize + (image_length % UnitSize != 0));
}

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

// Writes `value` as `digits` uppercase hex digits, most significant first,
// and returns the end of what it wrote.
char* PutHex(char* into, std::uint32_t value, int digits) {
  for (int digit = digits - 1; digit >= 0; --digit) *into++ = HexDigits[(value >> (4 * digit)) & 15];
  return into;
}

}  // namespace

tSplitName HeaderFileName(std::uint32_t unit_offset) {
  tSplitName name;
  name.text_[0] = '_';
  name.length_ = static_cast<std::uint8_t>(PutHex(name.text_ + 1, unit_offset, 8) - name.text_);
  return name;
}

tSplitName BlockFileName(std::uint16_t number) {
  tSplitName name;
  name.length_ = static_cast<std::uint8_t>(PutHex(name.text_, number, 4) - name.text_);
  return name;
}

tSplitName PlacedBlockFileName(std::uint16_t number, std::uint32_t offset) {
  tSplitName name;
  char* end = PutHex(name.text_, number, 4);
  *end++ = '@';
  // 4 + 1 + 8 characters fill text_ exactly, leaving no terminating zero, so length_ alone marks
  // the end.
  name.length_ = static_cast<std::uint8_t>(PutHex(end, offset, 8) - name.text_);
  return name;
}
