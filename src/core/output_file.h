#pragma once

// Putting a whole output file in place in one step, so that a run that
// fails or is killed leaves what stood at its name as it was.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/whole_file.h"
#include "platform/system.h"

// Refuses, naming `path`, what a new file may not take the place of: a
// device (tErrorKind::NotRegularFile), which a rename would swap for a
// file, and a folder (tErrorKind::AccessDenied). A file, a link, a FIFO or
// a socket may be replaced, and nothing standing there is fine.
void CheckOutputPlace(tFileSystem& files, const std::string& path);

// Refuses an output that may not be written: what CheckOutputPlace
// refuses, then, unless `replace`, anything standing at its name ("the file
// exists; --force replaces it", the programs' option for it).
void CheckOutputMayBeWritten(tFileSystem& files, const tOutputName& output, bool replace);

// Writes `bytes` to a new temporary file beside `path`, flushes it to the
// disk and renames it to `path`; what stands at `path` is checked by
// CheckOutputPlace before anything is written and again just before the
// rename. Where a file stands at `path`, it is replaced only when `replace`
// is true; otherwise the rename fails, so that a file that appeared there
// meanwhile is kept. On any failure the temporary file is removed before
// the failure goes on; every failure names `path`.
void PutFileInPlace(tFileSystem& files, const std::string& path,
                    std::span<const std::uint8_t> bytes, bool replace);
void PutFileInPlace(tFileSystem& files, const std::string& path, std::string_view text,
                    bool replace);

// As PutFileInPlace, the temporary file's bytes written by `write`, which
// is given the open file and writes it with AppendContents a piece at a
// time, so that the bytes need never be held whole. A failure that `write`
// throws is as any other: the temporary file is removed, `path` left as it
// was, and the failure goes on naming what it named.
void PutWrittenFileInPlace(tFileSystem& files, const std::string& path,
                           const std::function<void(tFileHandle file)>& write, bool replace);
