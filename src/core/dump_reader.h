#pragma once

// A dump read a piece at a time, checked as the loader checks one it reads
// whole (core/image_load.h): a regular file below 2 GiB, the identity that
// of the file this opening reads, the BEBE form refused. So that several
// large files can be gone through side by side without holding each whole.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/system.h"

class tDumpReader {
 public:
  // Opens `name` and takes its size and identity; throws, naming it, as
  // LoadImageFile does.
  tDumpReader(tFileSystem& files, std::string name);
  // Closes the file. A failed close is not told: nothing was written.
  ~tDumpReader();
  tDumpReader(const tDumpReader&) = delete;
  tDumpReader& operator=(const tDumpReader&) = delete;

  const std::string& name() const { return name_; }
  std::uint32_t size() const { return size_; }  // as the opening found it
  const tFileIdentity& identity() const { return identity_; }

  // Reads the next bytes into `into` until it is full or the file ends, and
  // returns how many. The first piece is checked for the BEBE form.
  std::size_t ReadPiece(std::span<std::uint8_t> into);

 private:
  tFileSystem& files_;
  const std::string name_;
  const tFileHandle file_;
  std::uint32_t size_ = 0;
  tFileIdentity identity_;
  bool at_start_ = true;
};
