#pragma once

// The tool's view of the operating system: files, the standard streams and
// the command line.
// The driver and the splitter reach the system only through these
// interfaces; native_system.h gives the real implementation for this
// platform, and tests wrap it to fail on demand.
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

// How a created file is opened, and what other programs may do with it
// meanwhile.
enum class tCreateAccess {
  ReadWriteShareAll,   // unit header and block files
  WriteOnlyShareRead,  // the log file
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

  // Creates `path`, or truncates it if it exists, and opens it as `access`
  // says.
  virtual tFileHandle Create(const std::string& path,
                             tCreateAccess access) = 0;

  // Writes `bytes` with one system call. A write that stores fewer bytes
  // than asked fails with tErrorKind::DiskFull.
  virtual void Write(tFileHandle file, std::span<const std::uint8_t> bytes) = 0;

  virtual void Close(tFileHandle file) = 0;

  // Creates one directory (not its parents). Never fails: the outcome is
  // deliberately not reported, and an existing directory is simply reused.
  virtual void MakeDirectory(const std::string& path) noexcept = 0;
};

class tStandardStreams {
 public:
  virtual ~tStandardStreams() = default;

  // True when standard output is an interactive console rather than a file
  // or a pipe.
  virtual bool OutputIsTerminal() = 0;

  // Writes all of `text` to standard output.
  virtual void WriteOutput(std::string_view text) = 0;

  // Reads one byte from standard input; returns -1 at the end of input.
  virtual int ReadInputByte() = 0;

  // Called when a line read has ended at CR: takes the LF that an
  // interactive console hands over with it, and reads nothing from a file
  // or a pipe.
  virtual void TakeLineFeedAfterCarriageReturn() = 0;
};

// How the program was started.
class tInvocation {
 public:
  virtual ~tInvocation() = default;

  // File name of the running program, without its directory.
  virtual std::string ProgramName() = 0;

  // The command-line arguments, without the program's own name, as the
  // platform's command line gives them (empty ones included).
  virtual std::vector<std::string> Arguments() = 0;
};
