#include "core/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "fake_system.h"
#include "tool_runner.h"

namespace {

const std::vector<std::uint8_t> NewBytes(3000, 0x5A);

// The real file system, except that a device (as /dev/null) comes to
// `path` once the temporary file has been written.
class tDeviceComesFileSystem final : public tForwardingFileSystem {
 public:
  explicit tDeviceComesFileSystem(std::string path) : path_(std::move(path)) {}
  void FlushToDisk(tFileHandle file) override {
    tForwardingFileSystem::FlushToDisk(file);
    std::filesystem::remove(path_);
    if (mknod(path_.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) throw std::runtime_error("mknod");
  }

 private:
  std::string path_;
};

// Whatever step fails, what stood at the name stays (nothing, or the old
// file) and no temporary file is left beside it.
TEST(OutputFile, AFailedStepLeavesTheNameAsItWasAndNoTemporaryFile) {
  struct tCase {
    const char* what;
    std::optional<tFileOperation> failing;  // none: the rename refuses the old file itself
    bool old_file;
    bool replace;
  } const cases[] = {
      {"write, no old file", tFileOperation::ReplaceContents, false, false},
      {"flush, old file replaced", tFileOperation::FlushToDisk, true, true},
      {"close, no old file", tFileOperation::Close, false, false},
      {"rename, old file replaced", tFileOperation::Rename, true, true},
      {"rename onto an old file without replacing", std::nullopt, true, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tScratch scratch;
    const std::string path = scratch.WorkPath("out.raw");
    if (c.old_file) WriteFile(path, "old");
    std::optional<tInjectedFailure> failure;
    if (c.failing) failure = tInjectedFailure{*c.failing, 1, tErrorKind::OtherIo, 5};
    tFailingFileSystem files(failure);
    tOutputsInPlace record;
    tOutputFile output(files, path, c.replace, record);
    EXPECT_THROW(output.PutInPlace(NewBytes), tRunError);
    EXPECT_FALSE(record.AnyInPlace());
    const std::vector<std::string> expected =
        c.old_file ? std::vector<std::string>{"out.raw"} : std::vector<std::string>{};
    EXPECT_EQ(ListDirectory(scratch.work()), expected);
    if (c.old_file) {
      EXPECT_EQ(ReadFile(path), "old");
    }
  }
}

TEST(OutputFile, WritesTheWholeFileAndReplacesOnlyWhenAsked) {
  for (const bool old_file : {false, true}) {
    SCOPED_TRACE(old_file ? "over an old file" : "no old file");
    tScratch scratch;
    const std::string path = scratch.WorkPath("out.raw");
    if (old_file) WriteFile(path, std::string(5000, 'o'));
    tFailingFileSystem files(std::nullopt);
    tOutputsInPlace record;
    tOutputFile output(files, path, old_file, record);
    EXPECT_TRUE(record.InPlace().empty());
    output.PutInPlace(NewBytes);
    EXPECT_EQ(record.InPlace(), std::vector<std::string>{path});
    EXPECT_EQ(ListDirectory(scratch.work()), std::vector<std::string>{"out.raw"});
    EXPECT_EQ(ReadBytes(path), NewBytes);
  }
}

// What stands at the name is checked again just before the rename: a
// device that came there while the file was written is refused, never
// renamed over, and no temporary file is left.
TEST(OutputFile, ADeviceThatComesWhileTheFileIsWrittenIsNotRenamedOver) {
  if (geteuid() != 0) GTEST_SKIP() << "only root makes device nodes";
  tScratch scratch;
  const std::string path = scratch.WorkPath("out.raw");
  WriteFile(path, "old");
  tDeviceComesFileSystem files(path);
  tOutputsInPlace record;
  tOutputFile output(files, path, true, record);
  try {
    output.PutInPlace(NewBytes);
    FAIL() << "renamed";
  } catch (const tRunError& error) {
    EXPECT_EQ(error.kind, tErrorKind::NotRegularFile);
    EXPECT_EQ(error.path, path);
  }
  struct stat status;
  ASSERT_EQ(lstat(path.c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  EXPECT_EQ(ListDirectory(scratch.work()), std::vector<std::string>{"out.raw"});
  EXPECT_FALSE(record.AnyInPlace());
}

}  // namespace
