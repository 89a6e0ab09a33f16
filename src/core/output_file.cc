#include "core/output_file.h"

#include "platform/run_error.h"

void PutFileInPlace(tFileSystem& files, const std::string& path,
                    std::span<const std::uint8_t> bytes, bool replace) {
  std::string temporary;
  const tFileHandle file = files.CreateTemporary(path, temporary);
  bool open = true;
  try {
    OnFile(path, [&] {
      files.ReplaceContents(file, bytes);
      files.FlushToDisk(file);
      open = false;  // a failed close has given the handle back all the same
      files.Close(file);
    });
    files.Rename(temporary, path, replace);
  } catch (...) {
    if (open) {
      try {
        files.Close(file);
      } catch (const tRunError&) {  // the first failure is the one to tell
      }
    }
    files.Remove(temporary);
    throw;
  }
}
