#include "rebuild/image_rebuild.h"

#include <algorithm>
#include <cstring>

#include "core/dump_walk.h"
#include "platform/platform_text.h"
#include "platform/run_error.h"
#include "text/hex_text.h"

namespace {

constexpr std::uint32_t NoFile = 0;
constexpr std::uint32_t TreeFile = 1;  // placed folder k is k + 2

// Reads the file at `path`, which must be exactly `into.size()` bytes long,
// into `into`; `offset` is where those bytes go in the image.
void ReadExactly(tFileSystem& files, const std::string& path, std::span<std::uint8_t> into,
                 std::uint32_t offset) {
  const std::int64_t length = files.ReadSmallFile(path, into);
  if (length != static_cast<std::int64_t>(into.size()))
    ThrowRefusal("wrong length: " + std::to_string(length) + " bytes where the dump holds " +
                 std::to_string(into.size()) + " at " + DWordToHex(offset));
}

class tRebuilder {
 public:
  tRebuilder(tMem& image, std::uint32_t length, const tSourceFolder& tree,
             const std::vector<tSourceFolder>& placed, tFileSystem& files,
             std::string& failed_path)
      : image_(image), length_(length), tree_(tree), placed_(placed), files_(files),
        failed_path_(failed_path), filled_by_(UnitCount(length) * BlocksPerUnit, NoFile),
        buffer_(BlockSize) {}

  // In this order: the headers decide where the block files go.
  void TakeHeaders();
  void TakeBlocks();
  void TakePlacedBlocks(std::uint32_t folder_number);

  tRebuildOutcome Outcome();

 private:
  void LeaveOut(std::string reason) { outcome_.left_out.push_back({failed_path_, std::move(reason)}); }
  void LeaveOutOthers(const tSourceFolder& folder, std::size_t first_note);
  void RefuseSecondFile(std::uint32_t offset, std::uint16_t number) const;
  // Reads the file that `failed_path_` names and writes it into the image
  // at `offset`, noting the block as changed where its bytes differ there.
  void Take(tSplitName name, std::uint32_t offset, std::uint32_t filler);

  tMem& image_;
  const std::uint32_t length_;
  const tSourceFolder& tree_;
  const std::vector<tSourceFolder>& placed_;
  tFileSystem& files_;
  std::string& failed_path_;
  std::vector<std::uint32_t> filled_by_;  // by block position: whose file went there
  std::vector<std::uint8_t> buffer_;
  tRebuildOutcome outcome_;
};

void tRebuilder::Take(tSplitName name, std::uint32_t offset, std::uint32_t filler) {
  const std::span<std::uint8_t> bytes(buffer_.data(), BlockBytesInImage(offset, length_));
  ReadExactly(files_, failed_path_, bytes, offset);
  filled_by_[offset / BlockSize] = filler;
  std::uint8_t* const place = image_.data() + offset;
  if (std::memcmp(place, bytes.data(), bytes.size()) == 0) return;
  std::memcpy(place, bytes.data(), bytes.size());
  outcome_.changed.push_back({offset, name});
}

void tRebuilder::TakeHeaders() {
  for (const auto& [name, parsed] : tree_.listing.files) {
    if (parsed.kind != tTreeName::tKind::Header) continue;
    failed_path_ = PathInFolder(tree_.path, name);
    if (parsed.offset % UnitSize != 0 || parsed.offset >= length_)
      LeaveOut("the dump has no unit there");
    else
      Take(HeaderFileName(parsed.offset), parsed.offset, TreeFile);
  }
}

void tRebuilder::TakeBlocks() {
  const tKeptBlocks kept(image_, length_);
  for (const auto& [name, parsed] : tree_.listing.files) {
    if (parsed.kind == tTreeName::tKind::Header) continue;
    failed_path_ = PathInFolder(tree_.path, name);
    if (parsed.kind == tTreeName::tKind::Placed) {
      LeaveOut("placed blocks are taken from --blocks folders only");
    } else if (parsed.number == FreeBlockNumber) {
      LeaveOut("FFFF marks free blocks, which the split writes no file of");
    } else if (const std::optional<std::uint32_t> offset = kept.OffsetOf(parsed.number)) {
      Take(BlockFileName(parsed.number), *offset, TreeFile);
    } else {
      LeaveOut("no header names " + WordToHex(parsed.number));
    }
  }
  LeaveOutOthers(tree_, 0);
}

void tRebuilder::RefuseSecondFile(std::uint32_t offset, std::uint16_t number) const {
  const std::uint32_t filler = filled_by_[offset / BlockSize];
  if (filler == NoFile) return;
  const std::string other =
      filler == TreeFile
          ? PathInFolder(tree_.path, BlockFileName(number).view())
          : PathInFolder(placed_[filler - 2].path, PlacedBlockFileName(number, offset).view());
  ThrowRefusal(other + " also fills " + DWordToHex(offset));
}

void tRebuilder::TakePlacedBlocks(std::uint32_t folder_number) {
  const tSourceFolder& folder = placed_[folder_number];
  const std::size_t first_note = outcome_.left_out.size();
  for (const auto& [name, parsed] : folder.listing.files) {
    failed_path_ = PathInFolder(folder.path, name);
    if (parsed.kind != tTreeName::tKind::Placed) {
      LeaveOut("header and block files are taken from the tree only");
      continue;
    }
    const std::uint32_t offset = parsed.offset;
    if (offset % BlockSize != 0 || offset % UnitSize == 0 || offset >= length_)
      ThrowRefusal(DWordToHex(offset) + " is not the offset of a block 1 to 255 of the dump");
    const std::uint16_t named =
        BlockNumberAt(image_, offset - offset % UnitSize, offset % UnitSize / BlockSize);
    if (named != parsed.number)
      ThrowRefusal("the header names " + WordToHex(named) + " at " + DWordToHex(offset) +
                   ", not " + WordToHex(parsed.number));
    RefuseSecondFile(offset, parsed.number);
    Take(PlacedBlockFileName(parsed.number, offset), offset, folder_number + 2);
  }
  LeaveOutOthers(folder, first_note);
}

// Notes the entries of `folder` that no program writes, then puts the
// folder's notes, from `first_note` on, in name order.
void tRebuilder::LeaveOutOthers(const tSourceFolder& folder, std::size_t first_note) {
  for (const std::string& name : folder.listing.others) {
    failed_path_ = PathInFolder(folder.path, name);
    LeaveOut("not a split file");
  }
  std::sort(outcome_.left_out.begin() + static_cast<std::ptrdiff_t>(first_note),
            outcome_.left_out.end(),
            [](const tLeftOutFile& a, const tLeftOutFile& b) { return a.path < b.path; });
}

tRebuildOutcome tRebuilder::Outcome() {
  std::sort(outcome_.changed.begin(), outcome_.changed.end(),
            [](const tChangedBlock& a, const tChangedBlock& b) { return a.offset < b.offset; });
  return std::move(outcome_);
}

}  // namespace

std::string PathInFolder(const std::string& folder, std::string_view name) {
  std::string path = folder;
  path += PathSeparator;
  path += name;
  return path;
}

tRebuildOutcome RebuildImage(tMem& image, std::uint32_t length, const tSourceFolder& tree,
                             const std::vector<tSourceFolder>& placed, tFileSystem& files,
                             std::string& failed_path) {
  tRebuilder rebuilder(image, length, tree, placed, files, failed_path);
  rebuilder.TakeHeaders();
  rebuilder.TakeBlocks();
  for (std::uint32_t k = 0; k < placed.size(); ++k) rebuilder.TakePlacedBlocks(k);
  return rebuilder.Outcome();
}
