#include "model/dump_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A block reads erased only when every byte is FF: a block of one other
// byte throughout is not, nor one with a single other byte at either end
// or inside; a cut block of FF is.
TEST(DumpMap, ErasedMeansEveryByteIsFF) {
  struct tCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool erased;
  };
  std::vector<std::uint8_t> first(1024, 0xFF), middle(1024, 0xFF), last(1024, 0xFF);
  first.front() = 0xFE;
  middle[511] = 0x00;
  last.back() = 0x7F;
  const tCase cases[] = {
      {"all FF", std::vector<std::uint8_t>(1024, 0xFF), true},
      {"a cut block of FF", std::vector<std::uint8_t>(3, 0xFF), true},
      {"one byte FF", {0xFF}, true},
      {"all 00", std::vector<std::uint8_t>(1024, 0x00), false},
      {"all FE", std::vector<std::uint8_t>(1024, 0xFE), false},
      {"one byte FE", {0xFE}, false},
      {"the first byte other", first, false},
      {"a byte inside other", middle, false},
      {"the last byte other", last, false},
  };
  for (const tCase& test : cases) EXPECT_EQ(IsErased(test.bytes), test.erased) << test.what;
}

}  // namespace
