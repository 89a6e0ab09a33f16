#include "text/hex_text.h"

#include <gtest/gtest.h>

namespace {

struct tHexCase {
  std::uint32_t value;
  const char* byte_text;   // ByteToHex of the low 8 bits
  const char* word_text;   // WordToHex of the low 16 bits
  const char* dword_text;  // DWordToHex of the whole value
};

TEST(HexText, ConvertsAtFixedWidthUppercase) {
  const tHexCase cases[] = {
      {0x00000000, "00", "0000", "00000000"},
      {0x000000FF, "FF", "00FF", "000000FF"},
      {0x0000000A, "0A", "000A", "0000000A"},
      {0x000000AB, "AB", "00AB", "000000AB"},
      {0x0000FFFF, "FF", "FFFF", "0000FFFF"},
      {0x00040000, "00", "0000", "00040000"},
      {0x12345678, "78", "5678", "12345678"},
      {0xDEADBEEF, "EF", "BEEF", "DEADBEEF"},
      {0xFFFFFFFF, "FF", "FFFF", "FFFFFFFF"},
  };
  for (const tHexCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "value 0x" << std::hex << c.value);
    EXPECT_EQ(ByteToHex(static_cast<std::uint8_t>(c.value)), c.byte_text);
    EXPECT_EQ(WordToHex(static_cast<std::uint16_t>(c.value)), c.word_text);
    EXPECT_EQ(DWordToHex(c.value), c.dword_text);
  }
}

// Offsets within a file: 4 digits, more only where the value needs them.
TEST(HexText, HexAtLeastGrowsOnlyPastItsWidth) {
  const struct {
    std::uint32_t value;
    const char* text;
  } cases[] = {{0, "0000"}, {0x10, "0010"}, {0xFFFF, "FFFF"}, {0x10000, "10000"},
               {0x7FFFFFFF, "7FFFFFFF"}, {0xFFFFFFFF, "FFFFFFFF"}};
  for (const auto& c : cases) EXPECT_EQ(HexAtLeast(c.value, 4), c.text);
}

}  // namespace
