/*
 * Puts a dump and a folder behind one interface, so that a caller can walk either by index. The
 * dump's side works out its whole file set when built and hands out views of the image it owns;
 * the folder's side keeps only the listing and reads a file anew on each call for its bytes.
 */
#include "diff/split_files.h"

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
  // Must stay declared before files_, whose spans point into this image: members are built in this
  // order, so the split sees the image already moved in.
  tLoadedImage dump_;
  const tSplitFileSet files_;
};

class tFolderFiles final : public tSplitFiles {
 public:
  tFolderFiles(tFileSystem& files, std::string folder, tComparedFolder split)
      : files_(files), folder_(std::move(folder)), split_(std::move(split)) {}

  std::size_t count() const override { return split_.names.size(); }
  const std::string& name(std::size_t index) const override { return split_.names[index]; }
  std::span<const std::uint8_t> Bytes(std::size_t index,
                                      std::vector<std::uint8_t>& buffer) const override {
    // The path takes the entry's own spelling, which may differ in its letters from name(index).
    return ReadWholeFileInto(files_, PathInFolder(folder_, split_.EntryOf(index)), buffer);
  }

 private:
  // Not owned; it must outlive this object.
  tFileSystem& files_;
  const std::string folder_;
  const tComparedFolder split_;
};

}  // namespace

std::unique_ptr<tSplitFiles> DumpFiles(tLoadedImage dump) {
  return std::make_unique<tDumpFiles>(std::move(dump));
}

std::unique_ptr<tSplitFiles> FolderFiles(
    tFileSystem& files, const std::string& folder,
    const std::function<void(const std::string& path, const std::string& text)>& note) {
  tComparedFolder split = ComparedFilesOf(ListTree(files, folder), FolderPrefix(folder));
  for (const auto& [path, text] : split.notes) note(path, text);
  // Already handed over, the notes need not live as long as the returned object.
  split.notes.clear();
  return std::make_unique<tFolderFiles>(files, folder, std::move(split));
}
