/*
 * Checks that a newly sized tMem is zero throughout, and that an allocation that fails arrives as
 * a tRunError.
 */
#include "core/mem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "platform/run_error.h"

namespace {

TEST(Mem, IsAllZeroWhenSized) {
  const tMem mem(4096);
  ASSERT_EQ(mem.size(), 4096u);
  EXPECT_TRUE(std::all_of(mem.data(), mem.data() + mem.size(),
                          [](std::uint8_t byte) { return byte == 0; }));
}

TEST(Mem, AllocationThatCannotBeHadIsOutOfMemory) {
  try {
    // Half the range of size_t is more than the allocator can give.
    tMem mem(std::numeric_limits<std::size_t>::max() / 2);
    FAIL() << "allocated";
  } catch (const tRunError& error) {
    EXPECT_EQ(error.kind, tErrorKind::OutOfMemory);
  }
}

}  // namespace
