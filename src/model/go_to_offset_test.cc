/*
 * Runs a table of typed texts against one dump of 0xC0000 bytes, comparing both the offset and the
 * exact refusal, then tries an empty dump.
 */
#include "model/go_to_offset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 000BFFFF and 000C0000 lie on either side of the end: the last byte is accepted, the length
// itself refused. 123456789 has nine digits and fails before the range check, while 0xFFFFFFFF is
// read as a number and fails on range.
TEST(GoToOffset, ReadsHexWithOrWithoutAPrefix) {
  const std::string not_an_offset = " is not an offset: give up to 8 hex digits, as 00040800 or 0x40800.";
  struct tCase {
    std::string text;
    std::optional<std::uint32_t> offset;
    std::string refusal;
  } const cases[] = {
      {"4C10", 0x4C10, ""},
      {"0x4C10", 0x4C10, ""},
      {"0X4c10", 0x4C10, ""},
      {"$00004C10", 0x4C10, ""},
      {"  4c10\t", 0x4C10, ""},
      {"0", 0, ""},
      {"000BFFFF", 0xBFFFF, ""},
      {"000C0000", std::nullopt, "Offset 000C0000 is past the end of r.raw, which ends at 000BFFFF."},
      {"0xFFFFFFFF", std::nullopt, "Offset FFFFFFFF is past the end of r.raw, which ends at 000BFFFF."},
      {"", std::nullopt, "\"\"" + not_an_offset},
      {"0x", std::nullopt, "\"0x\"" + not_an_offset},
      {"4G", std::nullopt, "\"4G\"" + not_an_offset},
      {"4C 10", std::nullopt, "\"4C 10\"" + not_an_offset},
      {"-10", std::nullopt, "\"-10\"" + not_an_offset},
      {"123456789", std::nullopt, "\"123456789\"" + not_an_offset},
      {"0x0x10", std::nullopt, "\"0x0x10\"" + not_an_offset},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.text);
    const tTypedOffset read = ReadTypedOffset(c.text, 0xC0000, "r.raw");
    EXPECT_EQ(read.offset, c.offset);
    EXPECT_EQ(read.refusal, c.refusal);
  }
  // With length 0 even offset 0 is refused, and the message gives no last offset.
  EXPECT_EQ(ReadTypedOffset("0", 0, "empty.raw").refusal,
            "Offset 00000000 is past the end of empty.raw, which is empty.");
}

}  // namespace
