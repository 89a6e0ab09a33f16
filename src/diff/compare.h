#pragma once

// The comparison of two operands' split files, name by name.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diff/byte_ranges.h"
#include "diff/split_files.h"

enum class tDifferenceKind { Changed, OnlyInA, OnlyInB };

struct tDifference {
  tDifferenceKind kind;
  std::string_view name;
  // Of a changed file: both lengths, and where the bytes differ.
  std::uint32_t length_a = 0;
  std::uint32_t length_b = 0;
  std::vector<tByteRange> ranges;
};

// Walks `a` and `b` together in name order and hands each name whose files
// differ, or that only one of them has, to `found`, in that order. A file
// is read only where both have its name; the files are read a few at a
// time, and where reads fail, the differences before the first failing
// file in name order are handed on, `failed_path` is set to that file and
// its failure thrown, as reading one after the other would. Returns the
// number of differences.
std::size_t CompareSplitFiles(const tSplitFiles& a, const tSplitFiles& b,
                              const std::function<void(const tDifference&)>& found,
                              std::string& failed_path);
