#pragma once

// The blocks the split writes over: each superseded occurrence to a file of
// its own, so that the split's output and these files together hold every
// used block of the dump exactly once.

#include <string>

#include "core/mem.h"
#include "map/dump_map.h"
#include "platform/system.h"

// The path in `directory` of the file the superseded block at block
// position `position` goes to.
std::string SupersededBlockPath(const std::string& directory, const tDumpMap& map,
                                std::uint32_t position);

// Creates `directory` if it is missing (not its parents) and fails with
// tErrorKind::InvalidFilename if it is then not a directory. Writes every
// superseded block of `map` into it as PlacedBlockFileName names it, with
// the bytes the image holds, rewriting files of the same names.
// `failed_path` is set to the path of each operation before it runs, so
// that a failure can name it.
void WriteSupersededBlocks(const tMem& image, const tDumpMap& map, const std::string& directory,
                           tFileSystem& files, std::string& failed_path);
