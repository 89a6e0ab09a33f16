#include "model/read_vote.h"

#include <array>
#include <cstring>

namespace {

// Adds the findings of a block to the outcome, one at a time, each with
// the runs of offsets it is given.
class tFindingWriter {
 public:
  explicit tFindingWriter(tVoteOutcome& outcome) : outcome_(outcome) {}

  void Begin(std::uint32_t block_offset, tFindingKind kind, std::uint32_t read) {
    finding_ = {block_offset, kind, read, static_cast<std::uint32_t>(outcome_.ranges.size()), 0};
  }
  // Offsets come in ascending order; one that follows on joins the run.
  void Add(std::uint32_t at) {
    if (finding_.range_count != 0 && outcome_.ranges.back().last + 1 == at) {
      outcome_.ranges.back().last = at;
      return;
    }
    outcome_.ranges.push_back({at, at});
    ++finding_.range_count;
  }
  // Keeps the finding where it has a range; returns it.
  const tVoteFinding& End() {
    if (finding_.range_count != 0) outcome_.findings.push_back(finding_);
    return finding_;
  }

 private:
  tVoteOutcome& outcome_;
  tVoteFinding finding_;
};

bool Unanimous(std::span<const tImage> reads, std::uint32_t offset, std::uint32_t bytes) {
  for (std::size_t k = 1; k < reads.size(); ++k)
    if (std::memcmp(reads[0].data() + offset, reads[k].data() + offset, bytes) != 0) return false;
  return true;
}

// The value a strict majority of the reads hold at `at`, if one does: the
// one candidate a pass of pairing off different values leaves, counted.
std::optional<std::uint8_t> MajorityAt(std::span<const tImage> reads, std::uint32_t at) {
  std::uint8_t candidate = 0;
  std::size_t lead = 0;
  for (const tImage& read : reads) {
    if (lead == 0) {
      candidate = read[at];
      lead = 1;
    } else if (read[at] == candidate) {
      ++lead;
    } else {
      --lead;
    }
  }
  std::size_t holders = 0;
  for (const tImage& read : reads) holders += read[at] == candidate;
  if (2 * holders > reads.size()) return candidate;
  return std::nullopt;
}

}  // namespace

// The vote of one block whose reads differ, at `at` of the pieces. Byte
// by byte: a block that a strict majority holds whole gives each of its
// bytes that majority, so the bytewise vote takes such a block whole
// without a pass of its own.
void tReadVote::VoteBlock(std::span<const tImage> pieces, std::uint32_t at, std::uint32_t bytes,
                          std::span<std::uint8_t> merged, std::uint32_t block_offset) {
  std::array<std::uint8_t, BlockSize> chosen;
  std::array<bool, BlockSize> decided;
  bool all_decided = true;
  for (std::uint32_t i = 0; i < bytes; ++i) {
    const std::optional<std::uint8_t> majority = MajorityAt(pieces, at + i);
    decided[i] = majority.has_value();
    chosen[i] = majority ? *majority : pieces[prefer_.value_or(0)][at + i];
    all_decided = all_decided && decided[i];
  }
  tFindingWriter writer(outcome_);
  for (std::uint32_t k = 0; k < pieces.size(); ++k) {
    writer.Begin(block_offset, tFindingKind::Outvoted, k);
    for (std::uint32_t i = 0; i < bytes; ++i)
      if (decided[i] && pieces[k][at + i] != chosen[i]) writer.Add(i);
    writer.End();
  }
  if (!all_decided) {
    writer.Begin(block_offset, tFindingKind::NoMajority, 0);
    for (std::uint32_t i = 0; i < bytes; ++i)
      if (!decided[i]) writer.Add(i);
    tVoteFinding filled = writer.End();
    if (prefer_) {
      filled.kind = tFindingKind::Filled;
      filled.read = *prefer_;
      outcome_.findings.push_back(filled);
    }
  }
  // Last: `merged` may be the storage of pieces[0], which the vote reads.
  for (std::uint32_t i = 0; i < bytes; ++i)
    if (merged[at + i] != chosen[i]) merged[at + i] = chosen[i];
  ++(all_decided ? outcome_.by_majority : outcome_.without_majority);
}

void tReadVote::Vote(std::span<const tImage> pieces, std::span<std::uint8_t> merged,
                     std::uint32_t offset) {
  const std::uint32_t length = ImageLength(pieces[0]);
  for (std::uint32_t at = 0; at < length; at += BlockSize) {
    const std::uint32_t bytes = BlockBytesInImage(at, length);
    ++outcome_.blocks;
    // Most blocks agree in every read: one comparison a read tells so.
    if (Unanimous(pieces, at, bytes))
      ++outcome_.agree;
    else
      VoteBlock(pieces, at, bytes, merged, offset + at);
  }
}
