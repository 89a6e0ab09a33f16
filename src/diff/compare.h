#pragma once

// The comparison of two operands' split files, name by name, the files
// read a few at a time.

#include <cstddef>
#include <functional>

#include "diff/split_files.h"
#include "model/split_comparison.h"

// Walks `a` and `b` together in name order and hands each name whose files
// differ, or that only one of them has, to `found`, in that order. A file
// is read only where both have its name; the files are read a few at a
// time, and where reads fail, the differences before the first failing
// file in name order are handed on and that file's failure thrown, as
// reading one after the other would. Returns the number of differences.
std::size_t CompareSplitFiles(const tSplitFiles& a, const tSplitFiles& b,
                              const std::function<void(const tDifference&)>& found);
