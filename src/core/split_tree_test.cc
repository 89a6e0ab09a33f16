#include "core/split_tree.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/native_system.h"
#include "tool_runner.h"

namespace {

TEST(ParseTreeName, TakesExactlyTheNamesTheProgramsWrite) {
  using enum tTreeName::tKind;
  struct tCase {
    const char* name;
    std::optional<tTreeName> parsed;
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
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = ParseTreeName(c.name);
    ASSERT_EQ(parsed.has_value(), c.parsed.has_value());
    if (!parsed) continue;
    EXPECT_EQ(parsed->kind, c.parsed->kind);
    EXPECT_EQ(parsed->offset, c.parsed->offset);
    EXPECT_EQ(parsed->number, c.parsed->number);
  }
}

// One buffer for file after file: each read gives that file's bytes alone,
// never a longer one's tail.
TEST(ReadWholeFileInto, GivesEachFileWholeInTheReusedBuffer) {
  tScratch scratch;
  tNativeFileSystem files;
  std::vector<std::uint8_t> buffer;
  for (const std::string& content : {std::string(3000, 'a'), std::string("short"), std::string()}) {
    SCOPED_TRACE(content.size());
    WriteFile(scratch.WorkPath("f"), content);
    const std::span<const std::uint8_t> bytes = ReadWholeFileInto(files, scratch.WorkPath("f"), buffer);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
    EXPECT_EQ(buffer.size(), 3000u);
  }
}

TEST(PathInFolder, PutsOneSeparatorBetween) {
  EXPECT_EQ(PathInFolder("_x.raw", "0010"), "_x.raw/0010");
  EXPECT_EQ(PathInFolder("_x.raw/", "0010"), "_x.raw/0010");
  EXPECT_EQ(PathInFolder("", "0010"), "0010");
}

}  // namespace
