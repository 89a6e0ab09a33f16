/*
 * Decides which file of a split tree or a placed folder fills each block of an image, then
 * compares and writes the bytes. The order of calls matters: DecideHeaders, Take for its files,
 * DecideTreeBlocks, DecidePlacedBlocks, Take for theirs, Taken for the blocks changed, and Outcome
 * last. The deciding steps share filled_by_, which is how a placed file is found to compete for a
 * block, and files_, the list to take next. The free functions at the end turn the outcome into
 * text.
 */
#include "model/tree_rebuild.h"

#include <algorithm>
#include <cstring>

#include "model/dump_walk.h"
#include "model/none.h"
#include "model/printed_names.h"
#include "text/hex_text.h"

namespace {

// The folder the tree's files come from, by number.
constexpr std::uint32_t TreeFolder = 0;

}  // namespace

std::span<const std::uint8_t> tImageInPlace::Block(std::uint32_t offset) const {
  return image_.subspan(offset, BlockBytesInImage(offset, length()));
}

void tImageInPlace::Put(std::uint32_t offset, std::span<const std::uint8_t> bytes) {
  // Relies on the caller for the size: Take matches the file's length with what the image holds at
  // the offset before it calls this.
  std::memcpy(image_.data() + offset, bytes.data(), bytes.size());
}

std::span<const std::uint8_t> tImageWithChanges::Block(std::uint32_t offset) const {
  // Only the exact offset given to Put is found, so callers pass the start of a block. The span
  // returned points into the map's own vector: a Put elsewhere leaves it valid, one at the same
  // offset does not.
  const auto changed = changes_.find(offset);
  if (changed != changes_.end()) return changed->second;
  return base_.subspan(offset, BlockBytesInImage(offset, length()));
}

void tImageWithChanges::Put(std::uint32_t offset, std::span<const std::uint8_t> bytes) {
  // The first Put at an offset inserts into the shared map, so, unlike those of tImageInPlace,
  // calls must not overlap on several threads.
  changes_[offset].assign(bytes.begin(), bytes.end());
}

// The listings must outlive this object, which keeps pointers to them and, in files_, to the names
// inside them. The tree goes in first to get the number TreeFolder; the first placed folder is
// then 1.
tTreeRebuild::tTreeRebuild(tRebuildImage& image, tRebuildFolder tree,
                           std::vector<tRebuildFolder> placed)
    : image_(image), filled_by_(UnitCount(image.length()) * BlocksPerUnit, None) {
  folders_.push_back(std::move(tree));
  for (tRebuildFolder& folder : placed) folders_.push_back(std::move(folder));
}

void tTreeRebuild::Decide(const std::pair<const std::string, tTreeName>& entry, std::uint32_t offset,
                          std::uint32_t folder) {
  filled_by_[offset / BlockSize] = folder;
  // The address of the name is kept, so `entry` must be the listing's own element. Looping over
  // another pair type would convert it to a temporary and leave the pointer dangling.
  files_.push_back({folder, &entry.first, entry.second, offset, BlockBytesInImage(offset, image_.length())});
}

std::string tTreeRebuild::PathOf(const tRebuildFile& file) const {
  return folders_[file.folder].prefix + *file.entry;
}

const std::vector<tRebuildFile>& tTreeRebuild::DecideHeaders() {
  files_.clear();
  const tRebuildFolder& tree = folders_[TreeFolder];
  for (const auto& entry : tree.listing->files) {
    const tTreeName& parsed = entry.second;
    if (parsed.kind != tTreeName::tKind::Header) continue;
    if (parsed.offset % UnitSize != 0 || parsed.offset >= image_.length())
      LeaveOut(tree.prefix + entry.first, "the dump has no unit there");
    else
      Decide(entry, parsed.offset, TreeFolder);
  }
  // This is files_ itself, which DecideTreeBlocks clears, so the headers have to be taken before
  // that call.
  return files_;
}

const std::vector<tRebuildFile>& tTreeRebuild::DecideTreeBlocks() {
  files_.clear();
  // Headers are read through image_, so those just taken decide the places, whether they were
  // written in place or are held as changes.
  const tKeptBlocks kept(image_.length(), [&](std::uint32_t unit) { return image_.Block(unit); });
  const tRebuildFolder& tree = folders_[TreeFolder];
  // As many as the folders' names at most, without a copy's worth of slack.
  std::size_t names = 0;
  for (const tRebuildFolder& folder : folders_) names += folder.listing->files.size();
  files_.reserve(names);
  for (const auto& entry : tree.listing->files) {
    const tTreeName& parsed = entry.second;
    if (parsed.kind == tTreeName::tKind::Header) continue;
    std::string path = tree.prefix + entry.first;
    if (parsed.kind == tTreeName::tKind::Placed) {
      LeaveOut(std::move(path), "placed blocks are taken from --blocks folders only");
    } else if (parsed.number == FreeBlockNumber) {
      LeaveOut(std::move(path), "FFFF marks free blocks, which the split writes no file of");
    } else if (const std::optional<std::uint32_t> offset = kept.OffsetOf(parsed.number)) {
      Decide(entry, *offset, TreeFolder);
    } else {
      LeaveOut(std::move(path), "no header names " + WordToHex(parsed.number));
    }
  }
  // Starting at note 0 sorts the headers left out by DecideHeaders in with the tree's other notes.
  LeaveOutOthers(TreeFolder, 0);
  return files_;
}

// Adds to files_ without clearing it, so files() then lists the tree's blocks followed by the
// placed ones. It needs the marks DecideTreeBlocks made in filled_by_ to see which blocks the tree
// fills already.
std::optional<tRefusal> tTreeRebuild::DecidePlacedBlocks() {
  for (std::uint32_t folder = TreeFolder + 1; folder < folders_.size(); ++folder)
    if (std::optional<tRefusal> refusal = DecidePlacedBlocksOf(folder)) return refusal;
  return std::nullopt;
}

std::optional<tRefusal> tTreeRebuild::DecidePlacedBlocksOf(std::uint32_t folder) {
  // Notes before this index belong to earlier folders and keep their order when this folder's are
  // sorted.
  const std::size_t first_note = outcome_.left_out.size();
  for (const auto& entry : folders_[folder].listing->files) {
    const tTreeName& parsed = entry.second;
    std::string path = folders_[folder].prefix + entry.first;
    if (parsed.kind != tTreeName::tKind::Placed) {
      LeaveOut(std::move(path), "header and block files are taken from the tree only");
      continue;
    }
    if (std::optional<tRefusal> refusal = PlaceRefusal(path, parsed)) return refusal;
    Decide(entry, parsed.offset, folder);
  }
  LeaveOutOthers(folder, first_note);
  return std::nullopt;
}

// Why the placed block `parsed`, at `path`, cannot go to its offset: not
// a block 1 to 255, one its header names otherwise, or one another file
// fills.
std::optional<tRefusal> tTreeRebuild::PlaceRefusal(const std::string& path,
                                                   const tTreeName& parsed) const {
  const std::uint32_t offset = parsed.offset;
  if (offset % BlockSize != 0 || offset % UnitSize == 0 || offset >= image_.length())
    return tRefusal{path, DWordToHex(offset) + " is not the offset of a block 1 to 255 of the dump"};
  const std::uint32_t unit = offset - offset % UnitSize;
  // With 1 KiB blocks, 256 to a unit, offset 0004A400 lies in the unit at 00040000, and A400 / 400
  // gives entry 41 of its header.
  const std::uint16_t named = BlockNumberAt(image_.Block(unit), 0, offset % UnitSize / BlockSize);
  if (named != parsed.number)
    return tRefusal{path, "the header names " + WordToHex(named) + " at " + DWordToHex(offset) +
                              ", not " + WordToHex(parsed.number)};
  const std::uint32_t filler = filled_by_[offset / BlockSize];
  if (filler == None) return std::nullopt;
  // The other file's name can be built from this number, as both files go where the header names
  // it; the folder alone decides which form the name has.
  const std::string other =
      filler == TreeFolder ? folders_[TreeFolder].prefix + BlockFileName(parsed.number).str()
                           : folders_[filler].prefix + PlacedBlockFileName(parsed.number, offset).str();
  return tRefusal{path, other + " also fills " + DWordToHex(offset)};
}

// Notes the entries of folder `folder` that no program writes, then puts
// the notes from `first_note` on, the folder's, in name order.
void tTreeRebuild::LeaveOutOthers(std::uint32_t folder, std::size_t first_note) {
  for (const std::string& name : folders_[folder].listing->others)
    LeaveOut(folders_[folder].prefix + name, "not a split file");
  std::sort(outcome_.left_out.begin() + static_cast<std::ptrdiff_t>(first_note),
            outcome_.left_out.end(),
            [](const tLeftOutFile& a, const tLeftOutFile& b) { return a.path < b.path; });
}

std::optional<tRefusal> tTreeRebuild::LengthRefusal(const tRebuildFile& file,
                                                    std::size_t length) const {
  if (length == file.length) return std::nullopt;
  return tRefusal{PathOf(file), WrongLengthText(length, file.length, file.offset)};
}

std::optional<tRefusal> tTreeRebuild::Take(const tRebuildFile& file,
                                           std::span<const std::uint8_t> bytes,
                                           std::vector<tChangedBlock>& changed) const {
  if (std::optional<tRefusal> refusal = LengthRefusal(file, bytes.size())) return refusal;
  // Equal bytes are neither written nor noted, so a tree that matches the dump gives an empty list
  // of changes. The list is the caller's own, which keeps outcome_ out of Take; Taken adds it
  // afterwards.
  if (std::memcmp(image_.Block(file.offset).data(), bytes.data(), bytes.size()) == 0)
    return std::nullopt;
  image_.Put(file.offset, bytes);
  changed.push_back({file.offset, TreeFileName(file.parsed)});
  return std::nullopt;
}

void tTreeRebuild::Taken(const std::vector<tChangedBlock>& changed) {
  outcome_.changed.insert(outcome_.changed.end(), changed.begin(), changed.end());
}

// Moves the result out, so it is called once, after the last Taken. The sort is needed because
// files are taken in name order, headers before blocks.
tRebuildOutcome tTreeRebuild::Outcome() {
  std::sort(outcome_.changed.begin(), outcome_.changed.end(),
            [](const tChangedBlock& a, const tChangedBlock& b) { return a.offset < b.offset; });
  return std::move(outcome_);
}

std::string WrongLengthText(std::size_t length, std::size_t wanted, std::uint32_t offset) {
  // For 1024 bytes wanted, 900 is told as "900" but 1025 as "more than 1024", so a reader may stop
  // one byte past the end and still get the right words.
  const std::string held = length > wanted ? "more than " + std::to_string(wanted) : std::to_string(length);
  return "wrong length: " + held + " bytes where the dump holds " + std::to_string(wanted) + " at " +
         DWordToHex(offset);
}

std::string ChangeReport(const std::vector<tChangedBlock>& changed, std::string_view dump_name,
                         char separator) {
  std::string text;
  for (const tChangedBlock& block : changed) {
    text += block.name.view();
    text += " at " + DWordToHex(block.offset) + "\n";
  }
  text += std::to_string(changed.size());
  text += changed.size() == 1 ? " block differs from " : " blocks differ from ";
  text += PrintedName(dump_name, separator);
  text += "\n";
  return text;
}

std::string LeftOutText(const tLeftOutFile& file) { return "left out: " + file.reason; }

std::string LeftOutNotes(std::string_view program, const std::vector<tLeftOutFile>& left_out,
                         char separator) {
  std::string text;
  for (const tLeftOutFile& file : left_out)
    text += ProgramLineWith(program, file.path, LeftOutText(file), separator);
  return text;
}
