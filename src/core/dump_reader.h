#pragma once

// A dump read a piece at a time, checked as the loader checks one it reads
// whole (core/image_load.h): a regular file below 2 GiB, the identity that
// of the file this opening reads, the BEBE form refused. So that several
// large files can be gone through side by side without holding each whole.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/open_file.h"
#include "platform/system.h"

class tDumpReader {
 public:
  // Opens `name` and takes its size and identity; throws, naming it, as
  // LoadImageFile does.
  tDumpReader(tFileSystem& files, std::string name);
  tDumpReader(const tDumpReader&) = delete;
  tDumpReader& operator=(const tDumpReader&) = delete;

  const std::string& name() const { return name_; }
  std::uint32_t size() const { return size_; }  // as the opening found it
  const tFileIdentity& identity() const { return identity_; }

  // Reads the next `into.size()` bytes, which lie within size(), into
  // `into`. A file that ends before them has shrunk since it was opened,
  // and its stale size must not stand for its bytes: it is refused, "ended
  // at N bytes of the M it had when opened". The first piece is checked for
  // the BEBE form.
  void ReadPiece(std::span<std::uint8_t> into);

 private:
  tFileSystem& files_;
  const std::string name_;
  tOpenFile file_;  // closed with the reader; a failed close is not told, as nothing was written
  std::uint32_t size_ = 0;
  tFileIdentity identity_;
  std::uint32_t position_ = 0;  // of the next piece
};
