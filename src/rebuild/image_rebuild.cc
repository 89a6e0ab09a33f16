#include "rebuild/image_rebuild.h"

#include <algorithm>
#include <cstring>

#include "core/parallel_jobs.h"
#include "core/paths.h"
#include "model/dump_walk.h"
#include "platform/run_error.h"
#include "text/hex_text.h"

namespace {

// The folders a block's file comes from, by number: the tree, then the
// placed-block folders in the order given.
constexpr std::uint32_t TreeSource = 0;

// Reads the file at `path`, which must be exactly `wanted` bytes long and
// not be `output`, into `buffer`; `offset` is where those bytes go in the
// image.
void ReadExactly(tFileSystem& files, const std::string& path, const tOutputFile& output,
                 std::vector<std::uint8_t>& buffer, std::size_t wanted, std::uint32_t offset) {
  const auto refuse = [&](const std::string& length) {
    ThrowDescribed(path, "wrong length: " + length + " bytes where the dump holds " +
                             std::to_string(wanted) + " at " + DWordToHex(offset));
  };
  tFileRead read;
  try {
    read = files.ReadFileInto(path, buffer, wanted);
  } catch (const tRunError& error) {
    if (error.kind != tErrorKind::InputTooLarge) throw;
    refuse("more than " + std::to_string(wanted));
  }
  output.RefuseInput(read.identity, "the output would overwrite " + path);
  if (read.length != wanted) refuse(std::to_string(read.length));
}

// A file of a folder and the place in the image it goes to.
struct tFileJob {
  const std::pair<const std::string, tTreeName>* entry;  // of its folder's listing
  std::uint32_t offset;
  std::uint32_t source;  // the number of its folder
};

class tRebuilder {
 public:
  tRebuilder(std::span<std::uint8_t> image, const tSourceFolder& tree,
             const std::vector<tSourceFolder>& placed, const tOutputFile& output,
             tFileSystem& files)
      : image_(image),
        length_(static_cast<std::uint32_t>(image.size())),
        tree_(tree),
        placed_(placed),
        output_(output),
        files_(files),
        filled_by_(UnitCount(length_) * BlocksPerUnit) {
    sources_.push_back(&tree);
    for (const tSourceFolder& folder : placed) sources_.push_back(&folder);
  }

  // Each step decides where its files go, then ReadDecided takes them; the
  // headers come first, as they decide where the block files go.
  void DecideHeaders();
  void DecideBlocks();
  void DecidePlacedBlocks();
  void ReadDecided();

  tRebuildOutcome Outcome();

 private:
  void Decide(const std::pair<const std::string, tTreeName>& entry, std::uint32_t offset,
              std::uint32_t source);
  void LeaveOut(std::string path, std::string reason) {
    outcome_.left_out.push_back({std::move(path), std::move(reason)});
  }
  void LeaveOutOthers(const tSourceFolder& folder, std::size_t first_note);
  void DecidePlacedBlocksOf(std::uint32_t source);
  void RefuseSecondFile(const std::string& path, std::uint32_t offset, std::uint16_t number) const;
  // Reads the file of `job` into `buffer` and writes it into the image,
  // noting the block in `changed` where its bytes differ there. Touches
  // nothing another job touches, so that jobs may run at once.
  void Take(const tFileJob& job, std::vector<std::uint8_t>& buffer,
            std::vector<tChangedBlock>& changed) const;

  const std::span<std::uint8_t> image_;
  const std::uint32_t length_;
  const tSourceFolder& tree_;
  const std::vector<tSourceFolder>& placed_;
  const tOutputFile& output_;
  tFileSystem& files_;
  std::vector<const tSourceFolder*> sources_;  // by number
  // By block position: the number of the folder whose file goes there.
  std::vector<std::optional<std::uint32_t>> filled_by_;
  std::vector<tFileJob> jobs_;            // decided, not yet read
  tRebuildOutcome outcome_;
};

void tRebuilder::Decide(const std::pair<const std::string, tTreeName>& entry, std::uint32_t offset,
                        std::uint32_t source) {
  filled_by_[offset / BlockSize] = source;
  jobs_.push_back({&entry, offset, source});
}

void tRebuilder::Take(const tFileJob& job, std::vector<std::uint8_t>& buffer,
                      std::vector<tChangedBlock>& changed) const {
  const std::size_t wanted = BlockBytesInImage(job.offset, length_);
  ReadExactly(files_, PathInFolder(sources_[job.source]->path, job.entry->first), output_, buffer,
              wanted, job.offset);
  std::uint8_t* const place = image_.data() + job.offset;
  if (std::memcmp(place, buffer.data(), wanted) == 0) return;
  std::memcpy(place, buffer.data(), wanted);
  changed.push_back({job.offset, TreeFileName(job.entry->second)});
}

void tRebuilder::ReadDecided() {
  const std::size_t workers = WorkersFor(jobs_.size());
  std::vector<std::vector<std::uint8_t>> buffers(workers, std::vector<std::uint8_t>(BlockSize));
  std::vector<std::vector<tChangedBlock>> changed(workers);
  const std::optional<tJobFailure> failure =
      RunJobs(jobs_.size(), workers, [&](std::size_t index, std::size_t worker) {
        Take(jobs_[index], buffers[worker], changed[worker]);
      });
  if (failure) std::rethrow_exception(failure->error);
  for (const std::vector<tChangedBlock>& blocks : changed)
    outcome_.changed.insert(outcome_.changed.end(), blocks.begin(), blocks.end());
  jobs_.clear();
}

void tRebuilder::DecideHeaders() {
  for (const auto& entry : tree_.listing.files) {
    const tTreeName& parsed = entry.second;
    if (parsed.kind != tTreeName::tKind::Header) continue;
    if (parsed.offset % UnitSize != 0 || parsed.offset >= length_)
      LeaveOut(PathInFolder(tree_.path, entry.first), "the dump has no unit there");
    else
      Decide(entry, parsed.offset, TreeSource);
  }
}

void tRebuilder::DecideBlocks() {
  const tKeptBlocks kept(image_);
  // As many as the tree's names at most, without a copy's worth of slack.
  std::size_t placed_names = 0;
  for (const tSourceFolder& folder : placed_) placed_names += folder.listing.files.size();
  jobs_.reserve(tree_.listing.files.size() + placed_names);
  for (const auto& entry : tree_.listing.files) {
    const tTreeName& parsed = entry.second;
    if (parsed.kind == tTreeName::tKind::Header) continue;
    std::string path = PathInFolder(tree_.path, entry.first);
    if (parsed.kind == tTreeName::tKind::Placed) {
      LeaveOut(std::move(path), "placed blocks are taken from --blocks folders only");
    } else if (parsed.number == FreeBlockNumber) {
      LeaveOut(std::move(path), "FFFF marks free blocks, which the split writes no file of");
    } else if (const std::optional<std::uint32_t> offset = kept.OffsetOf(parsed.number)) {
      Decide(entry, *offset, TreeSource);
    } else {
      LeaveOut(std::move(path), "no header names " + WordToHex(parsed.number));
    }
  }
  LeaveOutOthers(tree_, 0);
}

void tRebuilder::RefuseSecondFile(const std::string& path, std::uint32_t offset,
                                  std::uint16_t number) const {
  const std::optional<std::uint32_t> filler = filled_by_[offset / BlockSize];
  if (!filler) return;
  const std::string other =
      *filler == TreeSource
          ? PathInFolder(tree_.path, BlockFileName(number).view())
          : PathInFolder(sources_[*filler]->path, PlacedBlockFileName(number, offset).view());
  ThrowDescribed(path, other + " also fills " + DWordToHex(offset));
}

void tRebuilder::DecidePlacedBlocks() {
  for (std::uint32_t source = TreeSource + 1; source < sources_.size(); ++source)
    DecidePlacedBlocksOf(source);
}

void tRebuilder::DecidePlacedBlocksOf(std::uint32_t source) {
  const tSourceFolder& folder = *sources_[source];
  const std::size_t first_note = outcome_.left_out.size();
  for (const auto& entry : folder.listing.files) {
    const tTreeName& parsed = entry.second;
    std::string path = PathInFolder(folder.path, entry.first);
    if (parsed.kind != tTreeName::tKind::Placed) {
      LeaveOut(std::move(path), "header and block files are taken from the tree only");
      continue;
    }
    const std::uint32_t offset = parsed.offset;
    if (offset % BlockSize != 0 || offset % UnitSize == 0 || offset >= length_)
      ThrowDescribed(path,
                     DWordToHex(offset) + " is not the offset of a block 1 to 255 of the dump");
    const std::uint16_t named =
        BlockNumberAt(image_, offset - offset % UnitSize, offset % UnitSize / BlockSize);
    if (named != parsed.number)
      ThrowDescribed(path, "the header names " + WordToHex(named) + " at " + DWordToHex(offset) +
                               ", not " + WordToHex(parsed.number));
    RefuseSecondFile(path, offset, parsed.number);
    Decide(entry, offset, source);
  }
  LeaveOutOthers(folder, first_note);
}

// Notes the entries of `folder` that no program writes, then puts the
// folder's notes, from `first_note` on, in name order.
void tRebuilder::LeaveOutOthers(const tSourceFolder& folder, std::size_t first_note) {
  for (const std::string& name : folder.listing.others)
    LeaveOut(PathInFolder(folder.path, name), "not a split file");
  std::sort(outcome_.left_out.begin() + static_cast<std::ptrdiff_t>(first_note),
            outcome_.left_out.end(),
            [](const tLeftOutFile& a, const tLeftOutFile& b) { return a.path < b.path; });
}

tRebuildOutcome tRebuilder::Outcome() {
  std::sort(outcome_.changed.begin(), outcome_.changed.end(),
            [](const tChangedBlock& a, const tChangedBlock& b) { return a.offset < b.offset; });
  return std::move(outcome_);
}

}  // namespace

tRebuildOutcome RebuildImage(std::span<std::uint8_t> image, const tSourceFolder& tree,
                             const std::vector<tSourceFolder>& placed, const tOutputFile& output,
                             tFileSystem& files) {
  tRebuilder rebuilder(image, tree, placed, output, files);
  rebuilder.DecideHeaders();
  rebuilder.ReadDecided();
  rebuilder.DecideBlocks();
  rebuilder.DecidePlacedBlocks();
  rebuilder.ReadDecided();
  return rebuilder.Outcome();
}
