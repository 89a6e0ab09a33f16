#include "diff/split_files.h"

#include <algorithm>
#include <utility>

#include "core/dump_walk.h"
#include "core/split_tree.h"

namespace {

class tDumpFiles final : public tSplitFiles {
 public:
  explicit tDumpFiles(tLoadedImage dump)
      : dump_(std::move(dump)), files_(SplitFilesOf(dump_.image, dump_.length)) {}

  bool Next() override {
    at_ = started_ ? std::next(at_) : files_.begin();
    started_ = true;
    return at_ != files_.end();
  }
  const std::string& name() const override { return at_->first; }
  std::string path() const override { return at_->first; }  // in memory: nothing fails
  std::span<const std::uint8_t> Bytes() override { return at_->second; }

 private:
  tLoadedImage dump_;
  std::map<std::string, std::span<const std::uint8_t>> files_;
  std::map<std::string, std::span<const std::uint8_t>>::const_iterator at_;
  bool started_ = false;
};

class tFolderFiles final : public tSplitFiles {
 public:
  tFolderFiles(tFileSystem& files, std::string folder, std::map<std::string, tTreeName> names)
      : files_(files), folder_(std::move(folder)), names_(std::move(names)) {}

  bool Next() override {
    at_ = started_ ? std::next(at_) : names_.begin();
    started_ = true;
    while (at_ != names_.end() && at_->second.kind == tTreeName::tKind::Placed) ++at_;
    return at_ != names_.end();
  }
  const std::string& name() const override { return at_->first; }
  std::string path() const override { return PathInFolder(folder_, name()); }
  std::span<const std::uint8_t> Bytes() override {
    return ReadWholeFileInto(files_, path(), buffer_);
  }

 private:
  tFileSystem& files_;
  const std::string folder_;
  const std::map<std::string, tTreeName> names_;  // placed blocks skipped
  std::map<std::string, tTreeName>::const_iterator at_;
  bool started_ = false;
  std::vector<std::uint8_t> buffer_;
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
  for (const auto& [name, parsed] : listing.files)
    if (parsed.kind == tTreeName::tKind::Placed) others.push_back(name);
  std::sort(others.begin(), others.end());
  for (const std::string& other : others) not_split(PathInFolder(folder, other));
  return std::make_unique<tFolderFiles>(files, folder, std::move(listing.files));
}
