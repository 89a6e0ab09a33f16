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

class tFolderFiles final : public tSplitFiles {
 public:
  tFolderFiles(tFileSystem& files, std::string folder, std::vector<std::string> names)
      : files_(files), folder_(std::move(folder)), names_(std::move(names)) {}

  std::size_t count() const override { return names_.size(); }
  const std::string& name(std::size_t index) const override { return names_[index]; }
  std::span<const std::uint8_t> Bytes(std::size_t index,
                                      std::vector<std::uint8_t>& buffer) const override {
    return ReadWholeFileInto(files_, PathInFolder(folder_, name(index)), buffer);
  }

 private:
  tFileSystem& files_;
  const std::string folder_;
  const std::vector<std::string> names_;  // in name order, placed blocks left out
};

}  // namespace

std::unique_ptr<tSplitFiles> DumpFiles(tLoadedImage dump) {
  return std::make_unique<tDumpFiles>(std::move(dump));
}

std::unique_ptr<tSplitFiles> FolderFiles(
    tFileSystem& files, const std::string& folder,
    const std::function<void(const std::string& path)>& not_split) {
  tTreeListing listing = ListTree(files, folder);
  std::vector<std::string>& others = listing.others;
  std::vector<std::string> split_names;
  split_names.reserve(listing.files.size());
  for (const auto& [name, parsed] : listing.files)
    (parsed.kind == tTreeName::tKind::Placed ? others : split_names).push_back(name);
  listing.files.clear();
  std::sort(others.begin(), others.end());
  for (const std::string& other : others) not_split(PathInFolder(folder, other));
  return std::make_unique<tFolderFiles>(files, folder, std::move(split_names));
}
