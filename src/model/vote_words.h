#pragma once

// What quarnix3-merge tells of a vote, in the words the explorer page
// shows too: a line for each finding, in image order, then a summary; and
// why it will not vote or write. Lines end in "\n"; the programs give them
// the platform's line end.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/program_line.h"
#include "model/read_vote.h"

// "0004A400: read 2 outvoted at bytes 0010-0013", "0004A800: no majority
// at bytes 0100-0101" or "0004A800: bytes 0100-0101 taken from read 2",
// and "\n".
std::string FindingLine(const tVoteOutcome& outcome, const tVoteFinding& finding);

// "3 reads, 2048 blocks: 2045 agree, 2 by majority, 1 without a majority"
// and "\n".
std::string VoteSummary(const tVoteOutcome& outcome, std::size_t read_count);

// Each finding's line, then the summary.
std::string MergeReport(const tVoteOutcome& outcome, std::size_t read_count);

// The refusal of read `k` (from 0) that is the same file as an earlier
// one, the first such; `same(j, k)` tells whether reads j and k are one
// file. None where every read is a file of its own.
std::optional<tRefusal> SameFileRefusal(std::span<const std::string> names,
                                        const std::function<bool(std::size_t, std::size_t)>& same);

// The refusal of reads that differ in length: "the reads differ in length:
// a.raw 1024 bytes, b.raw 2048 bytes", naming no file; none where they are
// all of one length.
std::optional<tRefusal> UnequalLengthRefusal(std::span<const std::string> names,
                                             std::span<const std::uint32_t> lengths);

// The refusal of the first read in the BEBE form, which no program reads,
// by its first bytes; none where no read is.
std::optional<tRefusal> BebeReadRefusal(std::span<const std::string> names,
                                        std::span<const tImage> starts);

// The merge's words for a vote of fewer than two reads, and for a read
// preferred, as given, that is none of them.
inline constexpr std::string_view TooFewReadsText = "at least two READs are needed";
std::string NoSuchReadText(std::string_view prefer_given);

// Why `output` is not written after a vote that left bytes without a
// majority and named no read to take them from.
tRefusal UnresolvedRefusal(const std::string& output, const tVoteOutcome& outcome);
