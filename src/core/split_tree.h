#pragma once

// Folders of a dump's files as the programs write them: the split's tree
// (unit headers "_OOOOOOOO" and blocks "NNNN") and the folders of placed
// blocks ("NNNN@OOOOOOOO", the superseded and free blocks quarnix3-map
// writes). Names are exactly the programs' own: uppercase hex digits of
// the right count.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"

struct tTreeName {
  enum class tKind { Header, Block, Placed };
  tKind kind;
  std::uint32_t offset = 0;  // of a header's unit, or of a placed block
  std::uint16_t number = 0;  // of a block or a placed block
};

// What a file name stands for, or nothing when no program writes it.
std::optional<tTreeName> ParseTreeName(std::string_view name);

struct tTreeListing {
  std::map<std::string, tTreeName> files;  // by name, in name order
  std::vector<std::string> others;         // every other entry, in name order
};

// The entries of `folder`, sorted into the names the programs write and
// the others.
tTreeListing ListTree(tFileSystem& files, const std::string& folder);

// Reads the whole content of the file at `path`, a regular file below
// 2 GiB, into `buffer`, which grows when the file is longer and is
// otherwise reused, so that a tree read file by file allocates once.
// Returns the bytes read, valid until `buffer` next changes.
std::span<const std::uint8_t> ReadWholeFileInto(tFileSystem& files, const std::string& path,
                                                std::vector<std::uint8_t>& buffer);

// The path of the entry `name` of `folder`: the two joined by the
// platform's separator, or by none where `folder` is empty or already ends
// with a separator ("_x.raw/" as a shell completes it).
std::string PathInFolder(const std::string& folder, std::string_view name);
