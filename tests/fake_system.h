#pragma once

// Test doubles for the operating-system layer: standard streams held in
// memory, and file systems that pass every call to the real one except
// those they change.

#include <optional>
#include <string>
#include <vector>

#include "platform/native_system.h"
#include "platform/run_error.h"
#include "platform/system.h"

class tFakeStreams final : public tStandardStreams {
 public:
  explicit tFakeStreams(bool terminal = false, std::string input = "")
      : terminal_(terminal), input_(std::move(input)) {}

  bool OutputIsTerminal() override { return terminal_; }
  void WriteOutput(std::string_view text) override {
    if (fail_writes_) ThrowRunError(tErrorKind::OtherIo, std::string(StandardOutputName), 28);
    writes.emplace_back(text);
    output.append(text);
  }
  void WriteErrorOutput(std::string_view text) noexcept override { error_output.append(text); }
  int ReadInputByte() override {
    if (fail_reads_) ThrowRunError(tErrorKind::OtherIo, std::string(StandardInputName), 5);
    if (consumed == input_.size()) return -1;
    return static_cast<unsigned char>(input_[consumed++]);
  }
  std::size_t ReadInput(std::span<std::uint8_t> into) override {
    std::size_t count = 0;
    for (int byte; count < into.size() && (byte = ReadInputByte()) >= 0; ++count)
      into[count] = static_cast<std::uint8_t>(byte);
    return count;
  }

  void TakeLineFeedAfterCarriageReturn() override {}
  void CloseOutput() override { output_closed = true; }

  void FailWrites() { fail_writes_ = true; }
  void FailReads() { fail_reads_ = true; }

  std::string output;               // everything written, in order
  std::string error_output;         // everything written to standard error
  std::vector<std::string> writes;  // one entry per WriteOutput call
  std::size_t consumed = 0;         // bytes of input read so far
  bool output_closed = false;

 private:
  bool terminal_;
  std::string input_;
  bool fail_writes_ = false;
  bool fail_reads_ = false;
};

// The real file system, call for call: the base of the doubles that change
// one or two operations and pass the rest through.
class tForwardingFileSystem : public tFileSystem {
 public:
  tFileHandle OpenForReading(const std::string& path) override {
    return real_.OpenForReading(path);
  }
  std::int64_t SizeOf(tFileHandle file) override { return real_.SizeOf(file); }
  std::size_t Read(tFileHandle file, std::span<std::uint8_t> into) override {
    return real_.Read(file, into);
  }
  tFileRead ReadFileInto(const std::string& path, std::vector<std::uint8_t>& buffer,
                         std::size_t size_limit) override {
    return real_.ReadFileInto(path, buffer, size_limit);
  }
  tFileHandle Create(const std::string& path, tCreateKind kind) override {
    return real_.Create(path, kind);
  }
  void KeepOutputsOutOf(const tFileIdentity& folder) override { real_.KeepOutputsOutOf(folder); }
  void ReplaceContents(tFileHandle file, std::span<const std::uint8_t> bytes) override {
    real_.ReplaceContents(file, bytes);
  }
  void AppendContents(tFileHandle file, std::span<const std::uint8_t> bytes) override {
    real_.AppendContents(file, bytes);
  }
  void Close(tFileHandle file) override { real_.Close(file); }
  tFileIdentity IdentityOf(tFileHandle file) override { return real_.IdentityOf(file); }
  tEntryKind KindAt(const std::string& path) noexcept override { return real_.KindAt(path); }
  std::optional<tFileIdentity> IdentityAt(const std::string& path) noexcept override {
    return real_.IdentityAt(path);
  }
  std::optional<tFileIdentity> IdentityOfTarget(const std::string& path) noexcept override {
    return real_.IdentityOfTarget(path);
  }
  void MakeDirectory(const std::string& path) noexcept override { real_.MakeDirectory(path); }
  bool IsDirectory(const std::string& path) noexcept override { return real_.IsDirectory(path); }
  std::vector<tDirectoryEntry> ListDirectory(const std::string& path) override {
    return real_.ListDirectory(path);
  }
  tFileHandle CreateTemporary(const std::string& beside, std::string& temporary_path) override {
    return real_.CreateTemporary(beside, temporary_path);
  }
  void FlushToDisk(tFileHandle file) override { real_.FlushToDisk(file); }
  void Rename(const std::string& from, const std::string& to, bool replace) override {
    real_.Rename(from, to, replace);
  }
  void Remove(const std::string& path) noexcept override { real_.Remove(path); }

 private:
  tNativeFileSystem real_;
};

// Which call to fail: the `nth` (from 1) call of `operation`.
enum class tFileOperation {
  OpenForReading, SizeOf, Read, Create, ReplaceContents, AppendContents, Close, FlushToDisk,
  Rename
};

struct tInjectedFailure {
  tFileOperation operation;
  int nth;
  tErrorKind kind;
  int native_code = 0;
};

// Also counts the files open, so that a test sees every handle given back.
class tFailingFileSystem final : public tForwardingFileSystem {
 public:
  explicit tFailingFileSystem(std::optional<tInjectedFailure> failure)
      : failure_(failure) {}

  tFileHandle OpenForReading(const std::string& path) override {
    Count(tFileOperation::OpenForReading, path);
    return Opened(tForwardingFileSystem::OpenForReading(path));
  }
  std::int64_t SizeOf(tFileHandle file) override {
    Count(tFileOperation::SizeOf);
    return tForwardingFileSystem::SizeOf(file);
  }
  std::size_t Read(tFileHandle file, std::span<std::uint8_t> into) override {
    Count(tFileOperation::Read);
    return tForwardingFileSystem::Read(file, into);
  }
  tFileHandle Create(const std::string& path, tCreateKind kind) override {
    Count(tFileOperation::Create, path);
    return Opened(tForwardingFileSystem::Create(path, kind));
  }
  tFileHandle CreateTemporary(const std::string& beside, std::string& temporary_path) override {
    return Opened(tForwardingFileSystem::CreateTemporary(beside, temporary_path));
  }
  void ReplaceContents(tFileHandle file, std::span<const std::uint8_t> bytes) override {
    // A failed write has stored nothing, and the real ReplaceContents
    // leaves the file empty then, whatever it held before.
    try {
      Count(tFileOperation::ReplaceContents);
    } catch (const tRunError&) {
      tForwardingFileSystem::ReplaceContents(file, {});
      throw;
    }
    tForwardingFileSystem::ReplaceContents(file, bytes);
  }
  void AppendContents(tFileHandle file, std::span<const std::uint8_t> bytes) override {
    Count(tFileOperation::AppendContents);
    tForwardingFileSystem::AppendContents(file, bytes);
  }
  void Close(tFileHandle file) override {
    --open_files;
    // A failed close has still given the handle back, as on the real system.
    try {
      Count(tFileOperation::Close);
    } catch (const tRunError&) {
      tForwardingFileSystem::Close(file);
      throw;
    }
    tForwardingFileSystem::Close(file);
  }
  void FlushToDisk(tFileHandle file) override {
    Count(tFileOperation::FlushToDisk);
    tForwardingFileSystem::FlushToDisk(file);
  }
  void Rename(const std::string& from, const std::string& to, bool replace) override {
    Count(tFileOperation::Rename, to);
    tForwardingFileSystem::Rename(from, to, replace);
  }

  int open_files = 0;  // opened and not closed

 private:
  tFileHandle Opened(tFileHandle file) {
    ++open_files;
    return file;
  }

  // Fails the call if it is the one asked for, naming `path` as the real
  // call that names a file does.
  void Count(tFileOperation operation, const std::string& path = {}) {
    if (failure_ && failure_->operation == operation && ++calls_ == failure_->nth)
      ThrowRunError(failure_->kind, path, failure_->native_code);
  }

  std::optional<tInjectedFailure> failure_;
  int calls_ = 0;
};
