/*
 * Lists and reads folders through the tFileSystem handed in, leaving the sorting to
 * SortFolderEntries and the joining to PathInFolder.
 */
#include "core/split_tree.h"

#include "core/paths.h"
#include "model/dump_format.h"

tTreeListing ListTree(tFileSystem& files, const std::string& folder, bool ignore_case) {
  std::vector<tFolderEntry> entries;
  for (tDirectoryEntry& entry : files.ListDirectory(folder))
    entries.push_back({std::move(entry.name), entry.is_directory});
  return SortFolderEntries(std::move(entries), ignore_case);
}

std::string FolderPrefix(const std::string& folder) { return PathInFolder(folder, ""); }

std::span<const std::uint8_t> ReadWholeFileInto(tFileSystem& files, const std::string& path,
                                                std::vector<std::uint8_t>& buffer) {
  // The buffer stays at 3000 bytes when "short" follows a 3000-byte file, so this length, 5,
  // bounds the span.
  const std::size_t length = files.ReadFileInto(path, buffer, LongestDumpLength).length;
  return {buffer.data(), length};  // after the read, which may move the buffer
}
