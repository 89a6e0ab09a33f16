/*
 * Writes an output under a temporary name and renames it once it is complete. Both PutFileInPlace
 * overloads end in PutWrittenFileInPlace, which checks the place, creates the temporary file,
 * writes, flushes, closes, checks again and renames. CheckOutputMayBeWritten makes the same check
 * of the place, and one for an existing entry, without writing anything.
 */
#include "core/output_file.h"

#include "platform/run_error.h"

void CheckOutputPlace(tFileSystem& files, const std::string& path) {
  switch (files.KindAt(path)) {
    case tEntryKind::Device: ThrowRunError(tErrorKind::NotRegularFile, path);
    case tEntryKind::Directory: ThrowRunError(tErrorKind::AccessDenied, path);
    case tEntryKind::None:
    case tEntryKind::RegularFile:
    case tEntryKind::Other: return;
  }
}

void PutFileInPlace(tFileSystem& files, const std::string& path,
                    std::span<const std::uint8_t> bytes, bool replace) {
  PutWrittenFileInPlace(files, path, [&](tFileHandle file) { files.ReplaceContents(file, bytes); },
                        replace);
}

void CheckOutputMayBeWritten(tFileSystem& files, const tOutputName& output, bool replace) {
  CheckOutputPlace(files, output.path);
  if (output.entry && !replace) ThrowDescribed(output.path, "the file exists; --force replaces it");
}

void PutWrittenFileInPlace(tFileSystem& files, const std::string& path,
                           const std::function<void(tFileHandle file)>& write, bool replace) {
  CheckOutputPlace(files, path);
  std::string temporary;
  // Stays outside the try block: if this throws, there is no handle to close.
  const tFileHandle file = files.CreateTemporary(path, temporary);
  bool open = true;
  try {
    OnFile(path, [&] {
      write(file);
      files.FlushToDisk(file);
      open = false;  // a failed close has given the handle back all the same
      files.Close(file);
    });
    // Writing may take long, and a device or folder may have come to stand at the name since the
    // first check.
    CheckOutputPlace(files, path);
    files.Rename(temporary, path, replace);
  } catch (...) {
    // Still true when the write or the flush failed; after a close was tried, the handle must not
    // be closed again.
    if (open) {
      try {
        files.Close(file);
      } catch (const tRunError&) {  // the first failure is the one to tell
      }
    }
    // Comes after the close, since some systems do not remove a file that is still open.
    files.Remove(temporary);
    throw;
  }
}

void PutFileInPlace(tFileSystem& files, const std::string& path, std::string_view text,
                    bool replace) {
  PutFileInPlace(files, path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                 replace);
}
