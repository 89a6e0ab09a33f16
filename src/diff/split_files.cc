#include "diff/split_files.h"

#include <algorithm>
#include <utility>

#include "core/paths.h"
#include "core/split_tree.h"
#include "model/dump_walk.h"

namespace {

class tDumpFiles final : public tSplitFiles {
 public:
  explicit tDumpFiles(tLoadedImage dump)
      : dump_(std::move(dump)), files_(SplitFilesOf(dump_.bytes())) {}

  std::size_t count() const override { return files_.size(); }
  const std::string& name(std::size_t index) const override { return files_[index].first; }
  std::span<const std::uint8_t> Bytes(std::size_t index,
                                      std::vector<std::uint8_t>&) const override {
    return files_[index].second;
  }

 private:
  tLoadedImage dump_;
  const tSplitFileSet files_;
};

// A folder's split files: their names as the programs write them, and,
// where any entry's name is in other letters, the entries' own.
struct tFolderNames {
  std::vector<std::string> names;    // in name order, placed blocks left out
  std::vector<std::string> entries;  // by the index of `names`; empty where they are the same
};

class tFolderFiles final : public tSplitFiles {
 public:
  tFolderFiles(tFileSystem& files, std::string folder, tFolderNames names)
      : files_(files), folder_(std::move(folder)), names_(std::move(names)) {}

  std::size_t count() const override { return names_.names.size(); }
  const std::string& name(std::size_t index) const override { return names_.names[index]; }
  std::span<const std::uint8_t> Bytes(std::size_t index,
                                      std::vector<std::uint8_t>& buffer) const override {
    const std::string& entry = names_.entries.empty() ? name(index) : names_.entries[index];
    return ReadWholeFileInto(files_, PathInFolder(folder_, entry), buffer);
  }

 private:
  tFileSystem& files_;
  const std::string folder_;
  const tFolderNames names_;
};

// Puts the names the programs write in place of the entries' own, which
// are in other letters, and both in the order of the former.
void UseTheProgramsNames(tFolderNames& split) {
  std::vector<std::pair<std::string, std::string>> files;  // name, entry
  files.reserve(split.names.size());
  for (std::string& entry : split.names)
    files.emplace_back(TreeFileName(*ParseTreeName(entry, true)).str(), std::move(entry));
  std::sort(files.begin(), files.end());
  split.names.clear();
  split.entries.reserve(files.size());
  for (auto& [name, entry] : files) {
    split.names.push_back(std::move(name));
    split.entries.push_back(std::move(entry));
  }
}

// The split files of `listing`, under the names the programs write; its
// placed blocks go to its others.
tFolderNames SplitFileNames(tTreeListing& listing) {
  tFolderNames split;
  split.names.reserve(listing.files.size());
  bool renamed = false;
  for (const auto& [entry, parsed] : listing.files) {
    if (parsed.kind == tTreeName::tKind::Placed) {
      listing.others.push_back(entry);
      continue;
    }
    split.names.push_back(entry);
    renamed = renamed || TreeFileName(parsed).view() != entry;
  }
  listing.files.clear();
  if (renamed) UseTheProgramsNames(split);
  return split;
}

// What `listing` holds besides its split files, by entry name, in name
// order: each other entry, and each of the entries that stand for one name.
std::vector<std::pair<std::string, std::string>> Notes(const std::string& folder,
                                                      const tTreeListing& listing) {
  std::vector<std::pair<std::string, std::string>> notes;
  for (const std::string& other : listing.others) notes.emplace_back(other, "not a split file");
  for (const std::vector<std::string>& entries : listing.ambiguous)
    for (const std::string& entry : entries)
      notes.emplace_back(entry, AmbiguityText(PathInFolder(
                                    folder, entry == entries[0] ? entries[1] : entries[0])));
  std::sort(notes.begin(), notes.end());
  return notes;
}

}  // namespace

std::unique_ptr<tSplitFiles> DumpFiles(tLoadedImage dump) {
  return std::make_unique<tDumpFiles>(std::move(dump));
}

std::unique_ptr<tSplitFiles> FolderFiles(
    tFileSystem& files, const std::string& folder,
    const std::function<void(const std::string& path, const std::string& text)>& note) {
  tTreeListing listing = ListTree(files, folder);
  tFolderNames split = SplitFileNames(listing);
  for (const auto& [name, text] : Notes(folder, listing)) note(PathInFolder(folder, name), text);
  return std::make_unique<tFolderFiles>(files, folder, std::move(split));
}
