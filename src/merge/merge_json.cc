/*
 * Turns the outcome of a vote into one JSON document: a head with the run's inputs and totals,
 * then a list named "differing" with one entry per differing block. The findings are grouped by
 * block first, and the ordered JSON type keeps keys in the order they are inserted here.
 */
#include "merge/merge_json.h"

#include <nlohmann/json.hpp>

#include "cli/json_text.h"

using json = nlohmann::ordered_json;

namespace {

json RangesEntry(std::span<const tByteRange> ranges) {
  json entry = json::array();
  // A range becomes an array of its two inclusive ends: bytes 16 to 31 give [16,31].
  for (const tByteRange& range : ranges) entry.push_back({range.first, range.last});
  return entry;
}

// One object per block whose reads differ, from its findings, which come
// together in the outcome.
json DifferingEntries(const tVoteOutcome& outcome) {
  json blocks = json::array();
  for (const tVoteFinding& finding : outcome.findings) {
    // Only the last object is compared, so a block's findings must be adjacent; one that came
    // later would open a second object for the same offset.
    if (blocks.empty() || blocks.back()["offset"] != finding.block_offset)
      blocks.push_back({{"offset", finding.block_offset},
                        {"outvoted", json::array()},
                        {"no_majority", json::array()},
                        {"filled_from", nullptr}});
    json& block = blocks.back();
    switch (finding.kind) {
      case tFindingKind::Outvoted:
        block["outvoted"].push_back(
            {{"read", finding.read + 1}, {"bytes", RangesEntry(outcome.RangesOf(finding))}});
        break;
      case tFindingKind::NoMajority:
        // Assigned, not appended: a second such finding for the block would replace these ranges.
        block["no_majority"] = RangesEntry(outcome.RangesOf(finding));
        break;
      // Findings count reads from 0, the document from 1.
      case tFindingKind::Filled: block["filled_from"] = finding.read + 1; break;
    }
  }
  return blocks;
}

}  // namespace

std::string MergeJson(const tVoteOutcome& outcome, const tMergeGiven& given) {
  const json head = {
      {"format", MergeJsonFormat},
      {"reads", given.reads},
      {"output", given.output},
      {"prefer", given.prefer ? json(*given.prefer) : json(nullptr)},
      {"length", given.length},
      {"blocks", outcome.blocks},
      {"agree", outcome.agree},
      {"by_majority", outcome.by_majority},
      {"without_majority", outcome.without_majority},
  };
  tJsonListDocument document;
  std::string text = document.Start(head, "differing");
  for (const json& block : DifferingEntries(outcome)) text += document.Entry(block);
  return text + document.End();
}
