#include "core/parallel_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "platform/run_error.h"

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

// Jobs that each hold a file meet a limit of open files when too many run
// at once: the workers that meet it stop, and every job runs once without
// failing while one can run; with none, the lowest index fails, every time.
TEST(RunJobs, AJobThatMeetsTheLimitOfOpenFilesRunsAgainOnFewerWorkers) {
  constexpr std::size_t Count = 5000;
  for (const int room : {0, 1, 3}) {
    SCOPED_TRACE(testing::Message() << room << " files may be open");
    for (int attempt = 0; attempt < 20; ++attempt) {
      std::vector<std::atomic<int>> done(Count);
      std::atomic<int> open{0};
      const auto failure = RunJobs(Count, 8, [&](std::size_t index, std::size_t) {
        if (++open > room) {
          --open;
          ThrowRunError(tErrorKind::TooManyOpenFiles, std::to_string(index));
        }
        ++done[index];
        --open;
      });
      if (room == 0) {
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->index, 0u);
        try {
          std::rethrow_exception(failure->error);
        } catch (const tRunError& error) {
          EXPECT_EQ(error.kind, tErrorKind::TooManyOpenFiles);
          EXPECT_EQ(error.path, "0");
        }
        continue;
      }
      ASSERT_FALSE(failure.has_value());
      for (std::size_t index = 0; index < Count; ++index) ASSERT_EQ(done[index], 1) << index;
    }
  }
}

// Every worker meets the limit at its first job, once: all of them stop,
// and the calling thread runs the jobs they stopped at, then every job
// none of them took, each exactly once.
TEST(RunJobs, JobsLeftWhenEveryWorkerHasStoppedRunOnceEach) {
  constexpr std::size_t Count = 100;
  constexpr std::size_t Workers = 8;
  std::vector<std::atomic<int>> tries(Count), done(Count);
  const auto failure = RunJobs(Count, Workers, [&](std::size_t index, std::size_t) {
    if (++tries[index] == 1 && index < Workers)
      ThrowRunError(tErrorKind::TooManyOpenFiles, std::to_string(index));
    ++done[index];
  });
  EXPECT_FALSE(failure.has_value());
  for (std::size_t index = 0; index < Count; ++index) EXPECT_EQ(done[index], 1) << index;
}

}  // namespace
