#include "core/parallel_jobs.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "model/none.h"
#include "platform/run_error.h"

namespace {

bool IsForWantOfFiles(const tRunError& error) { return error.kind == tErrorKind::TooManyOpenFiles; }

// The jobs spread over the threads. A worker that meets the limit of open
// files while others may hold files stops, and leaves its job for later:
// the others go on, fewer at once.
struct tSpread {
  std::size_t count;
  std::size_t workers;
  const std::function<void(std::size_t, std::size_t)>& job;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> first_failed{None};
  std::vector<std::optional<tJobFailure>> failures = std::vector<std::optional<tJobFailure>>(workers);
  std::vector<std::size_t> left = std::vector<std::size_t>(workers, None);  // by worker

  void Fail(std::size_t worker, std::size_t index, std::exception_ptr error) {
    failures[worker] = tJobFailure{index, std::move(error)};
    std::size_t seen = first_failed.load();
    while (index < seen && !first_failed.compare_exchange_weak(seen, index)) {
    }
  }

  void Work(std::size_t worker) {
    for (;;) {
      // Indices are taken in order, so every one below a failure is taken.
      const std::size_t index = next.fetch_add(1);
      if (index >= count || index > first_failed.load()) return;
      try {
        job(index, worker);
      } catch (const tRunError& error) {
        if (workers > 1 && IsForWantOfFiles(error)) {
          left[worker] = index;
          return;
        }
        return Fail(worker, index, std::current_exception());
      } catch (...) {
        return Fail(worker, index, std::current_exception());
      }
    }
  }

  // The jobs left, in index order, one at a time on the calling thread,
  // where every failure counts: those the workers stopped at, then those
  // no worker took, up to the first failure.
  void RunLeft() {
    std::vector<std::size_t> indices;
    for (const std::size_t index : left)
      if (index != None) indices.push_back(index);
    std::sort(indices.begin(), indices.end());
    for (std::size_t index = std::min(next.load(), count); index < count; ++index)
      indices.push_back(index);
    for (const std::size_t index : indices) {
      if (index > first_failed.load()) return;
      try {
        job(index, 0);
      } catch (...) {
        return Fail(0, index, std::current_exception());
      }
    }
  }
};

}  // namespace

std::size_t WorkersFor(std::size_t count) {
  const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
  return std::max<std::size_t>(1, std::min({processors, std::size_t{8}, count}));
}

std::optional<tJobFailure> RunJobs(std::size_t count, std::size_t workers,
                                   const std::function<void(std::size_t, std::size_t)>& job) {
  tSpread spread{count, workers, job};
  std::vector<std::thread> threads;
  try {
    for (std::size_t worker = 1; worker < workers; ++worker)
      threads.emplace_back([&spread, worker] { spread.Work(worker); });
  } catch (const std::system_error&) {  // fewer threads do the same work
  }
  spread.Work(0);
  for (std::thread& thread : threads) thread.join();
  spread.RunLeft();
  std::optional<tJobFailure> first;
  for (std::optional<tJobFailure>& failure : spread.failures)
    if (failure && (!first || failure->index < first->index)) first = std::move(failure);
  return first;
}
