#pragma once

// The comparison of two sets of split files, name by name, into the
// differences quarnix3-diff tells: in name order, a name only one side has,
// or a name whose files differ, with where.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/byte_ranges.h"
#include "model/dump_walk.h"
#include "model/none.h"

enum class tDifferenceKind { Changed, OnlyInA, OnlyInB };

struct tDifference {
  tDifferenceKind kind;
  std::string_view name;
  // Of a changed file: both lengths, and where the bytes differ.
  std::uint32_t length_a = 0;
  std::uint32_t length_b = 0;
  std::vector<tByteRange> ranges;
};

// One name of either side: the index of its file among a's names, b's, or
// both; None for the side that lacks it.
struct tNamePair {
  std::uint32_t a = None;
  std::uint32_t b = None;
};

// The names of both sides, each list in name order, merged in name order.
std::vector<tNamePair> PairNames(const std::vector<std::string_view>& a,
                                 const std::vector<std::string_view>& b);

// Hands `found` the difference of each of `pairs` in their order: a name
// that only one side has, or a change that `change_of(k)` gives for pair
// `k`, which both sides have (none when their files are the same). Returns
// the number of differences.
std::size_t AssembleDifferences(
    std::span<const tNamePair> pairs, const std::vector<std::string_view>& a,
    const std::vector<std::string_view>& b,
    const std::function<std::optional<tDifference>(std::size_t)>& change_of,
    const std::function<void(tDifference&&)>& found);

// How the files of one name, which both sides have, differ; nothing when
// their bytes are the same.
std::optional<tDifference> CompareFiles(std::string_view name, std::span<const std::uint8_t> a,
                                        std::span<const std::uint8_t> b);

// Every difference between two sets of files already in memory, in name
// order.
std::vector<tDifference> DifferencesBetween(const tSplitFileSet& a, const tSplitFileSet& b);

// "changed 01A7: bytes 0010-003F, 0200-0203", "changed 01A7: lengths 1024
// and 952; bytes ...", "only in A: 01A8", "only in B: _00400000"; lengths
// in decimal. Ends with "\n".
std::string DifferenceLine(const tDifference& difference);
