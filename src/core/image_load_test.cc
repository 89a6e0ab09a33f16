#include "core/image_load.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/run_error.h"

namespace {

// The 32-bit count holds sizes below 2 GiB; the first size past it is
// refused, as is every size that lies beyond it.
TEST(CheckedImageSize, TakesSizesBelow2GiBAndRefusesTheRest) {
  struct tCase {
    std::int64_t size;
    bool refused;
  } const cases[] = {
      {0, false},
      {0x7FFFFFFF, false},
      {0x80000000, true},
      {0x100000000, true},
      {INT64_MAX, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "size 0x" << std::hex << c.size);
    try {
      EXPECT_EQ(CheckedImageSize(c.size), c.size);
      EXPECT_FALSE(c.refused) << "taken";
    } catch (const tRunError& error) {
      EXPECT_TRUE(c.refused) << "refused";
      EXPECT_EQ(error.kind, tErrorKind::InputTooLarge);
    }
  }
}

}  // namespace
