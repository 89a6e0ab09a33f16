/*
 * Turns numbers into hex text: PutHex writes the digits, and the other functions size a string for
 * it or join two narrower halves.
 */
#include "text/hex_text.h"

namespace {
constexpr char HexDigits[] = "0123456789ABCDEF";
}

char* PutHex(char* into, std::uint32_t value, int digits) {
  // Highest digit first: 0x1A7 in 4 digits shifts by 12, 8, 4 and 0, giving "01A7".
  for (int digit = digits - 1; digit >= 0; --digit) *into++ = HexDigits[(value >> (4 * digit)) & 15];
  return into;
}

std::string ByteToHex(std::uint8_t value) {
  std::string text(2, '0');
  PutHex(text.data(), value, 2);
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

std::string HexAtLeast(std::uint32_t value, int digits) {
  // Starts at 1 so that 0 has a digit; stopping at 8 avoids a shift by 32, which is undefined.
  int needed = 1;
  while (needed < 8 && (value >> (4 * needed)) != 0) ++needed;
  std::string text(static_cast<std::size_t>(needed > digits ? needed : digits), '0');
  PutHex(text.data(), value, static_cast<int>(text.size()));
  return text;
}
