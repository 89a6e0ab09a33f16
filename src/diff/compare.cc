#include "diff/compare.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "core/parallel_jobs.h"

namespace {

std::vector<std::string_view> NamesOf(const tSplitFiles& files) {
  std::vector<std::string_view> names;
  names.reserve(files.count());
  for (std::size_t index = 0; index < files.count(); ++index) names.push_back(files.name(index));
  return names;
}

// A changed file found by a worker: the index of its name pair and how it
// changed.
struct tFoundChange {
  std::size_t pair;
  tDifference difference;
};

// What a worker found: the changes, in a list of its own, and its buffers.
struct tWorkerFindings {
  std::vector<std::uint8_t> buffer_a, buffer_b;
  std::vector<tFoundChange> changes;
};

// Compares the files of `pair`, which both sides have, noting a change in
// `findings`.
void ComparePair(const tSplitFiles& a, const tSplitFiles& b, std::size_t index,
                 const tNamePair& pair, tWorkerFindings& findings) {
  const std::span<const std::uint8_t> bytes_a = a.Bytes(pair.a, findings.buffer_a);
  const std::span<const std::uint8_t> bytes_b = b.Bytes(pair.b, findings.buffer_b);
  if (std::optional<tDifference> changed = CompareFiles(a.name(pair.a), bytes_a, bytes_b))
    findings.changes.push_back({index, std::move(*changed)});
}

}  // namespace

std::size_t CompareSplitFiles(const tSplitFiles& a, const tSplitFiles& b,
                              const std::function<void(const tDifference&)>& found) {
  const std::vector<std::string_view> names_a = NamesOf(a), names_b = NamesOf(b);
  const std::vector<tNamePair> pairs = PairNames(names_a, names_b);
  const std::size_t workers = WorkersFor(pairs.size());
  std::vector<tWorkerFindings> findings(workers);
  const std::optional<tJobFailure> failure =
      RunJobs(pairs.size(), workers, [&](std::size_t index, std::size_t worker) {
        const tNamePair& pair = pairs[index];
        if (pair.a != None && pair.b != None) ComparePair(a, b, index, pair, findings[worker]);
      });
  std::vector<tFoundChange> changes;
  for (tWorkerFindings& worker : findings)
    for (tFoundChange& change : worker.changes) changes.push_back(std::move(change));
  std::sort(changes.begin(), changes.end(),
            [](const tFoundChange& x, const tFoundChange& y) { return x.pair < y.pair; });
  const std::size_t end = failure ? failure->index : pairs.size();
  auto change = changes.begin();
  const std::size_t differences = AssembleDifferences(
      std::span(pairs).first(end), names_a, names_b,
      [&](std::size_t index) -> std::optional<tDifference> {
        if (change == changes.end() || change->pair != index) return std::nullopt;
        return std::move(change++->difference);
      },
      found);
  if (failure) std::rethrow_exception(failure->error);
  return differences;
}
