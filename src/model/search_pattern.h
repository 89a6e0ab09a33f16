#pragma once

// What a person types to search a dump for, read as the bytes to look for:
// hex bytes with ?? for any byte, text, or a little-endian integer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a person's text is read as.
//   Hex      bytes in hex, two digits each, either case, ?? for any byte;
//            spaces, tabs, line breaks, commas and braces between bytes
//            are ignored, and one byte may be written 0xD or 0xDE, so
//            that "DEAD??EF", "de ad ?? ef" and a C array's
//            "{ 0xDE, 0xAD }" all read. A group with an odd count of
//            digits, half a byte given as "?", and 0x before more than a
//            byte are refused: each could mean two things.
//   Ascii    text, each character one byte; characters past U+007F are
//            refused. Letters match in the case given.
//   Utf16le  text as UTF-16LE: two bytes a character, four past U+FFFF.
//   Int16    a 16-bit integer, little-endian: decimal, or hex after 0x,
//   Int32    a 32-bit one; either may be negative (two's complement):
//            -32768 to 65535, -2147483648 to 4294967295.
enum class tPatternKind : std::uint8_t { Hex, Ascii, Utf16le, Int16, Int32 };
inline constexpr std::size_t PatternKindCount = 5;

// "hex bytes", "ASCII text", "UTF-16LE text", "16-bit integer", "32-bit
// integer"; and an example of each, as a person would type it.
const char* PatternKindName(tPatternKind kind);
const char* PatternKindExample(tPatternKind kind);

// The bytes to look for; where `any` is 1, every byte matches.
struct tSearchPattern {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> any;
};

// A pattern read from a person's text, or why the text is none: `refusal`
// is empty exactly when `pattern` holds at least one byte that is not ??.
struct tReadPattern {
  tSearchPattern pattern;
  std::string refusal;
};
tReadPattern ReadPattern(tPatternKind kind, std::string_view text);

// The pattern's bytes as hex text, "DE AD ?? EF"; past 16 bytes, the first
// 16 and the count: "... (40 bytes)".
std::string PatternText(const tSearchPattern& pattern);
