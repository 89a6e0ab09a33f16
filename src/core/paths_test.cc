#include "core/paths.h"

#include <gtest/gtest.h>

namespace {

TEST(PathInFolder, PutsOneSeparatorBetween) {
  EXPECT_EQ(PathInFolder("_x.raw", "0010"), "_x.raw/0010");
  EXPECT_EQ(PathInFolder("_x.raw/", "0010"), "_x.raw/0010");
  EXPECT_EQ(PathInFolder("", "0010"), "0010");
  EXPECT_EQ(PathInFolder("old//", "0010"), "old//0010");  // as given, up to its end
}

}  // namespace
