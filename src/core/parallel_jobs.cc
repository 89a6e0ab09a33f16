#include "core/parallel_jobs.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

std::size_t WorkersFor(std::size_t count) {
  const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
  return std::max<std::size_t>(1, std::min({processors, std::size_t{8}, count}));
}

std::optional<tJobFailure> RunJobs(std::size_t count, std::size_t workers,
                                   const std::function<void(std::size_t, std::size_t)>& job) {
  constexpr std::size_t None = static_cast<std::size_t>(-1);
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> first_failed{None};
  std::vector<std::optional<tJobFailure>> failures(workers);
  const auto work = [&](std::size_t worker) {
    for (;;) {
      // Indices are taken in order, so every one below a failure is taken.
      const std::size_t index = next.fetch_add(1);
      if (index >= count || index > first_failed.load()) return;
      try {
        job(index, worker);
      } catch (...) {
        failures[worker] = tJobFailure{index, std::current_exception()};
        std::size_t seen = first_failed.load();
        while (index < seen && !first_failed.compare_exchange_weak(seen, index)) {
        }
        return;
      }
    }
  };
  std::vector<std::thread> threads;
  try {
    for (std::size_t worker = 1; worker < workers; ++worker) threads.emplace_back(work, worker);
  } catch (const std::system_error&) {  // fewer threads do the same work
  }
  work(0);
  for (std::thread& thread : threads) thread.join();
  std::optional<tJobFailure> first;
  for (std::optional<tJobFailure>& failure : failures)
    if (failure && (!first || failure->index < first->index)) first = std::move(failure);
  return first;
}
