#pragma once

// Loading a dump whole into memory, as both programs read it: a regular
// file below 2 GiB, read in one go until it is full or the file ends. The
// count read, not the size asked for, is the image length.

#include <cstdint>
#include <string>

#include "core/mem.h"
#include "platform/system.h"

struct tLoadedImage {
  tMem image;
  std::uint32_t length;  // bytes actually read; the bound of every walk
};

// The size of an input as the 32-bit count the tools use. Throws
// tErrorKind::InputTooLarge for 2 GiB or more, before anything is allocated.
std::int32_t CheckedImageSize(std::int64_t file_size);

// Reads the open `input` from its current position into a fresh image of
// `file_size` bytes.
tLoadedImage ReadImage(tFileSystem& files, tFileHandle input,
                       std::int32_t file_size);

// Opens `name`, checks its size, reads it and closes it.
tLoadedImage LoadDump(tFileSystem& files, const std::string& name);
