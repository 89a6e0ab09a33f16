#pragma once

#include <exception>
#include <string>

// What went wrong in a failed run. Each kind is one row of the error table
// (DescribeError in core/error_text.h).
enum class tErrorKind {
  FileNotFound,      // the file itself does not exist
  InvalidFilename,   // a directory on the path is missing or is not a directory
  TooManyOpenFiles,  // the process may open no more files
  AccessDenied,      // the access asked for is refused
  DiskFull,          // a write stored fewer bytes than asked
  OtherIo,           // any other refusal; native_code holds the system's number
  OutOfMemory,       // a buffer could not be allocated
  InputTooLarge,     // the input does not fit the tool's 32-bit file size
  NotRegularFile,    // a pipe, a device or a socket where a regular file must be
  BrokenPipe,        // standard output is a pipe nobody reads any more
  BebeForm,          // the dump is in the form the programs refuse
  Refused,           // the program refuses what it was asked; `reason` says why
};

// The programs' one error: thrown where an operation fails, caught only at
// the entry (RunProgram in core/program_entry.h), which turns it into the
// program's report and exit status.
struct tRunError : std::exception {
  tRunError(tErrorKind kind, int native_code, const void* where)
      : kind(kind), native_code(native_code), where(where) {}
  tRunError(std::string reason, const void* where)
      : kind(tErrorKind::Refused), native_code(0), where(where), reason(std::move(reason)) {}
  const char* what() const noexcept override { return "quarnix3 run error"; }

  tErrorKind kind;
  int native_code;    // the system's own error number, 0 where there is none
  // Code address of the failed operation; null only for an error made up
  // outside any operation, as a test does.
  const void* where;
  std::string reason;  // what a refusal says
};

// Throws a tRunError located at the caller's call site.
[[noreturn, gnu::noinline]] void ThrowRunError(tErrorKind kind,
                                               int native_code = 0);

// Throws a refusal saying `reason`, located at the caller's call site.
[[noreturn, gnu::noinline]] void ThrowRefusal(std::string reason);

// Throws a tRunError located at `where`.
[[noreturn]] void ThrowRunErrorAt(tErrorKind kind, int native_code,
                                  const void* where);

// The address this is called from: the location of a failure that carries
// none of its own.
[[gnu::noinline]] const void* ThisCallSite();
