#include "core/image_load.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <filesystem>

#include "core/dump_reader.h"
#include "fake_system.h"
#include "platform/run_error.h"
#include "tool_runner.h"

namespace {


// The 32-bit count holds sizes below 2 GiB; the first size past it is
// refused, as is every size that lies beyond it.
TEST(CheckedImageSize, TakesSizesBelow2GiBAndRefusesTheRest) {
  struct tCase {
    std::int64_t size;
    bool refused;
  } const cases[] = {
      {0, false},
      {0x7FFFFFFF, false},
      {0x80000000, true},
      {0x100000000, true},
      {INT64_MAX, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "size 0x" << std::hex << c.size);
    try {
      EXPECT_EQ(CheckedImageSize(c.size, "dump.raw"), c.size);
      EXPECT_FALSE(c.refused) << "taken";
    } catch (const tRunError& error) {
      EXPECT_TRUE(c.refused) << "refused";
      EXPECT_EQ(error.kind, tErrorKind::InputTooLarge);
    }
  }
}


std::string Input(std::size_t length) {
  std::string input(length, '\0');
  for (std::size_t k = 0; k < length; ++k) input[k] = static_cast<char>(k * 7 + (k >> 12));
  return input;
}

// The input comes in pieces of 1 MiB: a dump that ends on a piece's end,
// and one that ends inside a later piece, are read whole and exactly.
TEST(LoadDumpFromInput, ReadsTheInputToItsEnd) {
  for (const std::size_t length : {std::size_t{0}, std::size_t{5}, std::size_t{1} << 20,
                                   (std::size_t{2} << 20) + 3}) {
    SCOPED_TRACE(length);
    const std::string input = Input(length);
    tFakeStreams streams(false, input);
    const tLoadedImage loaded = LoadDumpFromInput(streams);
    EXPECT_EQ(std::string(loaded.bytes().begin(), loaded.bytes().end()), input);
    EXPECT_EQ(streams.consumed, length);
  }
}

// A file that has shrunk since it was opened is refused at the piece it
// ends in: its stale size must not stand for bytes it no longer holds.
TEST(DumpReader, RefusesAFileThatEndsBeforeTheSizeItHadWhenOpened) {
  tScratch scratch;
  const std::string path = scratch.WorkPath("r.raw");
  WriteFile(path, std::string(3000, 'r'));
  tNativeFileSystem files;
  tDumpReader reader(files, path);
  std::vector<std::uint8_t> piece(1024);
  reader.ReadPiece(piece);
  std::filesystem::resize_file(path, 1500);
  try {
    reader.ReadPiece(piece);
    FAIL() << "not refused";
  } catch (const tRunError& error) {
    EXPECT_EQ(error.kind, tErrorKind::Described);
    EXPECT_EQ(error.path, path);
    EXPECT_EQ(error.description, "ended at 1500 bytes of the 3000 it had when opened");
  }
}

TEST(LoadDumpFromInput, RefusesTheBebeForm) {
  tFakeStreams streams(false, "\xBA\xBE rest of the dump");
  try {
    LoadDumpFromInput(streams);
    FAIL() << "not refused";
  } catch (const tRunError& error) {
    EXPECT_EQ(error.kind, tErrorKind::Described);
    EXPECT_EQ(error.path, "standard input");
    EXPECT_EQ(error.description, BebeRefusal);
  }
}

}  // namespace
