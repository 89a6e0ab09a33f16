#include "core/split_tree.h"

#include <algorithm>

#include "model/dump_format.h"

tTreeListing ListTree(tFileSystem& files, const std::string& folder) {
  tTreeListing listing;
  for (tDirectoryEntry& entry : files.ListDirectory(folder)) {
    const auto parsed = entry.is_directory ? std::nullopt : ParseTreeName(entry.name);
    if (parsed)
      listing.files.emplace(std::move(entry.name), *parsed);
    else
      listing.others.push_back(std::move(entry.name));
  }
  std::sort(listing.others.begin(), listing.others.end());
  return listing;
}

std::span<const std::uint8_t> ReadWholeFileInto(tFileSystem& files, const std::string& path,
                                                std::vector<std::uint8_t>& buffer) {
  const std::size_t length = files.ReadFileInto(path, buffer, LongestDumpLength).length;
  return {buffer.data(), length};  // after the read, which may move the buffer
}
