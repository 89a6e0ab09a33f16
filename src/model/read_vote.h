#pragma once

// Several reads of one flash voted into one image. For each 1 KiB block,
// headers included: the bytes a strict majority of the reads hold, and
// where a read was outvoted or no value had a majority, so that a reader
// knows which read to trust and where to read again.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/byte_ranges.h"
#include "model/dump_format.h"

enum class tFindingKind : std::uint8_t {
  Outvoted,    // the read differs from the majority at the ranges
  NoMajority,  // no value has a strict majority at the ranges
  Filled,      // the ranges, which have no majority, were taken from the read
};

// One thing the vote found in a block whose reads are not all the same.
struct tVoteFinding {
  std::uint32_t block_offset = 0;
  tFindingKind kind = tFindingKind::Outvoted;
  std::uint32_t read = 0;  // from 0, in the order given; for Outvoted and Filled
  // Its byte ranges, within the block: that many of tVoteOutcome::ranges.
  std::uint32_t first_range = 0;
  std::uint32_t range_count = 0;
};

struct tVoteOutcome {
  std::uint32_t blocks = 0;            // of the image, a cut last one included
  std::uint32_t agree = 0;             // every read holds the same bytes
  std::uint32_t by_majority = 0;       // not so, but every byte has a majority
  std::uint32_t without_majority = 0;  // a byte has none
  // In image order; within a block, each outvoted read in read order, then
  // the bytes without a majority, then, with a preferred read, the same
  // bytes as filled from it.
  std::vector<tVoteFinding> findings;
  std::vector<tByteRange> ranges;  // the findings', each one's together

  std::span<const tByteRange> RangesOf(const tVoteFinding& finding) const {
    return std::span(ranges).subspan(finding.first_range, finding.range_count);
  }
};

// The vote over an image a piece at a time, so that no read need be held
// whole: the pieces come in image order, each the same stretch of every
// read, and the outcome grows with each.
class tReadVote {
 public:
  // A byte without a majority is taken from read *prefer (from 0) where
  // `prefer` names one, else left as the first read holds it.
  explicit tReadVote(std::optional<std::uint32_t> prefer) : prefer_(prefer) {}

  // Votes `pieces`, the bytes of two or more reads from `offset` of the
  // image on (a multiple of BlockSize), all of one length, into `merged`,
  // which holds pieces[0]'s bytes when called and may be their storage:
  // only the bytes the vote changes are written. Allocates nothing per
  // block but the findings' room as it grows.
  void Vote(std::span<const tImage> pieces, std::span<std::uint8_t> merged, std::uint32_t offset);

  const tVoteOutcome& outcome() const { return outcome_; }

 private:
  void VoteBlock(std::span<const tImage> pieces, std::uint32_t at, std::uint32_t bytes,
                 std::span<std::uint8_t> merged, std::uint32_t block_offset);

  const std::optional<std::uint32_t> prefer_;
  tVoteOutcome outcome_;
};
