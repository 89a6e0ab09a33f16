#pragma once

// Loading a dump whole into memory, as every program but the merge reads it
// (the merge reads its files a piece at a time, core/dump_reader.h, and
// only standard input whole): a regular file below 2 GiB, read in one go
// until it is full or the file ends. The count read, not the size asked
// for, is the image length.

#include <cstdint>
#include <span>
#include <string>

#include "core/owned_bytes.h"
#include "model/dump_format.h"
#include "platform/system.h"

struct tLoadedImage {
  tOwnedBytes image;
  std::uint32_t length;     // bytes actually read; the bound of every walk
  tFileIdentity identity;   // of the file read, so that no output is written over it

  // The bytes read.
  tImage bytes() const { return {image.data(), length}; }
};

// The size of the input `name` as the 32-bit count the programs use.
// Throws tErrorKind::InputTooLarge for 2 GiB or more, before anything is
// allocated.
std::int32_t CheckedImageSize(std::int64_t file_size, const std::string& name);

// Refuses the dump `name` with the programs' words for the BEBE form when
// `start`, its first bytes, begin so.
void RefuseBebeForm(const std::string& name, std::span<const std::uint8_t> start);

// Opens `name`, a regular file, checks its size, reads it into a fresh
// image of that size and closes it: what the file holds at this opening,
// whatever an earlier look at it saw.
tLoadedImage LoadImageFile(tFileSystem& files, const std::string& name);

// As LoadImageFile, then refuses a dump in the BEBE form with the
// programs' words for it.
tLoadedImage LoadDump(tFileSystem& files, const std::string& name);

// Reads a dump from standard input until the input ends, as LoadDump reads
// a file: below 2 GiB (tErrorKind::InputTooLarge as soon as a byte more has
// come), the BEBE form refused. The identity is that of the file standard
// input reads, so that no output is written over it, and left empty where
// it reads no file.
tLoadedImage LoadDumpFromInput(tStandardStreams& streams);
