#pragma once

// The real operating system, for the platform this build is for. Exactly
// one of posix_system.cc and windows_system.cc is compiled; each defines the
// state its side keeps (tState) for the object that owns it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"

// The operations that can fail are never inlined: each takes its caller's
// call site (__builtin_return_address(0)) on its first line and hands it to
// the error it throws, so every call that fails shows its own code location.

class tNativeFileSystem final : public tFileSystem {
 public:
  tNativeFileSystem();
  ~tNativeFileSystem() override;
  [[gnu::noinline]] tFileHandle OpenForReading(const std::string& path) override;
  [[gnu::noinline]] std::int64_t SizeOf(tFileHandle file) override;
  [[gnu::noinline]] std::size_t Read(tFileHandle file, std::span<std::uint8_t> into) override;
  [[gnu::noinline]] tFileRead ReadFileInto(const std::string& path,
                                           std::vector<std::uint8_t>& buffer,
                                           std::size_t size_limit) override;
  [[gnu::noinline]] tFileIdentity IdentityOf(tFileHandle file) override;
  std::optional<tFileIdentity> IdentityAt(const std::string& path) noexcept override;
  std::optional<tFileIdentity> IdentityOfTarget(const std::string& path) noexcept override;
  tEntryKind KindAt(const std::string& path) noexcept override;
  [[gnu::noinline]] tFileHandle Create(const std::string& path, tCreateKind kind) override;
  void KeepOutputsOutOf(const tFileIdentity& folder) override;
  [[gnu::noinline]] void ReplaceContents(tFileHandle file,
                                         std::span<const std::uint8_t> bytes) override;
  [[gnu::noinline]] void AppendContents(tFileHandle file,
                                        std::span<const std::uint8_t> bytes) override;
  [[gnu::noinline]] void Close(tFileHandle file) override;
  void MakeDirectory(const std::string& path) noexcept override;
  bool IsDirectory(const std::string& path) noexcept override;
  [[gnu::noinline]] std::vector<tDirectoryEntry> ListDirectory(const std::string& path) override;
  [[gnu::noinline]] tFileHandle CreateTemporary(const std::string& beside,
                                                std::string& temporary_path) override;
  [[gnu::noinline]] void FlushToDisk(tFileHandle file) override;
  [[gnu::noinline]] void Rename(const std::string& from, const std::string& to,
                                bool replace) override;
  void Remove(const std::string& path) noexcept override;

 private:
  struct tState;
  std::unique_ptr<tState> state_;
};

class tNativeStandardStreams final : public tStandardStreams {
 public:
  tNativeStandardStreams();
  ~tNativeStandardStreams() override;
  bool OutputIsTerminal() override;
  [[gnu::noinline]] void WriteOutput(std::string_view text) override;
  [[gnu::noinline]] void CloseOutput() override;
  void WriteErrorOutput(std::string_view text) noexcept override;
  [[gnu::noinline]] int ReadInputByte() override;
  [[gnu::noinline]] std::size_t ReadInput(std::span<std::uint8_t> into) override;
  std::optional<tFileIdentity> InputIdentity() noexcept override;
  void TakeLineFeedAfterCarriageReturn() override;

 private:
  struct tState;
  std::unique_ptr<tState> state_;
};

// The command line the entry was given, read only when asked for, so that
// copying it happens inside the program's error path.
class tNativeInvocation final : public tInvocation {
 public:
  tNativeInvocation(int argc, char** argv) : argc_(argc), argv_(argv) {}
  std::string ProgramName() override;
  // Throws when the command line has no form the programs can hold.
  [[gnu::noinline]] std::vector<std::string> Arguments() override;
  std::uint32_t CodeLocation(const void* address) override;
  std::string SystemMessage(int native_code) override;

 private:
  int argc_;
  char** argv_;
};

// What a broken standard output does to the process.
enum class tBrokenOutput {
  // A failed write, which the program reports: it must not end unreported.
  Reported,
  // The end of the process at once, as the standard filters end on a closed
  // pipe, with nothing printed.
  EndsTheProcess,
};

// Sets the process up for the run, before anything else is opened: a
// standard handle that was not handed over open gets a stand-in, so no file
// of the run takes its place, and a file-size limit comes back as a failed
// write instead of ending the process unreported.
void PrepareProcess(tBrokenOutput broken_output);

// The entry of every program: prepares the process as `broken_output`
// says, builds the real system and runs `program` over it; returns its exit
// status.
int RunOnNativeSystem(int argc, char** argv, tBrokenOutput broken_output,
                      int (*program)(tSystem& system));
