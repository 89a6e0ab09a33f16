/*
 * Checks both class names DescribeError can give, and that a kind without a fixed text shows its
 * native code in the message.
 */
#include "core/error_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorText, OtherSystemErrorsShowTheirNumber) {
  const tErrorText text = DescribeError(tRunError(tErrorKind::OtherIo, 28, nullptr));
  EXPECT_EQ(text.class_name, "EInOutError");
  EXPECT_EQ(text.message, "I/O error 28");
}

TEST(ErrorText, OutOfMemoryHasItsOwnClass) {
  const tErrorText text = DescribeError(tRunError(tErrorKind::OutOfMemory, 0, nullptr));
  EXPECT_EQ(text.class_name, "EOutOfMemory");
  EXPECT_EQ(text.message, "Out of memory");
}

}  // namespace
