#pragma once

// The pieces of reading a number a person types: digits in decimal or in
// hex, with or without the 0x before them, and the spaces around it.

#include <cstdint>
#include <optional>
#include <string_view>

// The value of hex digit `c`, either case; -1 for any other character.
int HexDigitValue(char c);

// `text` without the spaces, tabs and line breaks around it.
std::string_view Trimmed(std::string_view text);

// Whether `text` starts with 0x or 0X.
bool HasHexPrefix(std::string_view text);

// The value of `digits` in `base` (10 or 16); none where there is no digit
// or a character is not a digit of the base. A value past 2^32 comes back
// as 2^32, so that every range check of 32 bits can be made on it.
std::optional<std::uint64_t> DigitsValue(std::string_view digits, unsigned base);
