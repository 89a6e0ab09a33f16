/*
 * Reads typed digits into a number that range checks can use, with helpers that strip spaces and
 * detect a hex prefix. DigitsValue accepts no prefix itself, as x is not a digit.
 */
#include "model/typed_number.h"

#include <algorithm>

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view Spaces = " \t\r\n";
  const std::size_t first = text.find_first_not_of(Spaces);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(Spaces) - first + 1);
}

bool HasHexPrefix(std::string_view text) {
  return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

std::optional<std::uint64_t> DigitsValue(std::string_view digits, unsigned base) {
  constexpr std::uint64_t Past32Bits = std::uint64_t{1} << 32;
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) return std::nullopt;
    // Capping at each digit keeps the product far below 2^64, so long input cannot wrap: hex
    // 100000000 reaches 2^32, and further digits leave it there.
    value = std::min(value * base + static_cast<unsigned>(digit), Past32Bits);
  }
  return value;
}
