#pragma once

// The report as one JSON document: the same facts as the text, block by
// block. The keys are part of the interface (quarnix3-merge(1) lists them);
// the text ends in "\n".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/read_vote.h"

// The document's "format": changes only when the meaning of a key that is
// already there changes; a new key leaves it as it is.
inline constexpr int MergeJsonFormat = 1;

// What the run was given, as the document names it.
struct tMergeGiven {
  const std::vector<std::string>& reads;  // as on the command line, "-" for standard input
  const std::string& output;
  std::optional<std::uint32_t> prefer;  // the read's number, from 1
  std::uint32_t length;                 // of each read
};

std::string MergeJson(const tVoteOutcome& outcome, const tMergeGiven& given);
