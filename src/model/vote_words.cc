/*
 * Puts the results of a vote, and the reasons for refusing one, into words. MergeReport joins the
 * finding lines, in the order the outcome holds them, with the summary; the refusal functions each
 * check one condition and return none where it does not hold.
 */
#include "model/vote_words.h"

#include "text/hex_text.h"

std::string FindingLine(const tVoteOutcome& outcome, const tVoteFinding& finding) {
  const std::string ranges = ByteRangesText(outcome.RangesOf(finding));
  // Reads are counted from 0 in the code and from 1 in the text, so read 1 here prints as "read
  // 2".
  const std::string read = std::to_string(finding.read + 1);
  std::string line = DWordToHex(finding.block_offset) + ": ";
  switch (finding.kind) {
    case tFindingKind::Outvoted: line += "read " + read + " outvoted at bytes " + ranges; break;
    case tFindingKind::NoMajority: line += "no majority at bytes " + ranges; break;
    case tFindingKind::Filled: line += "bytes " + ranges + " taken from read " + read; break;
  }
  return line + "\n";
}

std::string VoteSummary(const tVoteOutcome& outcome, std::size_t read_count) {
  return std::to_string(read_count) + " reads, " + std::to_string(outcome.blocks) +
         (outcome.blocks == 1 ? " block: " : " blocks: ") + std::to_string(outcome.agree) +
         " agree, " + std::to_string(outcome.by_majority) + " by majority, " +
         std::to_string(outcome.without_majority) + " without a majority\n";
}

std::string MergeReport(const tVoteOutcome& outcome, std::size_t read_count) {
  std::string text;
  for (const tVoteFinding& finding : outcome.findings) text += FindingLine(outcome, finding);
  return text + VoteSummary(outcome, read_count);
}

std::optional<tRefusal> SameFileRefusal(std::span<const std::string> names,
                                        const std::function<bool(std::size_t, std::size_t)>& same) {
  // The outer loop runs over the later read, so the first read with an earlier twin is the one
  // refused. For files a, b, a that is the third, "the same file as read 1 (a)".
  for (std::size_t k = 1; k < names.size(); ++k)
    for (std::size_t j = 0; j < k; ++j)
      if (same(j, k))
        return tRefusal{names[k], "the same file as read " + std::to_string(j + 1) + " (" + names[j] + ")"};
  return std::nullopt;
}

std::optional<tRefusal> UnequalLengthRefusal(std::span<const std::string> names,
                                             std::span<const std::uint32_t> lengths) {
  bool equal = true;
  // With no lengths the loop never runs, so lengths[0] is not touched and the result is none.
  for (const std::uint32_t length : lengths) equal = equal && length == lengths[0];
  if (equal) return std::nullopt;
  std::string text = "the reads differ in length: ";
  for (std::size_t k = 0; k < names.size(); ++k)
    text += (k == 0 ? "" : ", ") + names[k] + " " + std::to_string(lengths[k]) + " bytes";
  return tRefusal{"", text};
}

std::optional<tRefusal> BebeReadRefusal(std::span<const std::string> names,
                                        std::span<const tImage> starts) {
  // `starts` runs parallel to `names` and needs an entry for each of them.
  for (std::size_t k = 0; k < names.size(); ++k)
    if (IsBebeForm(starts[k])) return tRefusal{names[k], std::string(BebeRefusal)};
  return std::nullopt;
}

std::string NoSuchReadText(std::string_view prefer_given) {
  std::string text = "--prefer ";
  return text.append(prefer_given).append(": there is no read of that number");
}

tRefusal UnresolvedRefusal(const std::string& output, const tVoteOutcome& outcome) {
  // Counts blocks, not findings or bytes: one block gives "in 1 block", two give "in 2 blocks".
  const std::uint32_t blocks = outcome.without_majority;
  return {output, "not written: bytes without a majority in " + std::to_string(blocks) +
                      (blocks == 1 ? " block" : " blocks") + "; --prefer N fills them from read N"};
}
