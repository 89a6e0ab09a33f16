#pragma once

#include <exception>
#include <string>

// What went wrong in a failed run. Each kind but Described is a failure the
// system reports, one row of the error table (DescribeError in
// core/error_text.h).
enum class tErrorKind {
  FileNotFound,      // the file itself does not exist
  InvalidFilename,   // a directory on the path is missing or is not a directory
  TooManyOpenFiles,  // the process may open no more files
  AccessDenied,      // the access asked for is refused
  DiskFull,          // a write stored fewer bytes than asked
  OtherIo,           // any other refusal; native_code holds the system's number
  OutOfMemory,       // a buffer could not be allocated
  InputTooLarge,     // a file is larger than the reader's limit
  NotRegularFile,    // a pipe, a device or a socket where a regular file must be
  BrokenPipe,        // standard output is a pipe nobody reads any more
  // A failure the system did not report, told in the words of the layer
  // that found it (`description`): a refusal, a dump in a form no program
  // reads.
  Described,
};

// The programs' one error: thrown where an operation fails and caught by
// the program's entry (RunProgram in core/program_entry.h), which turns it
// into the program's report and exit status. It names the file that failed
// as the messages print it ("_dump.raw/01A7"): the call that names the file
// sets it, or, for a call on an open file, the step that opened it.
struct tRunError : std::exception {
  tRunError(tErrorKind kind, int native_code, const void* where, std::string path = {})
      : kind(kind), native_code(native_code), where(where), path(std::move(path)) {}
  const char* what() const noexcept override { return "quarnix3 run error"; }

  tErrorKind kind;
  int native_code;  // the system's own error number, 0 where there is none
  // Code address of the failed operation; null only for an error made up
  // outside any operation, as a test does.
  const void* where;
  std::string path;  // empty where no file is concerned ("Out of memory")
  std::string description;  // of a Described failure
};

// Throws a tRunError about `path`, located at the caller's call site.
[[noreturn, gnu::noinline]] void ThrowRunError(tErrorKind kind, std::string path = {},
                                               int native_code = 0);

// Throws a Described failure about `path` saying `description`, located at
// the caller's call site.
[[noreturn, gnu::noinline]] void ThrowDescribed(std::string path, std::string description);

// Throws a tRunError about `path` located at `where`.
[[noreturn]] void ThrowRunErrorAt(tErrorKind kind, int native_code, const void* where,
                                  std::string path = {});

// The address this is called from: the location of a failure that carries
// none of its own.
[[gnu::noinline]] const void* ThisCallSite();

// Runs `step`, an operation on the file `path` names, and gives a failure
// that leaves it naming no file that name: the calls on an open file know
// no name of their own.
template <typename tStep>
decltype(auto) NamingFailures(const std::string& path, tStep&& step) {
  try {
    return step();
  } catch (tRunError& error) {
    if (error.path.empty()) error.path = path;
    throw;
  }
}
