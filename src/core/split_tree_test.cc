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

}  // namespace
