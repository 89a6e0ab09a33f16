#include "diff/compare.h"

#include <algorithm>
#include <exception>

#include "core/parallel_jobs.h"

namespace {

constexpr std::size_t None = static_cast<std::size_t>(-1);

// One name of either side: the index of its file in `a`, in `b`, or both.
struct tNamePair {
  std::size_t a = None;
  std::size_t b = None;
};

// The names of both sides, merged in name order.
std::vector<tNamePair> PairedNames(const tSplitFiles& a, const tSplitFiles& b) {
  std::vector<tNamePair> pairs;
  pairs.reserve(std::max(a.count(), b.count()));
  std::size_t at_a = 0, at_b = 0;
  while (at_a < a.count() || at_b < b.count()) {
    if (at_b == b.count() || (at_a < a.count() && a.name(at_a) < b.name(at_b)))
      pairs.push_back({at_a++, None});
    else if (at_a == a.count() || b.name(at_b) < a.name(at_a))
      pairs.push_back({None, at_b++});
    else
      pairs.push_back({at_a++, at_b++});
  }
  return pairs;
}

// A changed file found by a worker: the index of its name pair and how it
// changed.
struct tFoundChange {
  std::size_t pair;
  tDifference difference;
};

// What a worker found: the changes, in a list of its own, and where its
// read failed, which a worker meets once at most: it stops there.
struct tWorkerFindings {
  std::vector<std::uint8_t> buffer_a, buffer_b;
  std::vector<tFoundChange> changes;
  std::size_t failed_pair = None;
  bool failed_in_b = false;
};

// Compares the files of `pair`, which both sides have, noting a change in
// `findings`. `in_b` tells, after a failure, whether it was b's read.
void ComparePair(const tSplitFiles& a, const tSplitFiles& b, std::size_t index,
                 const tNamePair& pair, tWorkerFindings& findings, bool& in_b) {
  in_b = false;
  const std::span<const std::uint8_t> bytes_a = a.Bytes(pair.a, findings.buffer_a);
  in_b = true;
  const std::span<const std::uint8_t> bytes_b = b.Bytes(pair.b, findings.buffer_b);
  std::vector<tByteRange> ranges = DifferingRanges(bytes_a, bytes_b);
  if (ranges.empty()) return;
  findings.changes.push_back(
      {index,
       {tDifferenceKind::Changed, a.name(pair.a), static_cast<std::uint32_t>(bytes_a.size()),
        static_cast<std::uint32_t>(bytes_b.size()), std::move(ranges)}});
}

}  // namespace

std::size_t CompareSplitFiles(const tSplitFiles& a, const tSplitFiles& b,
                              const std::function<void(const tDifference&)>& found,
                              std::string& failed_path) {
  const std::vector<tNamePair> pairs = PairedNames(a, b);
  const std::size_t workers = WorkersFor(pairs.size());
  std::vector<tWorkerFindings> findings(workers);
  const std::optional<tJobFailure> failure =
      RunJobs(pairs.size(), workers, [&](std::size_t index, std::size_t worker) {
        const tNamePair& pair = pairs[index];
        if (pair.a == None || pair.b == None) return;
        tWorkerFindings& mine = findings[worker];
        bool in_b = false;
        try {
          ComparePair(a, b, index, pair, mine, in_b);
        } catch (...) {
          mine.failed_pair = index;
          mine.failed_in_b = in_b;
          throw;
        }
      });
  std::vector<tFoundChange> changes;
  for (tWorkerFindings& worker : findings)
    for (tFoundChange& change : worker.changes) changes.push_back(std::move(change));
  std::sort(changes.begin(), changes.end(),
            [](const tFoundChange& x, const tFoundChange& y) { return x.pair < y.pair; });
  const std::size_t end = failure ? failure->index : pairs.size();
  std::size_t differences = 0;
  auto change = changes.begin();
  for (std::size_t index = 0; index < end; ++index) {
    const tNamePair& pair = pairs[index];
    if (pair.b == None) {
      found({tDifferenceKind::OnlyInA, a.name(pair.a), 0, 0, {}});
    } else if (pair.a == None) {
      found({tDifferenceKind::OnlyInB, b.name(pair.b), 0, 0, {}});
    } else if (change != changes.end() && change->pair == index) {
      found(change++->difference);
    } else {
      continue;
    }
    ++differences;
  }
  if (failure) {
    const tNamePair& pair = pairs[failure->index];
    const bool in_b = std::any_of(findings.begin(), findings.end(), [&](const tWorkerFindings& f) {
      return f.failed_pair == failure->index && f.failed_in_b;
    });
    failed_path = in_b ? b.path(pair.b) : a.path(pair.a);
    std::rethrow_exception(failure->error);
  }
  return differences;
}
