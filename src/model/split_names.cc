/*
 * Builds the names of a dump's files and reads them back. Each builder writes hex digits into the
 * fixed buffer of a tSplitName and takes the length from where PutHex stopped. ParseTreeName tells
 * the forms apart by length and marker character, and TreeFileName sends the result to the
 * matching builder. Parser and builders must change together, or a parsed name no longer comes
 * back as it was.
 */
#include "model/split_names.h"

#include "text/hex_text.h"

namespace {

// The value of `digits`, uppercase hex digits only (or lower-case too,
// with `ignore_case`), or nothing.
std::optional<std::uint32_t> HexValue(std::string_view digits, bool ignore_case) {
  std::uint32_t value = 0;
  for (char digit : digits) {
    // Folded first, so that the one range test below serves both cases; without `ignore_case` an
    // 'a' fails it and the whole name is refused.
    if (ignore_case && digit >= 'a' && digit <= 'f') digit = static_cast<char>(digit - 'a' + 'A');
    const bool decimal = digit >= '0' && digit <= '9';
    if (!decimal && !(digit >= 'A' && digit <= 'F')) return std::nullopt;
    // Callers pass at most 8 digits, so no bits are shifted out of the 32. "01A7" goes 0, 1, 0x1A,
    // 0x1A7.
    value = value << 4 | static_cast<std::uint32_t>(decimal ? digit - '0' : digit - 'A' + 10);
  }
  return value;
}

}  // namespace

std::string SplitFolderName(std::string_view dump) {
  std::string folder = "_";
  folder += dump;
  return folder;
}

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
  // 4 + 1 + 8 = 13 characters fill the buffer with no room for a terminator, so `length_` alone
  // bounds the name.
  name.length_ = static_cast<std::uint8_t>(PutHex(end, offset, 8) - name.text_);
  return name;
}

std::optional<tTreeName> ParseTreeName(std::string_view name, bool ignore_case) {
  if (name.size() == 9 && name[0] == '_') {
    if (const auto offset = HexValue(name.substr(1), ignore_case))
      return tTreeName{tTreeName::tKind::Header, *offset, 0};
  } else if (name.size() == 4) {
    // Four digits give at most 0xFFFF, so the cast to 16 bits loses nothing.
    if (const auto number = HexValue(name, ignore_case))
      return tTreeName{tTreeName::tKind::Block, 0, static_cast<std::uint16_t>(*number)};
  } else if (name.size() == 13 && name[4] == '@') {
    const auto number = HexValue(name.substr(0, 4), ignore_case);
    const auto offset = HexValue(name.substr(5), ignore_case);
    if (number && offset)
      return tTreeName{tTreeName::tKind::Placed, *offset, static_cast<std::uint16_t>(*number)};
  }
  return std::nullopt;
}

tSplitName TreeFileName(const tTreeName& parsed) {
  switch (parsed.kind) {
    case tTreeName::tKind::Header:
      return HeaderFileName(parsed.offset);
    case tTreeName::tKind::Block:
      return BlockFileName(parsed.number);
    case tTreeName::tKind::Placed:
      break;
  }
  return PlacedBlockFileName(parsed.number, parsed.offset);
}
