#pragma once

// What the fuzz targets hold the model to: references worked out the
// plainest way, byte by byte, from what the model's headers promise, and
// the one way a target reports that a promise is broken.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_inputs.h"
#include "model/byte_ranges.h"
#include "model/dump_map.h"
#include "model/read_vote.h"
#include "model/search_pattern.h"
#include "model/split_comparison.h"

// Writes `what` to standard error and aborts, which libFuzzer keeps as a
// crash with its input.
[[noreturn]] void FuzzFailure(std::string_view what);
inline void Require(bool holds, std::string_view what) {
  if (!holds) FuzzFailure(what);
}

// The vote of `reads`, of one length, worked out byte by byte: the merged
// bytes, and the outcome as the model's header gives it.
struct tReferenceVote {
  tBytes merged;
  tVoteOutcome outcome;
};
tReferenceVote ReferenceVoteOf(const std::vector<tBytes>& reads, std::optional<std::uint32_t> prefer);

// The runs of offsets at which `a` and `b` differ, an offset past the end
// of the shorter differing too.
std::vector<tByteRange> ReferenceRanges(tInput a, tInput b);
// "0010-003F, 0200-0203".
std::string ReferenceRangesText(const std::vector<tByteRange>& ranges);
// `name` with a backslash, a control character and DEL escaped.
std::string ReferencePrintedName(std::string_view name);

// Every difference between two sets of files, in name order; the names
// point into the sets.
std::vector<tDifference> ReferenceDifferences(const tFileSet& a, const tFileSet& b);
std::string ReferenceDifferenceLine(const tDifference& difference);
bool SameDifference(const tDifference& x, const tDifference& y);

// `value` in at least `digits` hex digits, upper case unless not `upper`.
std::string ReferenceHex(std::uint32_t value, int digits, bool upper = true);
// The header entry of four bytes, low byte first, at `at` of `image`.
std::uint32_t ReferenceEntryAt(tInput image, std::size_t at);
// The name the programs give the bytes of a position in `state`:
// "_OOOOOOOO" for a header, "NNNN" for a kept block, "NNNN@OOOOOOOO" for a
// superseded or free one, "" past the end.
std::string ReferenceOwnName(tBlockState state, std::uint16_t number, std::uint32_t offset);

// Whether `text` is UTF-8: each character in its shortest form, none a
// surrogate or past U+10FFFF.
bool ReferenceIsUtf8(std::string_view text);
// Where two copies of a block differ, as a list's line gives it: one or
// two ranges ("000B", "0020-002F, 03FF"), else "45 ranges, 52 bytes";
// "" for none.
std::string ReferenceChangedText(const std::vector<tByteRange>& ranges);
// `bytes` copied as text: "DE AD", 16 bytes a line; and as a C array,
// "{ 0xDE, 0xAD }", on lines of 16 indented by 4 past 16 bytes.
std::string ReferenceHexText(tInput bytes);
std::string ReferenceCArray(tInput bytes);

// Whether `pattern` lies at `at` of `image`, a byte it marks any matching
// every byte.
bool PatternLiesAt(tInput image, std::size_t at, const tSearchPattern& pattern);
// Every offset of `image` where `pattern` lies, in order; with `kept`
// (one byte a block, 1 for a block the split keeps), only those whose
// every byte lies in kept blocks.
std::vector<std::uint32_t> ReferenceMatches(tInput image, const tSearchPattern& pattern, const std::uint8_t* kept);
