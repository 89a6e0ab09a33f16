#include "core/image_load.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_system.h"

namespace {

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

TEST(LoadDumpFromInput, RefusesTheBebeForm) {
  tFakeStreams streams(false, "\xBA\xBE rest of the dump");
  try {
    LoadDumpFromInput(streams);
    FAIL() << "not refused";
  } catch (const tRunError& error) {
    EXPECT_EQ(error.kind, tErrorKind::BebeForm);
  }
}

}  // namespace
