#pragma once

// The rebuild in memory: a dump's image with the files of a split tree and
// of folders of placed blocks written back in, every file checked first
// against the place it goes to.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/split_tree.h"
#include "core/output_file.h"
#include "model/split_names.h"
#include "platform/system.h"

// A folder the rebuild reads, listed once.
struct tSourceFolder {
  std::string path;
  tTreeListing listing;
};

// A 1 KiB block of the image that a file changed.
struct tChangedBlock {
  std::uint32_t offset = 0;
  tSplitName name;  // of the file that changed it
};

// A file the rebuild does not take, and why.
struct tLeftOutFile {
  std::string path;
  std::string reason;  // "no header names 01A8"
};

struct tRebuildOutcome {
  std::vector<tChangedBlock> changed;  // in offset order
  std::vector<tLeftOutFile> left_out;  // folder by folder, each in name order
};

// Writes the files of `tree` and then those of `placed` into `image`, in
// place. Each header file "_OOOOOOOO" replaces the header of the unit at
// OOOOOOOO; then, the headers read as they now are, each block file "NNNN"
// goes to the occurrence of NNNN that the split keeps; then each
// "NNNN@OOOOOOOO" of a placed folder goes to offset OOOOOOOO, a block 1 to
// 255 whose header entry names NNNN. A file must hold exactly the image's
// bytes at its place. Files no program writes there, and tree files the
// split of the new headers would not write, are left out. A file that
// cannot go to its place, or a second file for the same block, is refused,
// the failure naming it, as it names a file that fails to be read. The
// places of the block files are all checked before any is read; they are
// read a few at a time (ReadFileInto), the first failure in name order the
// one told. A file read that is `output` (the file it leads to, through a
// link too) is refused. After a failure the image is partly rebuilt and
// must not be written.
tRebuildOutcome RebuildImage(std::span<std::uint8_t> image, const tSourceFolder& tree,
                             const std::vector<tSourceFolder>& placed, const tOutputFile& output,
                             tFileSystem& files);
