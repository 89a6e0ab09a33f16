/*
 * Turns typed text into the byte pattern a search looks for, or into a sentence that says why it
 * can't be read. ReadPattern picks a reader by kind, and the readers append to the pattern through
 * Add. Trouble travels as a string: the helpers return an empty one for success, and the reader
 * stores what they return in `refusal`, stopping at the first that isn't empty. A refused result
 * may still hold bytes read before the trouble, so `refusal` has to be tested before the pattern
 * is used. PatternText goes the other way, from a pattern back to hex text.
 */
#include "model/search_pattern.h"

#include <algorithm>

#include "model/typed_number.h"
#include "model/unicode_text.h"
#include "text/hex_text.h"

namespace {

constexpr std::string_view HexHint = "give bytes as DE AD ?? EF, ?? for any byte.";

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == '{' || c == '}';
}

std::string Quoted(std::string_view text) { return std::string("\"").append(text).append("\""); }

// Grows both lists together, so that index k means the same byte in each. A byte that may be
// anything is stored as 0, whatever was passed.
void Add(tSearchPattern& pattern, std::uint8_t byte, bool any = false) {
  pattern.bytes.push_back(any ? 0 : byte);
  pattern.any.push_back(any ? 1 : 0);
}

// A byte written as in C, "0xD" or "0xDE"; `digits` follow the 0x.
std::string ReadPrefixedByte(std::string_view group, std::string_view digits, tSearchPattern& pattern) {
  const bool all_hex = std::all_of(digits.begin(), digits.end(), [](char c) { return HexDigitValue(c) >= 0; });
  // all_of is true for no digits at all, so "0x" needs the test for empty.
  if (digits.empty() || !all_hex)
    return Quoted(group) + " is not a byte: give one or two hex digits after 0x, as 0xDE.";
  if (digits.size() > 2)
    return Quoted(group) + " is more than one byte: give the bytes one by one, in the order they lie in "
                           "the dump, or search for the number as an integer.";
  // At most two digits are left here, so the value fits a byte: "0x5" gives 5, "0xDE" gives 13 *
  // 16 + 14 = 222.
  int value = 0;
  for (const char c : digits) value = value * 16 + HexDigitValue(c);
  Add(pattern, static_cast<std::uint8_t>(value));
  return {};
}

// A group of pairs of hex digits or ??, with nothing between them.
std::string ReadPairs(std::string_view group, tSearchPattern& pattern) {
  // Runs before the count is tested, so that a stray character is named itself: "DÉ" is three
  // bytes in UTF-8 and would otherwise be refused as an odd count of digits.
  for (std::size_t at = 0; at < group.size(); ++at)
    if (group[at] != '?' && HexDigitValue(group[at]) < 0)
      return std::string(CharacterAt(group, at)) + " in " + Quoted(group) + " is not a hex digit: " +
             std::string(HexHint);
  // An even size also keeps `at + 1` in the loop below inside the group.
  if (group.size() % 2 != 0)
    return Quoted(group) + " is an odd count of hex digits: give each byte as two digits, as 0A for A.";
  for (std::size_t at = 0; at < group.size(); at += 2) {
    const char high = group[at], low = group[at + 1];
    // True when exactly one of the two is "?". Past this test, `high` alone tells whether the
    // whole byte is open.
    if ((high == '?') != (low == '?'))
      return std::string(group.substr(at, 2)) + " in " + Quoted(group) +
             " is half a byte: give ?? for a byte that may be anything.";
    if (high == '?')
      Add(pattern, 0, true);
    else
      Add(pattern, static_cast<std::uint8_t>(HexDigitValue(high) * 16 + HexDigitValue(low)));
  }
  return {};
}

// The prefix is looked for in each group by itself, so both spellings may stand in one text: "DE
// 0xAD" reads as DE AD.
std::string ReadHexGroup(std::string_view group, tSearchPattern& pattern) {
  if (HasHexPrefix(group))
    return ReadPrefixedByte(group, group.substr(2), pattern);
  return ReadPairs(group, pattern);
}

tReadPattern ReadHex(std::string_view text) {
  tReadPattern read;
  std::size_t at = 0;
  while (at < text.size() && read.refusal.empty()) {
    if (IsSeparator(text[at])) {
      ++at;
      continue;
    }
    // `at` is on a character that is no separator, so the group is never empty and the loop always
    // moves on. Digits are not joined across a separator: "D E" is two groups of one digit, both
    // odd.
    std::size_t end = at;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    read.refusal = ReadHexGroup(text.substr(at, end - at), read.pattern);
    at = end;
  }
  // The test for no bytes has to come first, since all_of is also true of an empty list and would
  // give the wrong refusal.
  if (read.refusal.empty() && read.pattern.bytes.empty())
    read.refusal = "Give the bytes to search for in hex, as DE AD ?? EF.";
  else if (read.refusal.empty() && std::all_of(read.pattern.any.begin(), read.pattern.any.end(),
                                               [](std::uint8_t any) { return any != 0; }))
    read.refusal = "Give at least one byte that is not ??: ?? alone matches everywhere.";
  return read;
}

// Each code point of UTF-8 `text` passed to `add`, with its bytes in the
// text; a refusal where the text is empty or is not UTF-8, or the first
// one `add` gives.
template <typename tAdd>
std::string ReadCharacters(std::string_view text, tAdd add) {
  if (text.empty()) return "Give the text to search for.";
  for (std::size_t at = 0; at < text.size();) {
    // NextCodePoint moves `at` past the character it reads, which is why the loop has no step of
    // its own and why `start` is kept.
    const std::size_t start = at;
    char32_t point = 0;
    if (!NextCodePoint(text, at, point)) return "The text is not UTF-8.";
    std::string refusal = add(point, text.substr(start, at - start));
    if (!refusal.empty()) return refusal;
  }
  return {};
}

tReadPattern ReadAscii(std::string_view text) {
  tReadPattern read;
  read.refusal = ReadCharacters(text, [&](char32_t point, std::string_view character) -> std::string {
    if (point > 0x7F)
      return std::string(character) +
             " is not an ASCII character: search for the text as UTF-16LE, or for its bytes in hex.";
    Add(read.pattern, static_cast<std::uint8_t>(point));
    return {};
  });
  return read;
}

// Low byte first: 0x20AC is added as AC 20. `unit` must not exceed 0xFFFF, as higher bits would be
// lost.
void AddUnit(tSearchPattern& pattern, std::uint32_t unit) {
  Add(pattern, static_cast<std::uint8_t>(unit & 0xFF));
  Add(pattern, static_cast<std::uint8_t>(unit >> 8));
}

tReadPattern ReadUtf16le(std::string_view text) {
  tReadPattern read;
  read.refusal = ReadCharacters(text, [&](char32_t point, std::string_view) -> std::string {
    if (point < 0x10000) {
      AddUnit(read.pattern, point);
    } else {
      // A surrogate pair carries the upper and lower ten bits of the point less 0x10000. U+1F600
      // leaves 0xF600, whose halves 0x3D and 0x200 give the units D83D and DE00.
      AddUnit(read.pattern, 0xD800 + ((point - 0x10000) >> 10));
      AddUnit(read.pattern, 0xDC00 + ((point - 0x10000) & 0x3FF));
    }
    return {};
  });
  return read;
}

// A little-endian integer of `bits` (16 or 32), in decimal or after 0x,
// negative in two's complement.
tReadPattern ReadInteger(std::string_view typed, unsigned bits) {
  tReadPattern read;
  const std::string_view text = Trimmed(typed);
  if (text.empty()) {
    read.refusal = "Give a number to search for, as 4660 or 0x1234.";
    return read;
  }
  const bool negative = text[0] == '-';
  // The sign comes off before the prefix is looked for, so "-0x10" is read as hex. A sign alone
  // leaves no digits and is refused as no number.
  const std::string_view unsigned_part = negative || text[0] == '+' ? text.substr(1) : text;
  const bool hex = HasHexPrefix(unsigned_part);
  const std::optional<std::uint64_t> magnitude =
      DigitsValue(unsigned_part.substr(hex ? 2 : 0), hex ? 16 : 10);
  if (!magnitude) {
    read.refusal =
        Quoted(text) + " is not a number: give it in decimal, as 4660, or in hex after 0x, as 0x1234.";
    return read;
  }
  // A negative number may reach one further than the signed maximum: for 16 bits the limit is
  // 32768 with a minus and 65535 without. The shifts are made in 64 bits, so that 32 is a valid
  // width too.
  const std::uint64_t most = negative ? std::uint64_t{1} << (bits - 1) : (std::uint64_t{1} << bits) - 1;
  if (*magnitude > most) {
    read.refusal = Quoted(text) + " does not fit in " + std::to_string(bits) + " bits: give " +
                   (bits == 16 ? "-32768 to 65535 (0xFFFF)." : "-2147483648 to 4294967295 (0xFFFFFFFF).");
    return read;
  }
  const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  // Two's complement by subtraction: -1 in 16 bits is 0x10000 - 1 = 0xFFFF. The mask matters for
  // "-0", which would otherwise give 0x10000.
  const std::uint64_t value = (negative ? mask + 1 - *magnitude : *magnitude) & mask;
  // The lowest byte is added first, so 0x1234 becomes 34 12.
  for (unsigned shift = 0; shift < bits; shift += 8)
    Add(read.pattern, static_cast<std::uint8_t>(value >> shift));
  return read;
}

}  // namespace

const char* PatternKindName(tPatternKind kind) {
  switch (kind) {
    case tPatternKind::Hex: return "hex bytes";
    case tPatternKind::Ascii: return "ASCII text";
    case tPatternKind::Utf16le: return "UTF-16LE text";
    case tPatternKind::Int16: return "16-bit integer";
    case tPatternKind::Int32: return "32-bit integer";
  }
  return "hex bytes";
}

const char* PatternKindExample(tPatternKind kind) {
  switch (kind) {
    case tPatternKind::Hex: return "DE AD ?? EF";
    case tPatternKind::Ascii:
    case tPatternKind::Utf16le: return "text";
    case tPatternKind::Int16: return "4660 or 0x1234";
    case tPatternKind::Int32: return "305419896 or 0x12345678";
  }
  return "DE AD ?? EF";
}

// A value that is none of the enumerators falls through the switch and is read as hex, in line
// with the name and example given for it above.
tReadPattern ReadPattern(tPatternKind kind, std::string_view text) {
  switch (kind) {
    case tPatternKind::Hex: return ReadHex(text);
    case tPatternKind::Ascii: return ReadAscii(text);
    case tPatternKind::Utf16le: return ReadUtf16le(text);
    case tPatternKind::Int16: return ReadInteger(text, 16);
    case tPatternKind::Int32: return ReadInteger(text, 32);
  }
  return ReadHex(text);
}

std::string PatternText(const tSearchPattern& pattern) {
  constexpr std::size_t Shown = 16;
  std::string text;
  for (std::size_t k = 0; k < pattern.bytes.size() && k < Shown; ++k) {
    if (k != 0) text += ' ';
    // `any` decides, not the byte: an open byte is stored as 0 and would print as 00.
    text += pattern.any[k] ? "??" : ByteToHex(pattern.bytes[k]);
  }
  if (pattern.bytes.size() > Shown) text += " ... (" + std::to_string(pattern.bytes.size()) + " bytes)";
  return text;
}
