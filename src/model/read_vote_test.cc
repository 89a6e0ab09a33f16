#include "model/read_vote.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Two whole blocks and 100 bytes of a third, every byte its own value.
constexpr std::size_t Length = 2 * 1024 + 100;

std::vector<std::uint8_t> Clean() {
  std::vector<std::uint8_t> image(Length);
  for (std::size_t at = 0; at < Length; ++at) image[at] = static_cast<std::uint8_t>(at * 7 + 1);
  return image;
}

struct tChange {
  std::size_t read;  // from 0
  std::size_t at;
  std::uint8_t value;
};

// "00000400 read 2 outvoted 0005-0006" and the like, one per finding, in
// the outcome's order.
std::vector<std::string> FindingTexts(const tVoteOutcome& outcome) {
  std::vector<std::string> texts;
  for (const tVoteFinding& finding : outcome.findings) {
    char head[64];
    const char* kind = finding.kind == tFindingKind::Outvoted     ? "outvoted"
                       : finding.kind == tFindingKind::NoMajority ? "no majority"
                                                                  : "filled";
    if (finding.kind == tFindingKind::NoMajority)
      std::snprintf(head, sizeof head, "%08X %s", finding.block_offset, kind);
    else
      std::snprintf(head, sizeof head, "%08X read %u %s", finding.block_offset, finding.read + 1,
                    kind);
    std::string text = head;
    for (const tByteRange& range : outcome.RangesOf(finding)) {
      char pair[24];
      std::snprintf(pair, sizeof pair, " %04X-%04X", range.first, range.last);
      text += pair;
    }
    texts.push_back(text);
  }
  return texts;
}

// The vote of `reads` into the first read's own storage, as the program
// gives it, so that a first read outvoted shows: in one piece, or in pieces
// of `piece` bytes (a multiple of 1 KiB), the last one shorter.
tVoteOutcome VoteInPieces(std::vector<std::vector<std::uint8_t>>& reads,
                          std::optional<std::uint32_t> prefer, std::size_t piece) {
  tReadVote vote(prefer);
  for (std::size_t offset = 0; offset < Length; offset += piece) {
    const std::size_t bytes = std::min(piece, Length - offset);
    std::vector<tImage> pieces;
    for (const std::vector<std::uint8_t>& read : reads) pieces.push_back(tImage(read).subspan(offset, bytes));
    vote.Vote(pieces, std::span(reads[0]).subspan(offset, bytes), static_cast<std::uint32_t>(offset));
  }
  return vote.outcome();
}

// Majorities are strict, over any count of reads, and the outcome is the
// same whether the image comes in one piece or in pieces.
TEST(ReadVote, TakesEachByteFromAStrictMajorityOrFromThePreferredRead) {
  struct tCase {
    const char* what;
    std::size_t reads;
    std::vector<tChange> changes;
    std::optional<std::uint32_t> prefer;  // from 0
    std::vector<std::string> findings;
    std::uint32_t by_majority, without_majority;
    std::vector<tChange> merged_changes;  // the merged image against the clean one
  } const cases[] = {
      {"three against two, the first read outvoted", 5,
       {{0, 0x405, 0}, {0, 0x406, 0}, {3, 0x405, 0}},
       std::nullopt,
       {"00000400 read 1 outvoted 0005-0006", "00000400 read 4 outvoted 0005-0005"},
       1, 0, {}},
      {"two against two is no majority", 4,
       {{0, 0x10, 0xAA}, {1, 0x10, 0xAA}},
       std::nullopt,
       {"00000000 no majority 0010-0010"},
       0, 1, {{0, 0x10, 0xAA}}},
      {"two against two, the fourth read preferred", 4,
       {{0, 0x10, 0xAA}, {1, 0x10, 0xAA}, {0, 0x11, 0xBB}, {3, 0x12, 0xCC}},
       3,
       {"00000000 read 1 outvoted 0011-0011", "00000000 read 4 outvoted 0012-0012",
        "00000000 no majority 0010-0010", "00000000 read 4 filled 0010-0010"},
       0, 1, {}},
      {"two, two and one of five is no majority", 5,
       {{0, 0x20, 1}, {1, 0x20, 1}, {2, 0x20, 2}, {3, 0x20, 2}},
       std::nullopt,
       {"00000000 no majority 0020-0020"},
       0, 1, {{0, 0x20, 1}}},
      {"no read holds the block, yet every byte has a majority, the cut block too", 3,
       {{0, 0x800, 9}, {1, 0x863, 9}, {2, 0x830, 9}, {2, 0x831, 9}},
       std::nullopt,
       {"00000800 read 1 outvoted 0000-0000", "00000800 read 2 outvoted 0063-0063",
        "00000800 read 3 outvoted 0030-0031"},
       1, 0, {}},
  };
  for (const tCase& c : cases) {
    for (const std::size_t piece : {Length, std::size_t{1024}}) {
      SCOPED_TRACE(testing::Message() << c.what << ", pieces of " << piece);
      std::vector<std::vector<std::uint8_t>> reads(c.reads, Clean());
      for (const tChange& change : c.changes) reads[change.read][change.at] = change.value;
      const tVoteOutcome outcome = VoteInPieces(reads, c.prefer, piece);
      EXPECT_EQ(FindingTexts(outcome), c.findings);
      EXPECT_EQ(outcome.blocks, 3u);
      EXPECT_EQ(outcome.agree, 3 - c.by_majority - c.without_majority);
      EXPECT_EQ(outcome.by_majority, c.by_majority);
      EXPECT_EQ(outcome.without_majority, c.without_majority);
      std::vector<std::uint8_t> merged = Clean();
      for (const tChange& change : c.merged_changes) merged[change.at] = change.value;
      EXPECT_TRUE(reads[0] == merged);
    }
  }
}

}  // namespace
