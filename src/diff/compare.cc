#include "diff/compare.h"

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
  // Kept from one file to the next, so a worker's reads can reuse what earlier ones allocated.
  std::vector<std::uint8_t> buffer_a, buffer_b;
  std::vector<tFoundChange> changes;
};

// Compares the files of pair `k`, which both sides have, noting a change
// in `findings`.
void ComparePair(const tSplitFiles& a, const tSplitFiles& b, const tSplitComparison& comparison,
                 std::size_t k, tWorkerFindings& findings) {
  const tNamePair& pair = comparison.pairs()[k];
  const std::span<const std::uint8_t> bytes_a = a.Bytes(pair.a, findings.buffer_a);
  const std::span<const std::uint8_t> bytes_b = b.Bytes(pair.b, findings.buffer_b);
  if (std::optional<tDifference> changed = comparison.Compare(k, bytes_a, bytes_b))
    findings.changes.push_back({k, std::move(*changed)});
}

}  // namespace

std::size_t CompareSplitFiles(const tSplitFiles& a, const tSplitFiles& b,
                              const std::function<void(const tDifference&)>& found) {
  tSplitComparison comparison(NamesOf(a), NamesOf(b));
  const std::size_t pairs = comparison.pairs().size();
  const std::size_t workers = WorkersFor(pairs);
  std::vector<tWorkerFindings> findings(workers);
  const std::optional<tJobFailure> failure =
      RunJobs(pairs, workers, [&](std::size_t k, std::size_t worker) {
        if (comparison.BothHave(k)) ComparePair(a, b, comparison, k, findings[worker]);
      });
  for (tWorkerFindings& worker : findings)
    for (tFoundChange& change : worker.changes) comparison.Keep(change.pair, std::move(change.difference));
  const std::size_t differences =
      comparison.Assemble(failure ? failure->index : pairs, [&](tDifference&& difference) { found(difference); });
  if (failure) std::rethrow_exception(failure->error);
  return differences;
}
