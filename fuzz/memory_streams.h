/*
 * Gives a program run in the caller's process its input from a span of bytes, gathers what it
 * writes in two strings, and answers its questions about the command line from stored values.
 */
#pragma once

// Standard streams and a command line held in memory, for the targets
// that run the programs' own code in the fuzzer's process.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system.h"

class tMemoryStreams final : public tStandardStreams {
 public:
  // The bytes are viewed, not copied, so they must outlive this object; without any, the first
  // read already meets the end.
  explicit tMemoryStreams(std::span<const std::uint8_t> input = {}) : input_(input) {}
  bool OutputIsTerminal() override { return false; }
  void WriteOutput(std::string_view text) override { output.append(text); }
  // An append that fails to allocate ends the process here, as nothing may be thrown out.
  void WriteErrorOutput(std::string_view text) noexcept override { error_output.append(text); }
  int ReadInputByte() override { return read_ < input_.size() ? input_[read_++] : -1; }
  std::size_t ReadInput(std::span<std::uint8_t> into) override {
    // `read_` never passes the input's size, so the subtraction cannot wrap: with 5 bytes left and
    // room for 8, 5 are copied, and the next call returns 0.
    const std::size_t count = std::min(into.size(), input_.size() - read_);
    std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(read_), count, into.begin());
    read_ += count;
    return count;
  }
  void TakeLineFeedAfterCarriageReturn() override {}
  void CloseOutput() override {}

  std::string output;
  std::string error_output;

 private:
  std::span<const std::uint8_t> input_;
  // Shared by both ways of reading, so each goes on where the other stopped.
  std::size_t read_ = 0;
};

class tMemoryInvocation final : public tInvocation {
 public:
  tMemoryInvocation(std::string program, std::vector<std::string> arguments)
      : program_(std::move(program)), arguments_(std::move(arguments)) {}
  std::string ProgramName() override { return program_; }
  std::vector<std::string> Arguments() override { return arguments_; }
  std::uint32_t CodeLocation(const void*) override { return 0; }
  std::string SystemMessage(int native_code) override { return "error " + std::to_string(native_code); }

 private:
  std::string program_;
  std::vector<std::string> arguments_;
};
