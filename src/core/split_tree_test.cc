#include "core/split_tree.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/native_system.h"
#include "tool_runner.h"

namespace {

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

// Where names match in other letters, a name in lower case is a split
// file's, and two entries of one name are neither's: both are set apart.
TEST(ListTree, MatchesNamesInOtherLettersWhereThePlatformDoes) {
  tScratch scratch;
  tNativeFileSystem files;
  for (const char* name : {"000A", "000a", "0010", "_000c0000", "00ff@00000400", "notes"})
    WriteFile(scratch.WorkPath(name), "");
  const tTreeListing exact = ListTree(files, scratch.work(), false);
  EXPECT_EQ(exact.files.size(), 2u);
  EXPECT_EQ(exact.files.count("000A"), 1u);
  EXPECT_EQ(exact.files.count("0010"), 1u);
  EXPECT_EQ(exact.others, (std::vector<std::string>{"000a", "00ff@00000400", "_000c0000", "notes"}));
  EXPECT_TRUE(exact.ambiguous.empty());
  const tTreeListing any_case = ListTree(files, scratch.work(), true);
  EXPECT_EQ(any_case.files.size(), 3u);
  EXPECT_EQ(any_case.files.count("0010"), 1u);
  EXPECT_EQ(any_case.files.at("_000c0000").offset, 0xC0000u);
  EXPECT_EQ(any_case.files.at("00ff@00000400").number, 0x00FFu);
  EXPECT_EQ(any_case.others, std::vector<std::string>{"notes"});
  EXPECT_EQ(any_case.ambiguous, (std::vector<std::vector<std::string>>{{"000A", "000a"}}));
}

}  // namespace
