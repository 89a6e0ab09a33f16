#pragma once

// quarnix3-merge's own run, from its command line to its report, over
// reads of one image written as files, held to the model's vote.

#include <cstdint>
#include <vector>

#include "platform/system.h"

// Runs the merge in the folder "merge" (made afresh) of the current
// directory: three reads of `image` that disagree in places, with and
// without a preferred read, one from standard input, in text and JSON;
// and two reads, every difference without a majority. Each run's status,
// report and output (or its absence) must be what the model's vote of
// the same reads at once gives, and nothing else may be left in the
// folder. Aborts on a difference.
void CheckMergeRuns(const std::vector<std::uint8_t>& image, tFileSystem& files);
