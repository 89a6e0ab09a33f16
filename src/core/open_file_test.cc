#include "core/open_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "core/dump_reader.h"
#include "core/image_load.h"
#include "core/output_file.h"
#include "core/whole_file.h"
#include "fake_system.h"
#include "tool_runner.h"

namespace {

// Every step that opens a file gives its handle back, however it ends: at
// each operation it makes failing, and when none fails. The failure told is
// the first one, never the close's after it.
TEST(OpenFile, EveryStepThatOpensAFileClosesItHoweverItEnds) {
  const std::vector<std::uint8_t> bytes(3000, 0x5A);
  using tStep = std::function<void(tFileSystem&, const std::string& path)>;
  const tStep load = [](tFileSystem& files, const std::string& path) { LoadImageFile(files, path); };
  const tStep read_pieces = [](tFileSystem& files, const std::string& path) {
    tDumpReader reader(files, path);
    std::vector<std::uint8_t> piece(1000);
    reader.ReadPiece(piece);
  };
  const tStep write_whole = [&](tFileSystem& files, const std::string& path) {
    WriteWholeFile(files, path, bytes);
  };
  const tStep put_in_place = [&](tFileSystem& files, const std::string& path) {
    tOutputsInPlace record;
    tOutputFile output(files, path + ".out", true, record);
    output.PutInPlace([&](tFileHandle file) {
      files.AppendContents(file, bytes);
      return true;
    });
  };
  using enum tFileOperation;
  const struct {
    const char* what;
    tStep step;
    std::vector<tFileOperation> failing;
  } cases[] = {
      {"a dump loaded whole", load, {SizeOf, Read, Close}},
      {"a dump read a piece at a time", read_pieces, {SizeOf, Read}},
      {"a file written whole", write_whole, {ReplaceContents, Close}},
      {"an output put in place", put_in_place, {AppendContents, FlushToDisk, Close, Rename}},
  };
  for (const auto& c : cases) {
    for (const std::optional<tFileOperation> failing :
         [&] {
           std::vector<std::optional<tFileOperation>> all(c.failing.begin(), c.failing.end());
           all.push_back(std::nullopt);
           return all;
         }()) {
      SCOPED_TRACE(testing::Message() << c.what << ", failing "
                                      << (failing ? static_cast<int>(*failing) : -1));
      tScratch scratch;
      const std::string path = scratch.WorkPath("d.raw");
      WriteBytes(path, bytes);
      std::optional<tInjectedFailure> failure;
      if (failing) failure = tInjectedFailure{*failing, 1, tErrorKind::OtherIo, 5};
      tFailingFileSystem files(failure);
      try {
        c.step(files, path);
        EXPECT_FALSE(failing) << "no failure";
      } catch (const tRunError& error) {
        EXPECT_TRUE(failing) << "failed";
        EXPECT_EQ(error.native_code, 5);
        EXPECT_TRUE(error.path == path || error.path == path + ".out") << error.path;
      }
      EXPECT_EQ(files.open_files, 0);
    }
  }
}

}  // namespace
