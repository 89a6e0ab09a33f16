#pragma once

// Searching a dump for a pattern (model/search_pattern.h): the offsets
// where it lies, in the whole dump or in the blocks the split keeps. A
// search runs a stretch of the dump at a time, so that the page stays
// alive whatever the dump holds; it lists the first matches and counts and
// marks every one.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/dump_format.h"
#include "model/dump_map.h"
#include "model/search_pattern.h"

enum class tSearchScope : std::uint8_t {
  WholeDump,
  // Only matches whose every byte lies in blocks the split keeps: a kept
  // block holds the bytes its number's file holds now, while a superseded
  // or free block holds an old copy or nothing, and a header holds the
  // unit's table. A match that runs from a kept block into the next kept
  // block counts; one that runs into any other block does not.
  KeptOnly,
};

// The matches listed at most; beyond them a search counts and marks them.
inline constexpr std::uint32_t ListedMatches = 10000;

// One search of one dump for one pattern: every offset where the pattern
// matches, overlapping matches included, in image order.
//   tByteSearch search(image, map, pattern, scope);
//   while (search.Continue(4 << 20)) { /* let the page draw */ }
// The image and its map stay unchanged while the search lives.
class tByteSearch {
 public:
  tByteSearch(tImage image, const tDumpMap& map, tSearchPattern pattern, tSearchScope scope);

  // Searches the next `bytes` offsets (1 at least) of the dump for a match
  // starting there; false once the whole dump is searched.
  bool Continue(std::uint32_t bytes);
  bool done() const { return next_ == starts_; }
  // The image bytes searched so far, up to the image's length when done.
  std::uint32_t searched() const { return done() ? image_length() : next_; }
  std::uint32_t image_length() const { return ImageLength(image_); }

  // The matches found so far, and the first ListedMatches of their offsets.
  std::uint32_t total() const { return total_; }
  std::span<const std::uint32_t> listed() const { return listed_; }
  // By block position: 1 where a match found so far starts in the block.
  std::span<const std::uint8_t> marks() const { return marks_; }
  std::uint32_t marked_blocks() const { return marked_blocks_; }
  const tSearchPattern& pattern() const { return pattern_; }
  tSearchScope scope() const { return scope_; }

 private:
  void SearchKept(std::uint32_t from, std::uint32_t stop, std::uint32_t reach);
  void SearchStretch(std::uint32_t from, std::uint32_t to);
  bool MatchesAt(const std::uint8_t* start) const;
  void Record(std::uint32_t offset);

  const tImage image_;
  const std::span<const tBlockState> states_;
  const tSearchPattern pattern_;
  const tSearchScope scope_;
  const bool has_any_;
  const std::uint32_t anchor_;  // the index in the pattern memchr looks for
  // The offsets a match may start at, 0 to starts_ - 1, and the next one
  // to search from.
  const std::uint32_t starts_;
  std::uint32_t next_ = 0;
  std::uint32_t total_ = 0;
  std::vector<std::uint32_t> listed_;
  std::vector<std::uint8_t> marks_;
  std::uint32_t marked_blocks_ = 0;
};

// A search run to its end.
tByteSearch SearchWhole(tImage image, const tDumpMap& map, tSearchPattern pattern, tSearchScope scope);

// Where a match starts, for the page's list.
struct tSearchHit {
  std::uint32_t offset = 0;
  std::uint32_t position = 0;  // the block it starts in
  std::uint32_t byte = 0;      // within that block
  tBlockState state = tBlockState::Absent;
  std::uint16_t number = 0;  // the block's, as the map gives it
};
tSearchHit HitAt(const tDumpMap& map, std::uint32_t offset);

// A row of the results: "00040C05: 01A7 (kept), byte 0005", the block
// named as the programs name its bytes.
std::string HitText(const tDumpMap& map, std::uint32_t offset);

// What the search has found: "No match of DE AD in the kept blocks.", "1
// match of DE AD in 1 block.", "123456 matches of 00 in 2048 blocks; the
// first 10000 are listed.", and while it runs "12 matches of DE AD in 5
// blocks so far (40 % searched)."
std::string SearchSummary(const tByteSearch& search);
