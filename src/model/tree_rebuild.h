#pragma once

// The rebuild of a dump's image from the files of its split tree and of
// folders of placed blocks, as quarnix3-rebuild makes it and the explorer
// page saves a dump: where each file goes, what it must hold, the blocks
// it changes, the files left out and the refusals, in the rebuild's words.
// The files' names come first, their bytes as they are read: the program
// reads a few at a time, the page one at a time as a person's browser
// hands them over.
//
// The tree's headers go in first, as they decide where the block files go:
// each header file "_OOOOOOOO" to the header of the unit at OOOOOOOO; then,
// the headers read as they now are, each block file "NNNN" to the
// occurrence of NNNN that the split keeps; then each "NNNN@OOOOOOOO" of a
// placed folder to offset OOOOOOOO, a block 1 to 255 whose header entry
// names NNNN. A file must hold exactly the image's bytes at its place.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/dump_format.h"
#include "model/program_line.h"
#include "model/split_names.h"
#include "model/tree_listing.h"

// The image the rebuild writes into: its blocks as they stand, and how a
// block is put in.
class tRebuildImage {
 public:
  virtual ~tRebuildImage() = default;
  std::uint32_t length() const { return length_; }
  // The bytes of the block at `offset` as they stand, as many as the image
  // holds there.
  virtual std::span<const std::uint8_t> Block(std::uint32_t offset) const = 0;
  // Puts `bytes`, as many as the image holds there, in place of the block
  // at `offset`.
  virtual void Put(std::uint32_t offset, std::span<const std::uint8_t> bytes) = 0;

 protected:
  explicit tRebuildImage(std::uint32_t length) : length_(length) {}

 private:
  const std::uint32_t length_;
};

// An image changed in place, as the programs rebuild a dump they loaded:
// blocks apart may be put at once, on several threads.
class tImageInPlace final : public tRebuildImage {
 public:
  explicit tImageInPlace(std::span<std::uint8_t> image)
      : tRebuildImage(static_cast<std::uint32_t>(image.size())), image_(image) {}
  std::span<const std::uint8_t> Block(std::uint32_t offset) const override;
  void Put(std::uint32_t offset, std::span<const std::uint8_t> bytes) override;

 private:
  const std::span<std::uint8_t> image_;
};

// An image left as it is, with the blocks the rebuild changes held beside
// it, as the explorer page rebuilds the dump it shows: the saved dump is
// the image with each of them in its place.
class tImageWithChanges final : public tRebuildImage {
 public:
  explicit tImageWithChanges(tImage base) : tRebuildImage(ImageLength(base)), base_(base) {}
  std::span<const std::uint8_t> Block(std::uint32_t offset) const override;
  void Put(std::uint32_t offset, std::span<const std::uint8_t> bytes) override;

  tImage base() const { return base_; }
  // By offset: the bytes of each block that differs from the image's.
  const std::map<std::uint32_t, std::vector<std::uint8_t>>& changes() const { return changes_; }

 private:
  const tImage base_;
  std::map<std::uint32_t, std::vector<std::uint8_t>> changes_;
};

// A folder the rebuild takes files from, listed.
struct tRebuildFolder {
  std::string prefix;  // what its entries' paths begin with: "_d.raw/"
  const tTreeListing* listing = nullptr;
};

// A file the rebuild takes, and its place.
struct tRebuildFile {
  std::uint32_t folder = 0;  // 0 for the tree, then the placed folders in order
  const std::string* entry = nullptr;  // its name in its folder's listing
  tTreeName parsed;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;  // of the image there, which the file must hold
};

// A 1 KiB block of the image that a file changed.
struct tChangedBlock {
  std::uint32_t offset = 0;
  tSplitName name;  // of the file that changed it, as the programs name it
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

class tTreeRebuild {
 public:
  tTreeRebuild(tRebuildImage& image, tRebuildFolder tree, std::vector<tRebuildFolder> placed);

  // The tree's header files, in name order, each with its place; the
  // tree's other headers are left out.
  const std::vector<tRebuildFile>& DecideHeaders();
  // Once the headers are taken: the tree's block files, in name order,
  // each with the place the split of the headers as they now are keeps
  // for its number; the tree's other files are left out.
  const std::vector<tRebuildFile>& DecideTreeBlocks();
  // Then each placed folder's files, in name order, after the tree's: or
  // why one of them cannot go to its place (a second file for a block
  // among them), the first in that order.
  std::optional<tRefusal> DecidePlacedBlocks();
  // What was decided last, not yet taken.
  const std::vector<tRebuildFile>& files() const { return files_; }

  std::string PathOf(const tRebuildFile& file) const;
  const std::string& PrefixOf(std::uint32_t folder) const { return folders_[folder].prefix; }
  // Why a file of `length` bytes cannot be `file`, or none.
  std::optional<tRefusal> LengthRefusal(const tRebuildFile& file, std::size_t length) const;
  // Writes `bytes`, what `file` holds, in its place where they differ from
  // the image, noting the block in `changed`; or why they cannot go there,
  // and nothing is written. Touches nothing that another file's touches.
  std::optional<tRefusal> Take(const tRebuildFile& file, std::span<const std::uint8_t> bytes,
                               std::vector<tChangedBlock>& changed) const;
  // Adds the blocks that the files taken changed.
  void Taken(const std::vector<tChangedBlock>& changed);

  // The blocks changed, in offset order, and the files left out.
  tRebuildOutcome Outcome();

 private:
  void Decide(const std::pair<const std::string, tTreeName>& entry, std::uint32_t offset,
              std::uint32_t folder);
  void LeaveOut(std::string path, std::string reason) {
    outcome_.left_out.push_back({std::move(path), std::move(reason)});
  }
  void LeaveOutOthers(std::uint32_t folder, std::size_t first_note);
  std::optional<tRefusal> DecidePlacedBlocksOf(std::uint32_t folder);
  std::optional<tRefusal> PlaceRefusal(const std::string& path, const tTreeName& parsed) const;

  tRebuildImage& image_;
  std::vector<tRebuildFolder> folders_;  // the tree, then the placed folders
  // By block position: the number of the folder whose file goes there.
  std::vector<std::uint32_t> filled_by_;
  std::vector<tRebuildFile> files_;
  tRebuildOutcome outcome_;
};

// "wrong length: N bytes where the dump holds W at OOOOOOOO", "more than
// W bytes" where the file is longer.
std::string WrongLengthText(std::size_t length, std::size_t wanted, std::uint32_t offset);

// "01A7 at 0004A400" for each changed block, in offset order, then "N
// blocks differ from DUMP" ("1 block differs" for one), each line ended by
// "\n"; `separator` is that of the dump's path.
std::string ChangeReport(const std::vector<tChangedBlock>& changed, std::string_view dump_name,
                         char separator);

// What the rebuild says of a file left out: "left out: " and why.
std::string LeftOutText(const tLeftOutFile& file);
// "program: path: left out: reason" and "\n" for each file left out.
std::string LeftOutNotes(std::string_view program, const std::vector<tLeftOutFile>& left_out,
                         char separator);
