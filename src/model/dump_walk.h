#pragma once

// The one walk over a dump, the split's, which every program that works
// out what a dump holds makes (the merge compares reads byte by byte and
// does not walk): each block position of every unit the split walks (the
// unit at offset 0 always, then every unit that starts below the image
// length), in image order, with what the dump says of it and the name the
// split gives it.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "model/dump_format.h"
#include "model/none.h"
#include "model/split_names.h"

struct tBlockPosition {
  std::uint32_t unit_offset = 0;
  std::uint32_t index = 0;   // within the unit, 0 to 255; 0 is its header
  std::uint32_t offset = 0;  // in the image
  // The block's bytes in the image: BlockSize, fewer for the block the end
  // of the image cuts, 0 for one wholly past it.
  std::uint32_t bytes = 0;
  // The header entry of the position as read: entry 0 for the header (when
  // its four bytes are in the image), the naming entry for a present block;
  // none past the end.
  std::optional<std::uint32_t> entry;
  std::uint16_t number = 0;  // the entry's low 16 bits, for a present block

  bool IsHeader() const { return index == 0; }
  bool IsPresent() const { return bytes != 0; }
  bool IsFree() const { return IsPresent() && !IsHeader() && number == FreeBlockNumber; }
  // Whether the split writes this position to a file of its own.
  bool IsWritten() const { return IsPresent() && !IsFree(); }
  // The name of the file the split writes it to, empty where it writes none.
  tSplitName name;
  // The bytes the image holds of it.
  std::span<const std::uint8_t> BytesIn(tImage image) const { return image.subspan(offset, bytes); }
};

// Walks `image`; nothing past its end is read. Allocates nothing.
//   for (tDumpWalk walk(image); walk.Next();) use(walk.position());
class tDumpWalk {
 public:
  explicit tDumpWalk(tImage image);

  // Moves to the next position; false after the last.
  bool Next();
  const tBlockPosition& position() const { return position_; }

 private:
  const tImage image_;
  const std::uint32_t image_length_;
  const std::uint32_t positions_;
  std::uint32_t next_ = 0;
  tBlockPosition position_;
};

// Where each block number's file gets its bytes from: the occurrence latest
// in the image among those the split writes.
class tKeptBlocks {
 public:
  explicit tKeptBlocks(tImage image);
  // The same over an image of `image_length` bytes whose unit headers
  // `header_of(unit offset)` gives, each as many bytes as the image holds
  // of it: an image being rebuilt, whose headers are the files put in.
  tKeptBlocks(std::uint32_t image_length, const std::function<tImage(std::uint32_t)>& header_of);

  // The image offset of the occurrence of `number` that the split keeps;
  // none where no present block has that number.
  std::optional<std::uint32_t> OffsetOf(std::uint16_t number) const;

  // Whether `position` is the occurrence its number's file holds.
  bool IsKept(const tBlockPosition& position) const {
    return position.IsWritten() && !position.IsHeader() &&
           offsets_[position.number] == position.offset;
  }

 private:
  std::vector<std::uint32_t> offsets_;  // by number
};

// A set of split files in memory: each name with its bytes, in name order
// (byte order: "01A7" before "_00040000"), the names unique.
using tSplitFileSet = std::vector<std::pair<std::string, std::span<const std::uint8_t>>>;

// The files the split writes for the image, each with the bytes it ends up
// holding, worked out without writing anything; the bytes stay in `image`.
tSplitFileSet SplitFilesOf(tImage image);
