/*
 * Creates, fills and closes in that order, with tOpenFile holding the handle between the steps.
 */
#include "core/whole_file.h"

#include "core/open_file.h"

void WriteWholeFile(tFileSystem& files, const std::string& path,
                    std::span<const std::uint8_t> bytes) {
  tOpenFile file(files, files.Create(path, tCreateKind::Overwritten), path);
  file.Do([&] { files.ReplaceContents(file.handle(), bytes); });
  file.Close();
}
