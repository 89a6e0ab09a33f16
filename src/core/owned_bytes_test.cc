/*
 * Checks that a new buffer reads as zeros and that an impossible size ends in a tRunError.
 */
#include "core/owned_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "platform/run_error.h"

namespace {

TEST(OwnedBytes, IsAllZeroWhenSized) {
  const tOwnedBytes bytes(4096);
  ASSERT_EQ(bytes.size(), 4096u);
  EXPECT_TRUE(std::all_of(bytes.data(), bytes.data() + bytes.size(),
                          [](std::uint8_t byte) { return byte == 0; }));
}

TEST(OwnedBytes, AllocationThatCannotBeHadIsOutOfMemory) {
  try {
    // With a 64-bit std::size_t this asks for 2^63 - 1 bytes, more than any address space gives.
    tOwnedBytes bytes(std::numeric_limits<std::size_t>::max() / 2);
    FAIL() << "allocated";
  } catch (const tRunError& error) {
    EXPECT_EQ(error.kind, tErrorKind::OutOfMemory);
  }
}

}  // namespace
