#pragma once

// The split files one operand of the comparison stands for, in name order
// (byte order: "01A7" before "_00040000"), each with its bytes: for a dump,
// the files the split would write for it, worked out in memory; for a
// folder, the files it holds under the split's names.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/image_load.h"
#include "platform/system.h"

class tSplitFiles {
 public:
  virtual ~tSplitFiles() = default;

  // How many files there are; they are numbered in name order.
  virtual std::size_t count() const = 0;
  virtual const std::string& name(std::size_t index) const = 0;
  // The bytes of file `index`, read into `buffer` where they must be read,
  // valid until `buffer` next changes; a failure to read names the file.
  // Several threads may ask at once, each with a buffer of its own.
  virtual std::span<const std::uint8_t> Bytes(std::size_t index,
                                              std::vector<std::uint8_t>& buffer) const = 0;
};

// The files of the split of `dump`; their bytes stay in its image.
std::unique_ptr<tSplitFiles> DumpFiles(tLoadedImage dump);

// The files of `folder` whose names are header names ("_" and 8 hex
// digits) or block names (4 hex digits), each under the name the programs
// write. Each other entry, a placed block "NNNN@OOOOOOOO" among them, and
// each of two entries that stand for one name in other letters, goes to
// `note`, by its path and what it is ("not a split file"), in name order,
// before this returns. A file is read only when its bytes are asked for.
std::unique_ptr<tSplitFiles> FolderFiles(
    tFileSystem& files, const std::string& folder,
    const std::function<void(const std::string& path, const std::string& text)>& note);
