#include "core/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "fake_system.h"
#include "tool_runner.h"

namespace {

const std::vector<std::uint8_t> NewBytes(3000, 0x5A);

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

}  // namespace
