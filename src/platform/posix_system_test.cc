// The real file system's handling of files that already exist.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/native_system.h"
#include "platform/run_error.h"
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

// A file that fits is read whole; of a longer one only the size is told;
// what is no regular file is refused at once, a FIFO without waiting for
// a writer.
TEST(NativeFileSystem, ReadSmallFileReadsWhatFitsAndRefusesWhatIsNoFile) {
  struct tCase {
    const char* what;
    std::string content;  // of a regular file
    std::int64_t length;
    std::optional<tErrorKind> refused;
    int make = 0;  // S_IFDIR or S_IFIFO instead of a file
  } const cases[] = {
      {"shorter", "abc", 3, {}},
      {"exactly the room", std::string(8, 'x'), 8, {}},
      {"longer", std::string(9, 'y'), 9, {}},
      {"empty", "", 0, {}},
      {"folder", "", 0, tErrorKind::AccessDenied, S_IFDIR},
      {"FIFO", "", 0, tErrorKind::NotRegularFile, S_IFIFO},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tScratch scratch;
    tNativeFileSystem files;
    const std::string path = scratch.WorkPath("f");
    if (c.make == S_IFDIR) {
      ASSERT_EQ(mkdir(path.c_str(), 0777), 0);
    } else if (c.make == S_IFIFO) {
      ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
    } else {
      WriteFile(path, c.content);
    }
    std::string room(8, '.');
    std::span<std::uint8_t> into(reinterpret_cast<std::uint8_t*>(room.data()), room.size());
    if (c.refused) {
      try {
        files.ReadSmallFile(path, into);
        ADD_FAILURE() << "not refused";
      } catch (const tRunError& error) {
        EXPECT_EQ(error.kind, *c.refused);
      }
      continue;
    }
    EXPECT_EQ(files.ReadSmallFile(path, into), c.length);
    const std::string read = c.length <= 8 ? c.content : "";
    EXPECT_EQ(room, read + std::string(8 - read.size(), '.'));
  }
}

}  // namespace
