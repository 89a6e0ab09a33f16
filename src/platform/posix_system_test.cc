// The real file system's handling of files that already exist.

#include <gtest/gtest.h>

#include <string>

#include "platform/native_system.h"
#include "tool_runner.h"

namespace {

// A block file keeps its old bytes until ReplaceContents replaces them: emptying it
// at Create is what made a rerun several times slower than a fresh run. The
// log file is emptied at once, since nothing is ever written to it.
TEST(NativeFileSystem, CreateEmptiesTheLogFileAndNoBlockFile) {
  const struct {
    tCreateKind kind;
    std::size_t size_after_create;
  } cases[] = {{tCreateKind::Overwritten, 5000}, {tCreateKind::Emptied, 0}};
  tScratch scratch;
  tNativeFileSystem files;
  const std::string path = scratch.WorkPath("old");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind == tCreateKind::Overwritten ? "overwritten" : "emptied");
    WriteFile(path, std::string(5000, 'o'));
    const tFileHandle file = files.Create(path, c.kind);
    EXPECT_EQ(files.SizeOf(file), static_cast<std::int64_t>(c.size_after_create));
    files.Close(file);
    EXPECT_EQ(ReadFile(path), std::string(c.size_after_create, 'o'));
  }
}

}  // namespace
