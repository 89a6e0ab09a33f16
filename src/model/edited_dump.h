#pragma once

// The dump the explorer page saves: the rebuild (model/tree_rebuild.h)
// given the tree opened beside the dump, if one is, and the page's edits
// as the files they stand for, so that what the page saves is what
// quarnix3-rebuild writes from those files, with its report, its notes and
// its refusals (doc/design.md, "The way back in the page"):
//   - an edited header is the tree's file of that header ("_OOOOOOOO"),
//     made or replaced: a --blocks folder's header files are left out;
//   - an edited block that one of the tree's files fills, under the
//     headers as rebuilt, is that file, replaced: a --blocks file there
//     would be refused as a second file for the block;
//   - any other edited block is "NNNN@OOOOOOOO" in a --blocks folder of
//     its own, NNNN what the header as rebuilt names at OOOOOOOO (FFFF for
//     a free block), holding as many bytes as the dump holds there.
// An edited file holds what it would hold without the edits (the tree's
// file, a file dropped on the block, or the dump's bytes), with each byte
// typed over in its place.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/byte_ranges.h"
#include "model/dump_format.h"
#include "model/program_line.h"
#include "model/split_names.h"
#include "model/tree_listing.h"
#include "model/tree_rebuild.h"

// The page's edits of a dump, as they stand after its undo and redo: the
// bytes typed over, and files dropped on blocks, each block's in the
// order made.
class tDumpEdits {
 public:
  // What one block's edits are.
  struct tBlockEdits {
    std::optional<std::vector<std::uint8_t>> file;  // dropped on it, whatever its length
    std::map<std::uint32_t, std::uint8_t> bytes;    // typed over, by offset within the block
  };

  // Byte `value` at `offset` of the dump.
  void SetByte(std::uint32_t offset, std::uint8_t value);
  // The block at `block_offset` holds `bytes` whole, a file dropped on it;
  // bytes typed over it before are gone, those typed after change it.
  void TakeFile(std::uint32_t block_offset, std::span<const std::uint8_t> bytes);

  const std::map<std::uint32_t, tBlockEdits>& blocks() const { return blocks_; }
  const tBlockEdits* EditsOf(std::uint32_t block_offset) const;
  // The bytes of the block at `block_offset` edited: its file, or `base`,
  // with each byte typed over within its length.
  std::vector<std::uint8_t> Applied(std::uint32_t block_offset, std::span<const std::uint8_t> base) const;
  // Where the block at `block_offset` edited differs from `base`, its
  // bytes in the dump, as the diff's ranges.
  std::vector<tByteRange> ChangedRanges(std::uint32_t block_offset, std::span<const std::uint8_t> base) const;

 private:
  std::map<std::uint32_t, tBlockEdits> blocks_;
};

// The edits put in place in `image`, the dump they are of, for as long as
// this lives: each edited block's bytes as edited, its bytes as they were
// kept aside and put back at the end. What reads the image meanwhile (a
// map, a search) reads the dump as edited, and the dump is held once.
class tEditsInPlace {
 public:
  tEditsInPlace(std::span<std::uint8_t> image, const tDumpEdits& edits);
  ~tEditsInPlace();
  tEditsInPlace(const tEditsInPlace&) = delete;
  tEditsInPlace& operator=(const tEditsInPlace&) = delete;

 private:
  std::span<std::uint8_t> image_;
  std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> originals_;  // by block offset
};

// The name the page offers for a dump it saves from `name`, a dump's or a
// read's: "d.raw" saved as "d-rebuilt.raw" (`tag` "rebuilt"), the tag
// before the last extension; never `name` itself, so that a save beside
// the dump does not take its place.
std::string SavedDumpName(std::string_view name, std::string_view tag);

// A file of the saved dump under the name the split of it gives: a header
// "_OOOOOOOO", a block the split keeps "NNNN", any other "NNNN@OOOOOOOO",
// the name quarnix3-map gives a superseded or a free block.
struct tOfferedFile {
  tSplitName name;
  std::uint32_t offset = 0;
  std::span<const std::uint8_t> bytes;
};

class tEditedSave {
 public:
  // `tree`, with `tree_prefix` before its entries' names, is the tree
  // opened beside the dump, or null: then the edited headers make a tree
  // of their own, under `tree_prefix` too. The edited blocks' folder is
  // `edits_prefix`. What is given must outlive the save.
  tEditedSave(tImage dump, const tTreeListing* tree, std::string tree_prefix, std::string edits_prefix,
              const tDumpEdits& edits);

  // The rebuild's refusal of the tree's listing (entries of one name in
  // other letters), or none.
  std::optional<tRefusal> ListingRefusal() const;

  // The header files, then, once they are taken, the block files; or why a
  // block file cannot go to its place.
  const std::vector<tRebuildFile>& DecideHeaders() { return rebuild_.DecideHeaders(); }
  std::optional<tRefusal> DecideBlocks();
  const std::vector<tRebuildFile>& files() const { return rebuild_.files(); }

  // Whether the bytes of `file` are a tree's file's, which the page reads;
  // the others the save makes of the dump's bytes and the edits.
  bool FromTree(const tRebuildFile& file) const;
  // Why `file` cannot be taken, the tree's file being `tree_length` bytes
  // long, or none: a refusal that can be told before any file is read.
  std::optional<tRefusal> LengthRefusal(const tRebuildFile& file, std::size_t tree_length) const;
  // Takes `file`, whose tree file holds `tree_bytes` where FromTree says
  // so (anything otherwise), with the edits of its block.
  std::optional<tRefusal> Take(const tRebuildFile& file, std::span<const std::uint8_t> tree_bytes);

  // Once every file is taken: the blocks changed and the files left out.
  tRebuildOutcome Outcome();
  // The blocks of the saved dump that differ from the dump, by offset.
  const std::map<std::uint32_t, std::vector<std::uint8_t>>& changes() const { return image_.changes(); }
  // Each of them under the split's name for it, in offset order.
  std::vector<tOfferedFile> OfferedFiles() const;

 private:
  void AddEditedHeaders();
  void AddEditedBlocks();

  tImageWithChanges image_;
  const tTreeListing* const tree_;
  const tDumpEdits& edits_;
  tTreeListing tree_listing_;   // the tree's, with the edited headers it lacks
  tTreeListing edits_listing_;  // the edited blocks no tree file fills
  tTreeRebuild rebuild_;
  std::vector<tChangedBlock> changed_;  // by the files taken
};
