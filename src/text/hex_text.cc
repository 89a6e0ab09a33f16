#include "text/hex_text.h"

namespace {
constexpr char HexDigits[] = "0123456789ABCDEF";
}

std::string ByteToHex(std::uint8_t value) {
  std::string text;
  text += HexDigits[value >> 4];
  text += HexDigits[value & 15];
  return text;
}

std::string WordToHex(std::uint16_t value) {
  return ByteToHex(static_cast<std::uint8_t>(value >> 8)) +
         ByteToHex(static_cast<std::uint8_t>(value & 0xFF));
}

std::string DWordToHex(std::uint32_t value) {
  return WordToHex(static_cast<std::uint16_t>(value >> 16)) +
         WordToHex(static_cast<std::uint16_t>(value & 0xFFFF));
}
