// Fuzz target: the vote of 2 to 7 reads of one length (fuzz_inputs.h),
// without a preferred read and with one, held to a vote worked out byte by
// byte: a byte every read holds is the output's; a byte a strict majority
// holds is the output's, and each read that holds another is outvoted
// there; a byte no value has a majority of is the preferred read's (the
// first read's without one) and told as without a majority, and filled
// with a preferred read. The blocks are counted as agreeing, by majority
// or without one, and the findings come in the order the model's header
// gives. The model votes the whole reads at once into the first read's
// own storage, as quarnix3-merge does, and in pieces of the input's size
// into a buffer of its own; both must give the reference's output and
// outcome. Touches no file.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "fuzz_inputs.h"
#include "fuzz_references.h"
#include "model/read_vote.h"

namespace {

// The same finding, with the same ranges, wherever in `ranges` each
// outcome keeps them (a filled finding may share its bytes' ranges).
bool SameFinding(const tVoteOutcome& found, const tVoteFinding& x, const tVoteOutcome& expected,
                 const tVoteFinding& y) {
  return x.block_offset == y.block_offset && x.kind == y.kind && x.read == y.read &&
         x.range_count != 0 && x.first_range + x.range_count <= found.ranges.size() &&
         std::ranges::equal(found.RangesOf(x), expected.RangesOf(y));
}

void CheckOutcome(const tVoteOutcome& found, const tVoteOutcome& expected) {
  Require(found.blocks == expected.blocks && found.agree == expected.agree &&
              found.by_majority == expected.by_majority && found.without_majority == expected.without_majority,
          "the counts of blocks");
  Require(found.agree + found.by_majority + found.without_majority == found.blocks, "the blocks counted");
  Require(found.findings.size() == expected.findings.size(), "the number of findings");
  for (std::size_t k = 0; k < found.findings.size(); ++k)
    Require(SameFinding(found, found.findings[k], expected, expected.findings[k]), "a finding");
}

// The vote of the whole reads at once, into the first read's own storage.
tReferenceVote VoteInPlace(const std::vector<tBytes>& reads, std::optional<std::uint32_t> prefer) {
  tBytes first = reads[0];
  std::vector<tImage> pieces(reads.begin(), reads.end());
  pieces[0] = first;
  tReadVote vote(prefer);
  vote.Vote(pieces, first, 0);
  return {first, vote.outcome()};
}

// The vote a piece of `piece` bytes at a time, into a buffer of its own.
tReferenceVote VoteInPieces(const std::vector<tBytes>& reads, std::optional<std::uint32_t> prefer,
                            std::uint32_t piece) {
  tBytes merged = reads[0];
  const auto length = static_cast<std::uint32_t>(merged.size());
  std::vector<tImage> pieces(reads.size());
  tReadVote vote(prefer);
  for (std::uint32_t offset = 0; offset < length; offset += piece) {
    const std::uint32_t bytes = std::min(piece, length - offset);
    for (std::size_t k = 0; k < reads.size(); ++k) pieces[k] = tImage(reads[k]).subspan(offset, bytes);
    vote.Vote(pieces, std::span(merged).subspan(offset, bytes), offset);
  }
  return {merged, vote.outcome()};
}

void CheckVote(const tReadSet& set, std::optional<std::uint32_t> prefer) {
  const tReferenceVote expected = ReferenceVoteOf(set.reads, prefer);
  const tReferenceVote whole = VoteInPlace(set.reads, prefer);
  Require(whole.merged == expected.merged, "the output of the vote");
  CheckOutcome(whole.outcome, expected.outcome);
  const std::uint32_t piece = set.piece_blocks == 0 ? 0x40000 : set.piece_blocks * 1024;
  const tReferenceVote in_pieces = VoteInPieces(set.reads, prefer, piece);
  Require(in_pieces.merged == expected.merged, "the output of the vote in pieces");
  CheckOutcome(in_pieces.outcome, expected.outcome);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tReadSet set = ReadSetOf({data, size});
  CheckVote(set, std::nullopt);
  CheckVote(set, set.preferred);
  return 0;
}
