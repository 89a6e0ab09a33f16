#pragma once

// The rebuild of a loaded dump's image from the files of a split tree and
// of folders of placed blocks, read from disk: where each goes, what it
// must hold and the words of it are the model's (model/tree_rebuild.h);
// this reads the files and checks that none is the output.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/output_file.h"
#include "core/split_tree.h"
#include "model/tree_rebuild.h"
#include "platform/system.h"

// A folder the rebuild reads, listed once.
struct tSourceFolder {
  std::string path;
  tTreeListing listing;
};

// Writes the files of `tree` and then those of `placed` into `image`, in
// place, as the model decides. A file that cannot go to its place, or a
// second file for the same block, is refused, the failure naming it, as it
// names a file that fails to be read. The places of the block files are
// all checked before any is read; they are read a few at a time
// (ReadFileInto), the first failure in name order the one told. A file
// read that is `output` (the file it leads to, through a link too) is
// refused. After a failure the image is partly rebuilt and must not be
// written.
tRebuildOutcome RebuildImage(std::span<std::uint8_t> image, const tSourceFolder& tree,
                             const std::vector<tSourceFolder>& placed, const tOutputFile& output,
                             tFileSystem& files);
