#include "core/split_tree.h"

#include <algorithm>

#include "model/dump_format.h"

namespace {

// Takes out of `listing.files` every group of entries that stand for one
// name, into `listing.ambiguous`.
void SetAmbiguousApart(tTreeListing& listing) {
  std::map<std::string, std::vector<std::string>> by_name;
  for (const auto& [name, parsed] : listing.files) by_name[TreeFileName(parsed).str()].push_back(name);
  for (auto& [name, entries] : by_name) {
    if (entries.size() < 2) continue;
    for (const std::string& entry : entries) listing.files.erase(entry);
    listing.ambiguous.push_back(std::move(entries));
  }
  std::sort(listing.ambiguous.begin(), listing.ambiguous.end());
}

}  // namespace

tTreeListing ListTree(tFileSystem& files, const std::string& folder, bool ignore_case) {
  tTreeListing listing;
  for (tDirectoryEntry& entry : files.ListDirectory(folder)) {
    const auto parsed = entry.is_directory ? std::nullopt : ParseTreeName(entry.name, ignore_case);
    if (parsed)
      listing.files.emplace(std::move(entry.name), *parsed);
    else
      listing.others.push_back(std::move(entry.name));
  }
  std::sort(listing.others.begin(), listing.others.end());
  // Only names that match in other letters can stand for one name.
  if (ignore_case) SetAmbiguousApart(listing);
  return listing;
}

std::string AmbiguityText(const std::string& other) {
  return "ambiguous: " + other + " has the same name in other letters";
}

std::span<const std::uint8_t> ReadWholeFileInto(tFileSystem& files, const std::string& path,
                                                std::vector<std::uint8_t>& buffer) {
  const std::size_t length = files.ReadFileInto(path, buffer, LongestDumpLength).length;
  return {buffer.data(), length};  // after the read, which may move the buffer
}
