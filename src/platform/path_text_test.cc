#include "platform/path_text.h"

#include <gtest/gtest.h>

namespace {

// The temporary name is the output's own while it fits in a name, and a
// short one of the toolkit's once it would not.
TEST(TemporaryFileName, IsTheOutputsOwnWhileItFits) {
  EXPECT_EQ(TemporaryFileName("out.raw", 4242, 0), ".out.raw.4242.0.tmp");
  EXPECT_EQ(TemporaryFileName("out.raw", 4194304, 99), ".out.raw.4194304.99.tmp");
  const std::string fits(255 - 12, 'n');  // "." + name + ".4242.0.tmp"
  EXPECT_EQ(TemporaryFileName(fits, 4242, 0), "." + fits + ".4242.0.tmp");
  EXPECT_EQ(TemporaryFileName(fits + "n", 4242, 0), ".quarnix3.4242.0.tmp");
  EXPECT_EQ(TemporaryFileName(fits, 4242, 10), ".quarnix3.4242.10.tmp");
}

}  // namespace
