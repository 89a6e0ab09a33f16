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
#include <utility>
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

// The comparison of two sides' files whose bytes come as they are read:
// the names first, then the files of each name both sides have, in any
// order, each compared as it comes, so that neither side need be held
// whole. quarnix3-diff reads a folder's files a few at a time; the
// explorer page hands a dropped folder's over one at a time.
class tSplitComparison {
 public:
  // The names of both sides, each list in name order; they must outlive
  // the comparison.
  tSplitComparison(std::vector<std::string_view> a, std::vector<std::string_view> b);

  // Every name of either side, in name order.
  std::span<const tNamePair> pairs() const { return pairs_; }
  // Whether pair `k` is a name both sides have, whose files Compare takes.
  bool BothHave(std::size_t k) const { return pairs_[k].a != None && pairs_[k].b != None; }

  // How the files of pair `k`, which both sides have, differ; touches
  // nothing, so that several pairs may be compared at once.
  std::optional<tDifference> Compare(std::size_t k, std::span<const std::uint8_t> a,
                                     std::span<const std::uint8_t> b) const;
  // Keeps the change of pair `k`; the changes may come in any order.
  void Keep(std::size_t k, tDifference change) { changes_.emplace_back(k, std::move(change)); }

  // Hands `found` the differences of the first `end` pairs, in name order
  // (the pairs after a file that could not be read are not told), and
  // returns their count. The changes kept go with them.
  std::size_t Assemble(std::size_t end, const std::function<void(tDifference&&)>& found);

 private:
  const std::vector<std::string_view> a_, b_;
  const std::vector<tNamePair> pairs_;
  std::vector<std::pair<std::size_t, tDifference>> changes_;
};

// Every difference between two sets of files already in memory, in name
// order.
std::vector<tDifference> DifferencesBetween(const tSplitFileSet& a, const tSplitFileSet& b);

// "changed 01A7: bytes 0010-003F, 0200-0203", "changed 01A7: lengths 1024
// and 952; bytes ...", "only in A: 01A8", "only in B: _00400000"; lengths
// in decimal. Ends with "\n".
std::string DifferenceLine(const tDifference& difference);
