#include "model/edited_dump.h"

#include <algorithm>

#include "model/dump_walk.h"

void tDumpEdits::SetByte(std::uint32_t offset, std::uint8_t value) {
  blocks_[offset - offset % BlockSize].bytes[offset % BlockSize] = value;
}

void tDumpEdits::TakeFile(std::uint32_t block_offset, std::span<const std::uint8_t> bytes) {
  tBlockEdits& block = blocks_[block_offset];
  block.file.emplace(bytes.begin(), bytes.end());
  block.bytes.clear();
}

const tDumpEdits::tBlockEdits* tDumpEdits::EditsOf(std::uint32_t block_offset) const {
  const auto found = blocks_.find(block_offset);
  return found == blocks_.end() ? nullptr : &found->second;
}

std::vector<std::uint8_t> tDumpEdits::Applied(std::uint32_t block_offset,
                                              std::span<const std::uint8_t> base) const {
  const tBlockEdits* block = EditsOf(block_offset);
  if (block == nullptr) return {base.begin(), base.end()};
  std::vector<std::uint8_t> bytes = block->file ? *block->file : std::vector(base.begin(), base.end());
  for (const auto& [at, value] : block->bytes)
    if (at < bytes.size()) bytes[at] = value;
  return bytes;
}

std::vector<tByteRange> tDumpEdits::ChangedRanges(std::uint32_t block_offset,
                                                  std::span<const std::uint8_t> base) const {
  if (EditsOf(block_offset) == nullptr) return {};
  return DifferingRanges(base, Applied(block_offset, base));
}

tEditsInPlace::tEditsInPlace(std::span<std::uint8_t> image, const tDumpEdits& edits) : image_(image) {
  for (const auto& [offset, block] : edits.blocks()) {
    if (offset >= image.size()) continue;
    const std::span<std::uint8_t> bytes = image.subspan(offset, BlockBytesInImage(offset, ImageLength(image)));
    std::vector<std::uint8_t> edited = edits.Applied(offset, bytes);
    edited.resize(bytes.size());
    originals_.emplace_back(offset, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    std::copy(edited.begin(), edited.end(), bytes.begin());
  }
}

tEditsInPlace::~tEditsInPlace() {
  for (const auto& [offset, bytes] : originals_) std::copy(bytes.begin(), bytes.end(), image_.begin() + offset);
}

std::string SavedDumpName(std::string_view name, std::string_view tag) {
  const std::size_t dot = name.rfind('.');
  const std::size_t stem = dot == std::string_view::npos || dot == 0 ? name.size() : dot;
  return std::string(name.substr(0, stem)) + "-" + std::string(tag) + std::string(name.substr(stem));
}

tEditedSave::tEditedSave(tImage dump, const tTreeListing* tree, std::string tree_prefix,
                         std::string edits_prefix, const tDumpEdits& edits)
    : image_(dump),
      tree_(tree),
      edits_(edits),
      tree_listing_(tree ? *tree : tTreeListing{}),
      rebuild_(image_, {std::move(tree_prefix), &tree_listing_}, {{std::move(edits_prefix), &edits_listing_}}) {
  AddEditedHeaders();
}

// Each edited header the tree has no file of gets one, under the name the
// split gives it. An edit past the dump's end (of a longer dump, kept when
// this one took its place) stands for no block, here and below.
void tEditedSave::AddEditedHeaders() {
  std::vector<std::uint32_t> in_tree;
  for (const auto& [entry, parsed] : tree_listing_.files)
    if (parsed.kind == tTreeName::tKind::Header) in_tree.push_back(parsed.offset);
  std::sort(in_tree.begin(), in_tree.end());
  for (const auto& [offset, block] : edits_.blocks())
    if (offset % UnitSize == 0 && offset < image_.length() &&
        !std::binary_search(in_tree.begin(), in_tree.end(), offset))
      tree_listing_.files.emplace(HeaderFileName(offset).str(), tTreeName{tTreeName::tKind::Header, offset, 0});
}

// Each edited block that no tree file fills, under the headers as they now
// are, gets a placed file of the number they name there.
void tEditedSave::AddEditedBlocks() {
  std::vector<std::uint32_t> filled;
  for (const tRebuildFile& file : rebuild_.files()) filled.push_back(file.offset);
  std::sort(filled.begin(), filled.end());
  for (const auto& [offset, block] : edits_.blocks()) {
    if (offset % UnitSize == 0 || offset >= image_.length() || std::binary_search(filled.begin(), filled.end(), offset))
      continue;
    const std::uint32_t unit = offset - offset % UnitSize;
    const std::uint16_t number = BlockNumberAt(image_.Block(unit), 0, offset % UnitSize / BlockSize);
    edits_listing_.files.emplace(PlacedBlockFileName(number, offset).str(),
                                 tTreeName{tTreeName::tKind::Placed, offset, number});
  }
}

std::optional<tRefusal> tEditedSave::ListingRefusal() const {
  return tree_ ? AmbiguityRefusal(rebuild_.PrefixOf(0), *tree_) : std::nullopt;
}

std::optional<tRefusal> tEditedSave::DecideBlocks() {
  rebuild_.DecideTreeBlocks();
  AddEditedBlocks();
  return rebuild_.DecidePlacedBlocks();
}

bool tEditedSave::FromTree(const tRebuildFile& file) const {
  const tDumpEdits::tBlockEdits* block = edits_.EditsOf(file.offset);
  return file.folder == 0 && tree_ != nullptr && tree_->files.contains(*file.entry) &&
         !(block != nullptr && block->file);
}

std::optional<tRefusal> tEditedSave::LengthRefusal(const tRebuildFile& file,
                                                   std::size_t tree_length) const {
  if (FromTree(file)) return rebuild_.LengthRefusal(file, tree_length);
  const tDumpEdits::tBlockEdits* block = edits_.EditsOf(file.offset);
  if (block != nullptr && block->file) return rebuild_.LengthRefusal(file, block->file->size());
  return std::nullopt;
}

std::optional<tRefusal> tEditedSave::Take(const tRebuildFile& file,
                                          std::span<const std::uint8_t> tree_bytes) {
  const std::span<const std::uint8_t> base =
      FromTree(file) ? tree_bytes : image_.base().subspan(file.offset, file.length);
  if (edits_.EditsOf(file.offset) == nullptr) return rebuild_.Take(file, base, changed_);
  return rebuild_.Take(file, edits_.Applied(file.offset, base), changed_);
}

tRebuildOutcome tEditedSave::Outcome() {
  rebuild_.Taken(changed_);
  changed_.clear();
  return rebuild_.Outcome();
}

std::vector<tOfferedFile> tEditedSave::OfferedFiles() const {
  const tKeptBlocks kept(image_.length(), [&](std::uint32_t unit) { return image_.Block(unit); });
  std::vector<tOfferedFile> files;
  for (const auto& [offset, bytes] : image_.changes()) {
    const std::uint32_t unit = offset - offset % UnitSize;
    tSplitName name = HeaderFileName(unit);
    if (offset != unit) {
      const std::uint16_t number = BlockNumberAt(image_.Block(unit), 0, offset % UnitSize / BlockSize);
      name = number != FreeBlockNumber && kept.OffsetOf(number) == offset
                 ? BlockFileName(number)
                 : PlacedBlockFileName(number, offset);
    }
    files.push_back({name, offset, bytes});
  }
  return files;
}
