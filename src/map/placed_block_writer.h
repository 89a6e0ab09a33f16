#pragma once

// The blocks the split writes no file of, each to a file of its own named
// by its number and its place: the superseded ones (a later block has their
// number) and the free ones that hold data. With the split's output they
// hold every byte of the dump that is not erased exactly once.

#include <string>
#include <utility>
#include <vector>

#include "model/dump_map.h"
#include "platform/system.h"

// Which of those blocks a folder receives.
enum class tPlacedBlocks {
  Superseded,
  Free,  // free blocks whose bytes are not all FF
};

// The folders of placed blocks asked for, each as given, with the blocks
// it receives.
using tPlacedFolders = std::vector<std::pair<std::string, tPlacedBlocks>>;

// Whether the block at block position `position` is one of `which`.
bool IsPlacedBlock(const tDumpMap& map, std::uint32_t position, tPlacedBlocks which);

// The path in `directory` of the file the block at block position
// `position` goes to: PlacedBlockFileName names it.
std::string PlacedBlockPath(const std::string& directory, const tDumpMap& map,
                            std::uint32_t position);

// Creates `directory` if it is missing (not its parents) and fails with
// tErrorKind::InvalidFilename, naming it, if it is then not a directory.
void MakePlacedBlockFolder(const std::string& directory, tFileSystem& files);

// Writes every block of `which` into `directory`, which MakePlacedBlockFolder
// has made, with the bytes the image holds, rewriting files of the same
// names.
void WritePlacedBlocks(tImage image, const tDumpMap& map, tPlacedBlocks which,
                       const std::string& directory, tFileSystem& files);
