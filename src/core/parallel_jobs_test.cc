#include "core/parallel_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

// Whatever the threads' timing, the failure told is the lowest index's,
// and every job below it ran exactly once.
TEST(RunJobs, TellsTheFirstFailureInIndexOrderAfterEveryJobBeforeIt) {
  constexpr std::size_t Count = 20000;
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::vector<std::atomic<int>> runs(Count);
    const auto failure = RunJobs(Count, 8, [&](std::size_t index, std::size_t worker) {
      ASSERT_LT(worker, 8u);
      ++runs[index];
      // From 9000 on every job fails, so that several fail at once.
      if (index >= 9000) throw std::runtime_error(std::to_string(index));
    });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->index, 9000u);
    try {
      std::rethrow_exception(failure->error);
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "9000");
    }
    for (std::size_t index = 0; index <= 9000; ++index) ASSERT_EQ(runs[index], 1) << index;
    for (std::size_t index = 9001; index < Count; ++index) ASSERT_LE(runs[index], 1) << index;
  }
  std::atomic<std::size_t> ran{0};
  EXPECT_FALSE(RunJobs(Count, 8, [&](std::size_t, std::size_t) { ++ran; }).has_value());
  EXPECT_EQ(ran, Count);
}

}  // namespace
