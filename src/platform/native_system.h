#pragma once

// The real operating system, for the platform this build is for. Exactly
// one of posix_system.cc and windows_system.cc is compiled.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"

// The operations that can fail are never inlined: each takes its caller's
// call site (__builtin_return_address(0)) on its first line and hands it to
// the error it throws, so every call that fails shows its own code location.

class tNativeFileSystem final : public tFileSystem {
 public:
  [[gnu::noinline]] tFileHandle OpenForReading(const std::string& path) override;
  [[gnu::noinline]] std::int64_t SizeOf(tFileHandle file) override;
  [[gnu::noinline]] std::size_t Read(tFileHandle file, std::span<std::uint8_t> into) override;
  [[gnu::noinline]] tFileHandle Create(const std::string& path, tCreateKind kind) override;
  [[gnu::noinline]] void Write(tFileHandle file, std::span<const std::uint8_t> bytes) override;
  [[gnu::noinline]] void Close(tFileHandle file) override;
  void MakeDirectory(const std::string& path) noexcept override;
  bool IsDirectory(const std::string& path) noexcept override;
};

class tNativeStandardStreams final : public tStandardStreams {
 public:
  bool OutputIsTerminal() override;
  [[gnu::noinline]] void WriteOutput(std::string_view text) override;
  [[gnu::noinline]] int ReadInputByte() override;
  void TakeLineFeedAfterCarriageReturn() override;
};

// Writes all of `text` to standard error, as far as it can: a failure there
// has nowhere left to be told.
void WriteErrorOutput(std::string_view text) noexcept;


// Sets the process up for the run, before anything else is opened: a
// standard handle that was not handed over open gets a stand-in, so no file
// of the run takes its place, and a broken standard output or a file-size
// limit must come back as a failed write, not end the process unreported.
void PrepareProcess();

// The command-line arguments, without the program's own name, as the
// platform's command line gives them (empty ones included). Throws when
// the command line has no form the tool can hold.
[[gnu::noinline]] std::vector<std::string> CommandLineArguments(int argc, char** argv);

// File name of the running program, without its directory.
std::string ProgramFileName(const char* argv0);

// Position of a code address within the program's image, for the error
// report: the same failure shows the same number on every run.
std::uint32_t CodeLocation(const void* address);

// The command line the entry was given, read only when asked for, so that
// copying it happens inside the run's error path.
class tNativeInvocation final : public tInvocation {
 public:
  tNativeInvocation(int argc, char** argv) : argc_(argc), argv_(argv) {}
  std::string ProgramName() override {
    return ProgramFileName(argc_ > 0 ? argv_[0] : nullptr);
  }
  std::vector<std::string> Arguments() override {
    return CommandLineArguments(argc_, argv_);
  }

 private:
  int argc_;
  char** argv_;
};
