#pragma once

// A file opened through tFileSystem that closes itself: whatever way a
// step leaves, its failure's included, the file is closed, and the failure
// told is the first one, never that of the close that follows it.

#include <string>
#include <utility>

#include "platform/run_error.h"
#include "platform/system.h"

class tOpenFile {
 public:
  // Takes `handle`, which the caller has just opened with `files` (so that
  // a failed open shows the caller's own code location): the failures of
  // the steps on it name `path` (a temporary file's, the file it is written
  // beside), which must outlive the handle: held, not copied, so that a
  // block's file costs no allocation.
  tOpenFile(tFileSystem& files, tFileHandle handle, const std::string& path)
      : files_(&files), handle_(handle), path_(&path) {}

  // Closes the file if Close has not: a failure then is not told, as the
  // one on its way is the first, or the file was only read.
  ~tOpenFile();
  tOpenFile(const tOpenFile&) = delete;
  tOpenFile& operator=(const tOpenFile&) = delete;

  tFileHandle handle() const { return handle_; }
  const std::string& path() const { return *path_; }

  // Runs `step`, an operation on the file; a failure that names no file
  // names the file's path, as the calls on an open file know none.
  template <typename tStep>
  decltype(auto) Do(tStep&& step) const {
    return NamingFailures(*path_, std::forward<tStep>(step));
  }

  // Closes the file now; a failure throws, naming the path. A file written
  // is closed so, so that a failure only the close shows is told. Inlined,
  // so that a failed close shows its caller's code location; a failed
  // close has given the handle back all the same, and is not closed again.
  [[gnu::always_inline]] void Close() {
    tFileSystem* const files = std::exchange(files_, nullptr);
    if (files == nullptr) return;
    try {
      files->Close(handle_);
    } catch (tRunError& error) {
      if (error.path.empty()) error.path = *path_;
      throw;
    }
  }

 private:
  tFileSystem* files_;  // null once closed
  tFileHandle handle_;
  const std::string* path_;
};
