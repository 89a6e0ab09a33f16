// The real file system's handling of files that already exist, and its
// reads.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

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

// Read fills the buffer however few bytes each system call hands over: a
// pipe gives at most its capacity a call, as a file near 2 GiB gives at
// most 0x7FFFF000 bytes on Linux. On POSIX a file handle is the descriptor.
TEST(NativeFileSystem, ReadTakesEverythingTheFileHoldsWhateverEachCallGives) {
  constexpr std::size_t size = 1 << 20;
  std::vector<std::uint8_t> sent(size);
  for (std::size_t k = 0; k < size; ++k) sent[k] = static_cast<std::uint8_t>(k * 7 + (k >> 12));
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::thread writer([&] {
    for (std::size_t at = 0; at < size;) {
      const ssize_t written = write(ends[1], sent.data() + at, size - at);
      if (written <= 0) break;
      at += static_cast<std::size_t>(written);
    }
    close(ends[1]);
  });
  tNativeFileSystem files;
  std::vector<std::uint8_t> read(size + 100);
  const std::size_t count = files.Read(ends[0], read);
  // What a short read left in the pipe, so that the writer ends.
  std::vector<std::uint8_t> rest(size);
  while (::read(ends[0], rest.data(), rest.size()) > 0) {
  }
  writer.join();
  close(ends[0]);
  EXPECT_EQ(count, size);
  read.resize(count);
  EXPECT_TRUE(read == sent);
}

}  // namespace
