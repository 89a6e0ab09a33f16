// A dump on standard input that does not end below 2 GiB: the load reads
// it in pieces and must stop at the first byte past the limit, whatever
// the piece sizes come to there.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>

#include "core/image_load.h"
#include "fake_system.h"
#include "platform/run_error.h"

namespace {

// Standard input that holds `length` bytes and delivers every read in
// full, writing none of them: the pieces stay untouched pages, so 2 GiB
// cost no memory. A read loop that does not end is cut short: past
// `most_reads` reads, or 20 seconds, a read throws std::runtime_error.
class tEndlessInput final : public tStandardStreams {
 public:
  tEndlessInput(std::uint64_t length, std::size_t most_reads)
      : left_(length), most_reads_(most_reads), started_(std::chrono::steady_clock::now()) {}

  bool OutputIsTerminal() override { return false; }
  void WriteOutput(std::string_view) override {}
  void WriteErrorOutput(std::string_view) noexcept override {}
  int ReadInputByte() override { throw std::logic_error("the load reads pieces"); }
  std::size_t ReadInput(std::span<std::uint8_t> into) override {
    if (++reads_ > most_reads_ || std::chrono::steady_clock::now() - started_ > std::chrono::seconds(20))
      throw std::runtime_error("the load reads on and on");
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), left_));
    left_ -= count;
    delivered += count;
    return count;
  }
  void TakeLineFeedAfterCarriageReturn() override {}
  void CloseOutput() override {}

  std::uint64_t delivered = 0;

 private:
  std::uint64_t left_;
  std::size_t most_reads_;
  std::size_t reads_ = 0;
  std::chrono::steady_clock::time_point started_;
};

TEST(LoadDumpFromInput, RefusesAnInputThatReaches2GiBAndReadsNoFurther) {
  constexpr std::uint64_t TwoGiB = std::uint64_t{1} << 31;
  // 2048 pieces of 1 MiB reach the limit; twice as many reads is a loop
  // that does not end.
  tEndlessInput input(TwoGiB + 4096, 4096);
  try {
    LoadDumpFromInput(input);
    FAIL() << "taken";
  } catch (const tRunError& error) {
    EXPECT_EQ(error.kind, tErrorKind::InputTooLarge);
  }
  EXPECT_EQ(input.delivered, TwoGiB);
}

}  // namespace
