#pragma once

// What the bytes at a byte cursor say read as numbers and as text, and a
// selection's bytes as text a person pastes elsewhere: the page shows and
// copies these, so that it and a test's own decoding can be compared.

#include <array>
#include <cstdint>
#include <span>
#include <string>

// One line of the inspector: "uint16 LE" and "ADDE (44510)".
struct tInspectorRow {
  const char* label;
  std::string value;
};

// The bytes the text rows read: 16 ASCII characters, 8 UTF-16 code units.
inline constexpr std::size_t InspectedTextBytes = 16;
inline constexpr std::size_t InspectorRowCount = 12;

// The rows for `bytes`, the bytes from the cursor on as far as the reading
// may go (the end of the block shown, or of the dump):
//   uint8, int8, then uint16, int16, uint32 and int32 each LE and BE: an
//     unsigned value in hex of its width and in decimal, "ADDE (44510)",
//     a signed one in decimal, "-21026"; "past the end" where `bytes`
//     holds fewer bytes than the value needs;
//   ASCII: the first 16 bytes (fewer near the end) in double quotes, a
//     byte 20 to 7E as itself but " and \ (\" and \\), \0 \t \n \r, and
//     \xHH for every other byte;
//   UTF-16LE: the first 8 code units so, a pair of surrogates as its
//     character (the last one's partner read past the 8 when it is
//     there), \uHHHH for a control character, a lone surrogate, FFFE and
//     FFFF; an odd last byte is left out. "past the end" for either with
//     no whole character.
std::array<tInspectorRow, InspectorRowCount> InspectBytes(std::span<const std::uint8_t> bytes);

// The most bytes a selection may hold to be copied as text: 1 MiB, whose C
// array is 6 MiB of text.
inline constexpr std::uint32_t LongestCopy = 1 << 20;

// Why a selection of `length` bytes is not copied as text, or "" when it
// is.
std::string CopyRefusal(std::uint64_t length);

// "DE AD BE EF": each byte in two hex digits, 16 to a line, the lines
// ended by "\n" but the last; "" for no byte. The search reads it back.
std::string HexCopyText(std::span<const std::uint8_t> bytes);

// An initializer a C or C++ array of unsigned char takes as it is, 0x and
// two upper-case digits a byte: "{ 0xDE, 0xAD }" on one line for up to 16
// bytes, and for more an opening brace, lines of 16 indented by 4 spaces
// each ending in a comma but the last, and a closing brace, each on a line
// of its own:
//   {
//       0x00, 0x01, ..., 0x0F,
//       0x10
//   }
// "{ }" for no byte. The search reads it back too.
std::string CArrayText(std::span<const std::uint8_t> bytes);
