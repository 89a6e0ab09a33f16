#include "model/dump_walk.h"

#include <algorithm>
#include <iterator>

tDumpWalk::tDumpWalk(tImage image)
    : image_(image),
      image_length_(ImageLength(image)),
      positions_(UnitCount(image_length_) * BlocksPerUnit) {}

bool tDumpWalk::Next() {
  if (next_ == positions_) return false;
  tBlockPosition& p = position_;
  p.unit_offset = next_ / BlocksPerUnit * UnitSize;
  p.index = next_ % BlocksPerUnit;
  p.offset = p.unit_offset + p.index * BlockSize;
  p.bytes = BlockBytesInImage(p.offset, image_length_);
  ++next_;
  p.entry.reset();
  p.number = 0;
  p.name = {};
  if (p.IsHeader()) {
    if (p.bytes >= 4) p.entry = ReadDWord(image_, p.offset);
    if (p.IsPresent()) p.name = HeaderFileName(p.unit_offset);
    return true;
  }
  // A block with any byte in the image has its whole header there: its
  // entry lies in the unit's first block, before the block itself.
  if (!p.IsPresent()) return true;
  p.entry = ReadDWord(image_, p.unit_offset + 4 * p.index);
  p.number = static_cast<std::uint16_t>(*p.entry);
  if (p.number != FreeBlockNumber) p.name = BlockFileName(p.number);
  return true;
}

tKeptBlocks::tKeptBlocks(tImage image)
    : tKeptBlocks(ImageLength(image), [image](std::uint32_t unit) { return image.subspan(unit); }) {}

// The walk's rule over the headers alone: a block with any byte in the
// image has its whole header there, before it.
tKeptBlocks::tKeptBlocks(std::uint32_t image_length,
                         const std::function<tImage(std::uint32_t)>& header_of)
    : offsets_(0x10000, None) {
  for (std::uint32_t unit = 0; unit + BlockSize < image_length; unit += UnitSize) {
    const tImage header = header_of(unit);
    for (std::uint32_t index = 1; index < BlocksPerUnit; ++index) {
      const std::uint32_t offset = unit + index * BlockSize;
      if (offset >= image_length) break;
      const std::uint16_t number = BlockNumberAt(header, 0, index);
      if (number != FreeBlockNumber) offsets_[number] = offset;
    }
  }
}

std::optional<std::uint32_t> tKeptBlocks::OffsetOf(std::uint16_t number) const {
  if (offsets_[number] == None) return std::nullopt;
  return offsets_[number];
}

tSplitFileSet SplitFilesOf(tImage image) {
  tSplitFileSet files;
  for (tDumpWalk walk(image); walk.Next();) {
    const tBlockPosition& position = walk.position();
    if (position.IsWritten()) files.emplace_back(position.name.str(), position.BytesIn(image));
  }
  // By name, and the occurrences of a name in image order: latest wins, so
  // the last of each name stays. One vector, not a node a block.
  std::sort(files.begin(), files.end(), [](const auto& x, const auto& y) {
    return x.first != y.first ? x.first < y.first : x.second.data() < y.second.data();
  });
  auto kept = files.begin();
  for (auto at = files.begin(); at != files.end(); ++at) {
    if (std::next(at) != files.end() && std::next(at)->first == at->first) continue;
    if (kept != at) *kept = std::move(*at);
    ++kept;
  }
  files.erase(kept, files.end());
  return files;
}
