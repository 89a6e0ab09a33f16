#pragma once

// The programs' view of the operating system: files, the standard streams
// and the process they run in. Everything above the platform layer reaches
// the system through these interfaces; only the programs' entries (their
// main.cc) build the real ones, from native_system.h, and tests put doubles
// in their place.
//
// Every operation that can fail throws tRunError (platform/run_error.h),
// located at the failed call; none prints or exits.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using tFileHandle = std::intptr_t;

// What a created file is for. It decides how the file is opened, what other
// programs may do with it meanwhile, and when an existing file's old bytes
// go.
enum class tCreateKind {
  // Unit header and block files, and every other file whose whole content
  // ReplaceContents sets: read and write access, others may read and write
  // it meanwhile. An existing file is not emptied when opened:
  // ReplaceContents replaces its bytes. Emptying it first would free its
  // storage only for the file system to allocate it again, and would make
  // the file system flush it at close as a replaced file.
  Overwritten,
  // The log file: write access, others may only read it meanwhile. An
  // existing file is emptied at once; nothing is written to it.
  Emptied,
};

class tFileSystem {
 public:
  virtual ~tFileSystem() = default;

  // Opens an existing regular file for reading only, letting other programs
  // read and write it meanwhile. Never blocks: a FIFO, a device or a socket
  // is refused with tErrorKind::NotRegularFile before anything is read, a
  // directory with tErrorKind::AccessDenied.
  virtual tFileHandle OpenForReading(const std::string& path) = 0;

  // Size in bytes of an open file.
  virtual std::int64_t SizeOf(tFileHandle file) = 0;

  // Reads from the current position until `into` is full or the file ends;
  // returns the number of bytes read. Reaching the end is not a failure.
  virtual std::size_t Read(tFileHandle file, std::span<std::uint8_t> into) = 0;

  // Opens `path` as `kind` says, creating it when missing.
  virtual tFileHandle Create(const std::string& path, tCreateKind kind) = 0;

  // Makes `bytes` the whole content of `file`, which Create has just opened
  // and nothing has written yet. The file ends up exactly as emptying it at
  // Create and then writing would leave it, in failure too. The bytes go out
  // with one write at offset 0; the file is then cut to the bytes that write
  // stored, after a write that failed or stored fewer bytes than asked
  // always, after a whole one only when the file is longer (an older file).
  // Then a short write fails with tErrorKind::DiskFull and a refused one
  // with the system's error; a failed size query or cut fails with its own.
  // One write, one size query: four system calls a block with Create and
  // Close, and a fifth only where an old file was longer.
  virtual void ReplaceContents(tFileHandle file, std::span<const std::uint8_t> bytes) = 0;

  virtual void Close(tFileHandle file) = 0;

  // Creates one directory (not its parents). Never fails: the outcome is
  // deliberately not reported, and an existing directory is simply reused.
  virtual void MakeDirectory(const std::string& path) noexcept = 0;

  // True when `path` names an existing directory. Never fails: a name that
  // cannot be looked up is no directory.
  virtual bool IsDirectory(const std::string& path) noexcept = 0;
};

class tStandardStreams {
 public:
  virtual ~tStandardStreams() = default;

  // True when standard output is an interactive console rather than a file
  // or a pipe.
  virtual bool OutputIsTerminal() = 0;

  // Writes all of `text` to standard output.
  virtual void WriteOutput(std::string_view text) = 0;

  // Writes all of `text` to standard error, as far as it can: a failure
  // there has nowhere left to be told.
  virtual void WriteErrorOutput(std::string_view text) noexcept = 0;

  // Reads one byte from standard input; returns -1 at the end of input.
  virtual int ReadInputByte() = 0;

  // Called when a line read has ended at CR: takes the LF that an
  // interactive console hands over with it, and reads nothing from a file
  // or a pipe.
  virtual void TakeLineFeedAfterCarriageReturn() = 0;
};

// How the program was started, and where its code lies.
class tInvocation {
 public:
  virtual ~tInvocation() = default;

  // File name of the running program, without its directory.
  virtual std::string ProgramName() = 0;

  // The command-line arguments, without the program's own name, as the
  // platform's command line gives them (empty ones included).
  virtual std::vector<std::string> Arguments() = 0;

  // Position of a code address within the program's image, for an error
  // report: the same failure shows the same number on every run.
  virtual std::uint32_t CodeLocation(const void* address) = 0;
};

// What a program uses of the operating system.
struct tSystem {
  tFileSystem& files;
  tStandardStreams& streams;
  tInvocation& invocation;
};
