/*
 * Runs ParseTreeName over a table of names, exact and with case ignored, and compares kind, offset
 * and number with the expected parse. Names taken in exact mode are built again with TreeFileName,
 * which ties the parser to the builders. A second test covers SplitFolderName with and without a
 * directory part.
 */
#include "model/split_names.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseTreeName, TakesExactlyTheNamesTheProgramsWrite) {
  using enum tTreeName::tKind;
  struct tCase {
    const char* name;
    std::optional<tTreeName> parsed;
    bool ignore_case = false;
  } const cases[] = {
      {"_00040000", tTreeName{Header, 0x40000, 0}},
      {"01A7", tTreeName{Block, 0, 0x01A7}},
      {"FFFF", tTreeName{Block, 0, 0xFFFF}},
      {"0010@00000C00", tTreeName{Placed, 0xC00, 0x0010}},
      {"01a7", std::nullopt},        // the programs write uppercase
      {"_0004000", std::nullopt},    // a digit short
      {"01A7.bak", std::nullopt},
      {"_0004000G", std::nullopt},
      {"0010-00000C00", std::nullopt},
      {"", std::nullopt},
      // Where names match in other letters, as on Windows.
      {"01a7", tTreeName{Block, 0, 0x01A7}, true},
      {"_000c0000", tTreeName{Header, 0xC0000, 0}, true},
      {"00fF@00000c00", tTreeName{Placed, 0xC00, 0x00FF}, true},
      {"01g7", std::nullopt, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = ParseTreeName(c.name, c.ignore_case);
    // A mismatch ends the test here, so the lines below read `c.parsed` only where it holds a
    // value.
    ASSERT_EQ(parsed.has_value(), c.parsed.has_value());
    if (!parsed) continue;
    EXPECT_EQ(parsed->kind, c.parsed->kind);
    EXPECT_EQ(parsed->offset, c.parsed->offset);
    EXPECT_EQ(parsed->number, c.parsed->number);
    // With case ignored the letters need not come back: "01a7" is built again as "01A7".
    if (!c.ignore_case) {
      EXPECT_EQ(TreeFileName(*parsed).view(), c.name);
    }
  }
}

TEST(SplitFolderName, IsTheDumpsNameAsGivenAfterAnUnderscore) {
  EXPECT_EQ(SplitFolderName("dump.raw"), "_dump.raw");
  EXPECT_EQ(SplitFolderName("dumps/x.raw"), "_dumps/x.raw");
}

}  // namespace
