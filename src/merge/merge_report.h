#pragma once

// What quarnix3-merge tells on standard output: a line for each finding of
// the vote, in image order, then a summary. Lines end in "\n"; the caller
// gives them the platform's line end.

#include <cstddef>
#include <string>

#include "model/read_vote.h"

// "0004A400: read 2 outvoted at bytes 0010-0013", "0004A800: no majority at
// bytes 0100-0101", "0004A800: bytes 0100-0101 taken from read 2", then
// "3 reads, 2048 blocks: 2045 agree, 2 by majority, 1 without a majority".
std::string MergeReport(const tVoteOutcome& outcome, std::size_t read_count);
