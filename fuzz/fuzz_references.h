#pragma once

// What the fuzz targets hold the model to: references worked out the
// plainest way, byte by byte, from what the model's headers promise, and
// the one way a target reports that a promise is broken.

#include <string>
#include <string_view>
#include <vector>

#include "fuzz_inputs.h"
#include "model/byte_ranges.h"
#include "model/split_comparison.h"

// Writes `what` to standard error and aborts, which libFuzzer keeps as a
// crash with its input.
[[noreturn]] void FuzzFailure(std::string_view what);
inline void Require(bool holds, std::string_view what) {
  if (!holds) FuzzFailure(what);
}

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
