#include "platform/run_error.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Two call sites of their own; their kinds differ, so that no optimiser
// folds them into one function.
[[gnu::noinline]] void FailAsDiskFull() { ThrowRunError(tErrorKind::DiskFull); }
[[gnu::noinline]] void FailAsAccessDenied() { ThrowRunError(tErrorKind::AccessDenied, "x", 13); }

const void* LocationOf(void (*fail)()) {
  try {
    fail();
  } catch (const tRunError& error) {
    return error.where;
  }
  ADD_FAILURE() << "nothing thrown";
  return nullptr;
}

// A failure is located at the call of ThrowRunError, just past it in its
// caller's code, so that the report tells one failed operation from another
// and shows the same number for the same one.
TEST(RunError, ThrowRunErrorIsLocatedAtItsCallSite) {
  const struct {
    const char* what;
    void (*fail)();
  } sites[] = {{"disk full", FailAsDiskFull}, {"access denied", FailAsAccessDenied}};
  const void* locations[2] = {};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(sites[k].what);
    locations[k] = LocationOf(sites[k].fail);
    EXPECT_EQ(LocationOf(sites[k].fail), locations[k]);
    const auto caller = reinterpret_cast<std::uintptr_t>(sites[k].fail);
    const auto where = reinterpret_cast<std::uintptr_t>(locations[k]);
    EXPECT_GT(where, caller);
    EXPECT_LT(where, caller + 1024) << "not in the caller's code";
  }
  EXPECT_NE(locations[0], locations[1]);
}

}  // namespace
