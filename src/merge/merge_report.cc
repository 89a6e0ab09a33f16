/*
 * Turns the outcome of a vote into text, one line per finding in the order the outcome holds them
 * and a summary last. The wording follows the finding's kind, and the byte ranges come from the
 * outcome, not from the finding itself.
 */
#include "merge/merge_report.h"

#include "text/hex_text.h"

namespace {

std::string FindingLine(const tVoteOutcome& outcome, const tVoteFinding& finding) {
  const std::string ranges = ByteRangesText(outcome.RangesOf(finding));
  // Findings count reads from 0 and the text from 1, so a stored 1 prints as "read 2".
  const std::string read = std::to_string(finding.read + 1);
  std::string line = DWordToHex(finding.block_offset) + ": ";
  switch (finding.kind) {
    case tFindingKind::Outvoted: line += "read " + read + " outvoted at bytes " + ranges; break;
    case tFindingKind::NoMajority: line += "no majority at bytes " + ranges; break;
    case tFindingKind::Filled: line += "bytes " + ranges + " taken from read " + read; break;
  }
  return line + "\n";
}

}  // namespace

std::string MergeReport(const tVoteOutcome& outcome, std::size_t read_count) {
  std::string text;
  for (const tVoteFinding& finding : outcome.findings) text += FindingLine(outcome, finding);
  // Without findings this line is the whole report.
  text += std::to_string(read_count) + " reads, " + std::to_string(outcome.blocks) +
          (outcome.blocks == 1 ? " block: " : " blocks: ") + std::to_string(outcome.agree) +
          " agree, " + std::to_string(outcome.by_majority) + " by majority, " +
          std::to_string(outcome.without_majority) + " without a majority\n";
  return text;
}
