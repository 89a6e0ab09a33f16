#pragma once

// The real operating system, for the platform this build is for. Exactly
// one of posix_system.cc and windows_system.cc is compiled.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system.h"

class tNativeFileSystem final : public tFileSystem {
 public:
  tFileHandle OpenForReading(const std::string& path) override;
  std::int64_t SizeOf(tFileHandle file) override;
  std::size_t Read(tFileHandle file, std::span<std::uint8_t> into) override;
  tFileHandle Create(const std::string& path, tCreateKind kind) override;
  void Write(tFileHandle file, std::span<const std::uint8_t> bytes) override;
  void Close(tFileHandle file) override;
  void MakeDirectory(const std::string& path) noexcept override;
};

class tNativeStandardStreams final : public tStandardStreams {
 public:
  bool OutputIsTerminal() override;
  void WriteOutput(std::string_view text) override;
  int ReadInputByte() override;
  void TakeLineFeedAfterCarriageReturn() override;
};

// Sets the process up for the run: a broken standard output must come back
// as a failed write, not end the process unreported.
void PrepareProcess();

// The command-line arguments, without the program's own name, as the
// platform's command line gives them (empty ones included).
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// File name of the running program, without its directory.
std::string ProgramFileName(const char* argv0);

// Position of a code address within the program's image, for the error
// report: the same failure shows the same number on every run.
std::uint32_t CodeLocation(const void* address);
