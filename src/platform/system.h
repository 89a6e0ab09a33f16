#pragma once

// The programs' view of the operating system: files, the standard streams
// and the process they run in. Everything above the platform layer reaches
// these through the interfaces here; RunOnNativeSystem, which every
// program's main.cc calls, builds the real ones (native_system.h), and
// tests put doubles in their place. The one other service of the system,
// its SHA-256 (platform/sha256.h), is a computation that touches no file
// and no stream: called directly, it is not replaced in tests.
//
// Every operation that can fail throws tRunError (platform/run_error.h),
// located at the failed call and naming the file its call names (a call on
// an open file names none); none prints or exits.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using tFileHandle = std::intptr_t;

// What the errors of the standard streams and of the command line name in
// place of a file.
inline constexpr std::string_view StandardOutputName = "standard output";
inline constexpr std::string_view StandardInputName = "standard input";
inline constexpr std::string_view CommandLineName = "command line";

// What makes a file itself, whatever names lead to it: two names lead to
// the same file exactly when their identities are equal. The device and
// inode on POSIX, the volume serial number and file index on Windows.
struct tFileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  friend bool operator==(const tFileIdentity&, const tFileIdentity&) = default;
};

// What ReadFileInto read: how many bytes, and from which file.
struct tFileRead {
  std::size_t length = 0;
  // Of the file opened: where a link at the name led, not the link.
  tFileIdentity identity;
};

// An entry of a directory.
struct tDirectoryEntry {
  std::string name;
  // A directory itself (on Windows also a link to one), as the listing
  // tells it, at no call of its own.
  bool is_directory = false;
};

// What stands at a name, a link at its last segment not followed.
enum class tEntryKind {
  None,         // nothing, or nothing that can be looked up
  RegularFile,
  Directory,
  Device,       // a character or block device; on Windows also NUL, CON and the like
  Other,        // a symbolic link (any reparse point), a FIFO, a socket
};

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

  // Opens the regular file at `path` as OpenForReading does, reads it to
  // its end into `buffer`, which grows to the file's size where it is
  // smaller and is otherwise reused, and closes it; returns the number of
  // bytes read and the identity of the file they came from. A file larger
  // than `size_limit` bytes is refused with tErrorKind::InputTooLarge before
  // anything is read. The way to read a tree of small files one after the
  // other: four system calls a file on POSIX, where opening, the size query
  // and reading apart take six. Unlike the other operations, it may run on
  // several threads at once.
  virtual tFileRead ReadFileInto(const std::string& path, std::vector<std::uint8_t>& buffer,
                                 std::size_t size_limit) = 0;

  // The identity of the open `file`.
  virtual tFileIdentity IdentityOf(tFileHandle file) = 0;

  // The identity of what stands at `path`, a link at its last segment not
  // followed; none where nothing stands there or it cannot be looked up.
  virtual std::optional<tFileIdentity> IdentityAt(const std::string& path) noexcept = 0;

  // The identity of the file `path` leads to, links followed; none where
  // it leads nowhere or cannot be looked up.
  virtual std::optional<tFileIdentity> IdentityOfTarget(const std::string& path) noexcept = 0;

  // What stands at `path`, a link at its last segment not followed.
  virtual tEntryKind KindAt(const std::string& path) noexcept = 0;

  // Opens `path` as `kind` says, creating it when missing, so that writing
  // it touches that name alone. A regular file with one link is used as it
  // stands; a symbolic link, a file with other links, a FIFO or a socket is
  // replaced by a new regular file, never written through; a device is
  // refused with tErrorKind::NotRegularFile, a directory with
  // tErrorKind::AccessDenied. No link at the last segment is followed, and
  // the folder that holds it is opened without following a link at its own
  // name that another user made.
  virtual tFileHandle Create(const std::string& path, tCreateKind kind) = 0;

  // From now on, a file Create is to make as tCreateKind::Overwritten in
  // the folder whose identity is `folder` is refused with
  // tErrorKind::AccessDenied, naming the file: checked once, when Create
  // opens a folder for its first file, not for each file.
  virtual void KeepOutputsOutOf(const tFileIdentity& folder) = 0;

  // Makes `bytes` the whole content of `file`, which Create or
  // CreateTemporary has just opened and nothing has written yet. Where the file is longer than `bytes`, it
  // is emptied first, so that no run, however it ends, leaves new bytes
  // over an old tail. The bytes go out in one write (one per GiB), at
  // offset 0; after a write that fails or stores fewer bytes than asked,
  // the file is cut to what was stored, and the failure reported is the
  // write's: tErrorKind::DiskFull for a short one, the system's error for a
  // refused one. Create, the write and Close are four system calls a block
  // with the size query at Create, and a fifth only where an old file was
  // longer.
  virtual void ReplaceContents(tFileHandle file, std::span<const std::uint8_t> bytes) = 0;

  // Writes `bytes` after what `file` holds, a new file that CreateTemporary
  // has made, so that its content can be written a piece at a time: a write
  // that stores fewer bytes than asked fails with tErrorKind::DiskFull, a
  // refused one with the system's error.
  virtual void AppendContents(tFileHandle file, std::span<const std::uint8_t> bytes) = 0;

  virtual void Close(tFileHandle file) = 0;

  // Creates one directory (not its parents). Never fails: the outcome is
  // deliberately not reported, and an existing directory is simply reused.
  virtual void MakeDirectory(const std::string& path) noexcept = 0;

  // True when `path` names an existing directory. Never fails: a name that
  // cannot be looked up is no directory.
  virtual bool IsDirectory(const std::string& path) noexcept = 0;

  // The entries of the directory `path`, without "." and "..", in no
  // particular order.
  virtual std::vector<tDirectoryEntry> ListDirectory(const std::string& path) = 0;

  // Creates a new, empty regular file in the folder that holds `beside`,
  // under a name no entry there has, and opens it for ReplaceContents or
  // AppendContents; `temporary_path` is set to its path.
  virtual tFileHandle CreateTemporary(const std::string& beside, std::string& temporary_path) = 0;

  // Writes what the system holds of the open `file` to the disk.
  virtual void FlushToDisk(tFileHandle file) = 0;

  // Gives the file at `from` the name `to` in one step, and writes the
  // change of the folder to the disk. Where `to` exists, it is replaced
  // when `replace` is true, and the rename fails otherwise.
  virtual void Rename(const std::string& from, const std::string& to, bool replace) = 0;

  // Removes the file at `path`, as far as it can: never fails.
  virtual void Remove(const std::string& path) noexcept = 0;
};

class tStandardStreams {
 public:
  virtual ~tStandardStreams() = default;

  // True when standard output is an interactive console rather than a file
  // or a pipe.
  virtual bool OutputIsTerminal() = 0;

  // Writes all of `text` to standard output.
  virtual void WriteOutput(std::string_view text) = 0;

  // Closes standard output at the end of the run, so that a failure only
  // the close shows (a file system that writes at close) is told too.
  // Nothing is written to it afterwards.
  virtual void CloseOutput() = 0;

  // Writes all of `text` to standard error, as far as it can: a failure
  // there has nowhere left to be told.
  virtual void WriteErrorOutput(std::string_view text) noexcept = 0;

  // Reads one byte from standard input; returns -1 at the end of input.
  virtual int ReadInputByte() = 0;

  // Reads standard input until `into` is full or the input ends; returns
  // the number of bytes read.
  virtual std::size_t ReadInput(std::span<std::uint8_t> into) = 0;

  // The identity of the file standard input reads, so that no output is
  // written over it; none where it is no regular file (a pipe, a console)
  // or is not known, as for a double that holds its input in memory.
  virtual std::optional<tFileIdentity> InputIdentity() noexcept { return std::nullopt; }

  // Called when a line read has ended at CR: takes the LF that an
  // interactive console hands over with it, and reads nothing from a file
  // or a pipe.
  virtual void TakeLineFeedAfterCarriageReturn() = 0;
};

// How the program was started, where its code lies, and what the system
// calls its errors.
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

  // The system's own words for its error number `native_code` (for POSIX
  // errno 28 "No space left on device"), without a closing full stop.
  virtual std::string SystemMessage(int native_code) = 0;
};

// What a program uses of the operating system.
struct tSystem {
  tFileSystem& files;
  tStandardStreams& streams;
  tInvocation& invocation;
};
