#pragma once

// The names the programs give files of a dump's bytes: the split's folder,
// its unit headers "_OOOOOOOO" and blocks "NNNN", and the placed blocks
// "NNNN@OOOOOOOO" (the superseded and free blocks quarnix3-map writes).
// Names are exactly the programs' own: uppercase hex digits of the right
// count (any case where the platform's names match in other letters).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The folder the split writes for the dump named `dump`: "_" before the
// name exactly as given, directory part included.
std::string SplitFolderName(std::string_view dump);

// A name of a file of a dump's bytes, held without allocating.
class tSplitName {
 public:
  std::string_view view() const { return {text_, length_}; }
  std::string str() const { return std::string(view()); }
  bool empty() const { return length_ == 0; }

 private:
  friend tSplitName HeaderFileName(std::uint32_t unit_offset);
  friend tSplitName BlockFileName(std::uint16_t number);
  friend tSplitName PlacedBlockFileName(std::uint16_t number, std::uint32_t offset);
  char text_[13] = {};
  std::uint8_t length_ = 0;
};

// "_" and the unit's offset in 8 hex digits, for a unit header.
tSplitName HeaderFileName(std::uint32_t unit_offset);
// The block number in 4 hex digits, for a block.
tSplitName BlockFileName(std::uint16_t number);
// "NNNN@OOOOOOOO": the number in 4 hex digits, "@", the block's offset in
// the image in 8, for a block the split writes no file of (one superseded
// by a later block of its number, or a free one), so that it names its own
// place.
tSplitName PlacedBlockFileName(std::uint16_t number, std::uint32_t offset);

// What one of those names stands for.
struct tTreeName {
  enum class tKind { Header, Block, Placed };
  tKind kind;
  std::uint32_t offset = 0;  // of a header's unit, or of a placed block
  std::uint16_t number = 0;  // of a block or a placed block
};

// What a file name stands for, or nothing when no program writes it. With
// `ignore_case`, as on a platform whose names match in other letters, the
// hex digits may be lower-case too ("000a" is 000A's file).
std::optional<tTreeName> ParseTreeName(std::string_view name, bool ignore_case = false);

// The name the programs write for what `parsed` stands for.
tSplitName TreeFileName(const tTreeName& parsed);
