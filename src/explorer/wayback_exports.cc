// The way back, as the explorer page calls it: a split tree opened beside
// the dump in slot A and compared with it as quarnix3-diff compares them,
// the page's edits and the dump saved as quarnix3-rebuild writes it, and
// several reads voted as quarnix3-merge votes them. Every rule and every
// word is the model's; this is glue, as model_exports.cc is.
//
// The page hands over what it reads: a dropped folder's names and sizes
// first, then each file's bytes where qx_file_buffer says, when a call
// asks for them, one at a time. A text comes back as the address of a
// string ending in NUL, valid until the next call; "none" as 0 or as all
// bits set. A tree's paths are joined by "/", as the page names them.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/edited_dump.h"
#include "model/error_texts.h"
#include "model/none.h"
#include "model/program_line.h"
#include "model/split_comparison.h"
#include "model/tree_listing.h"
#include "model/tree_rebuild.h"
#include "model/vote_words.h"
#include "model_slots.h"

namespace {

constexpr char Separator = '/';
constexpr std::uint32_t Failed = None;

// Puts a fresh `state` in place of the one before, which may hold what
// cannot be assigned.
template <typename tState>
void Renew(tState& state) {
  state.~tState();
  new (&state) tState();
}

std::string said;
const char* Say(std::string value) {
  said = std::move(value);
  return said.c_str();
}
const char* SayRefusal(const std::optional<tRefusal>& refusal) {
  return refusal ? Say(PathLine(refusal->path, refusal->text, Separator)) : nullptr;
}

// What the page writes for the next call to read: names and texts, each
// ended by NUL.
std::vector<char> typed;
std::vector<std::string> TypedTexts(std::size_t length) {
  std::vector<std::string> texts;
  std::string_view rest(typed.data(), std::min(length, typed.size()));
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\0'), rest.size());
    texts.emplace_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return texts;
}

// One file's bytes at a time, as the page reads them; malloc's, so that a
// file the memory cannot hold is told, not a trap.
struct tFileBuffer {
  std::uint8_t* bytes = nullptr;
  std::size_t room = 0;
  std::span<const std::uint8_t> first(std::size_t length) const { return {bytes, std::min(length, room)}; }
};
tFileBuffer file_buffer;

// The dump in slot A as a comparison or a save found it: what was worked
// out from it is of no other.
struct tDumpSeen {
  std::uint32_t fits = 0;
  bool Still() const { return fits == slots[0].region.fits && !slots[0].map.states.empty(); }
};

}  // namespace

// Room for `length` bytes of names or text, each ended by NUL, that the
// next call reads.
EXPORT(qx_text_buffer) char* TextBuffer(std::uint32_t length) {
  typed.assign(length, '\0');
  return typed.data();
}

// Room for a file's `length` bytes, which the next call reads; 0 when the
// memory cannot hold them.
EXPORT(qx_file_buffer) std::uint8_t* FileBuffer(std::uint32_t length) {
  if (file_buffer.bytes == nullptr || length > file_buffer.room) {
    void* grown = std::realloc(file_buffer.bytes, std::max<std::size_t>(length, BlockSize));
    if (grown == nullptr) return nullptr;
    file_buffer = {static_cast<std::uint8_t*>(grown), std::max<std::size_t>(length, BlockSize)};
  }
  return file_buffer.bytes;
}

// A split tree opened beside the dump in slot A: the page gives its
// entries' count, then writes each entry's size (as a double, the
// browser's number) and whether it is a folder where qx_tree_sizes and
// qx_tree_folders say, and the folder's path prefix ("_dump.raw/") and the
// entries' names, each ended by NUL, in the text buffer; qx_tree_list
// sorts them as the programs do.

namespace {

struct tOpenTree {
  std::string prefix;
  std::vector<std::string> names;  // the page's entries, in its order
  std::vector<double> sizes;
  std::vector<std::uint8_t> folders;
  bool listed = false;
  tTreeListing listing;
  std::unordered_map<std::string_view, std::uint32_t> index_of;  // by entry name
  tComparedFolder compared;  // as quarnix3-diff reads the folder

  std::uint32_t IndexOf(std::string_view entry) const { return index_of.at(entry); }
  // The size of an entry, as a count that a file's length is compared with.
  std::size_t SizeOf(std::uint32_t index) const {
    return static_cast<std::size_t>(std::min<double>(sizes[index], LongestDumpLength + 1.0));
  }
};
tOpenTree tree;

// The comparison of the dump in slot A with the tree, as quarnix3-diff
// DUMP TREE makes it.
struct tTreeComparison {
  tDumpSeen dump;
  tSplitFileSet dump_files;
  // Where the dump's split takes each number's file from, as compared: the
  // map the page shows may be of the dump as edited since.
  std::optional<tKeptBlocks> kept;
  std::optional<tSplitComparison> comparison;
  std::vector<std::uint32_t> wanted;  // the pairs whose tree file the page reads
  std::size_t end = 0;                // of the pairs compared, before a file too large
  std::optional<tRefusal> failure;
  std::vector<tDifference> differences;
  std::vector<std::string> lines;
  std::vector<std::uint8_t> same;  // by entry: its file found the same as the dump's
  bool whole = false;              // every file compared
};
tTreeComparison comparison;

std::vector<std::string_view> ViewsOf(const tSplitFileSet& files) {
  std::vector<std::string_view> views;
  for (const auto& file : files) views.push_back(file.first);
  return views;
}
std::vector<std::string_view> ViewsOf(const std::vector<std::string>& names) {
  return {names.begin(), names.end()};
}

// Where each of the first `end` pairs needs the tree's file, up to one
// too large for any program to read, which ends the comparison as it ends
// quarnix3-diff's run.
void ChooseWanted(tTreeComparison& c) {
  const std::span<const tNamePair> pairs = c.comparison->pairs();
  c.end = pairs.size();
  for (std::uint32_t k = 0; k < pairs.size(); ++k) {
    if (!c.comparison->BothHave(k)) continue;
    const std::string& entry = tree.compared.EntryOf(pairs[k].b);
    if (tree.sizes[tree.IndexOf(entry)] > LongestDumpLength) {
      c.failure = tRefusal{tree.prefix + entry, std::string(ErrorTexts::InputTooLarge)};
      c.end = k;
      return;
    }
    c.wanted.push_back(k);
  }
}

const tDifference& DifferenceAt(std::uint32_t k) { return comparison.differences[k]; }

}  // namespace

// Closes the tree open before, its comparison and any save under way, and
// makes room for `count` entries; then their sizes and folders' marks.
EXPORT(qx_tree_begin) void TreeBegin(std::uint32_t count) {
  Renew(tree);
  Renew(comparison);
  tree.sizes.assign(count, 0);
  tree.folders.assign(count, 0);
}
EXPORT(qx_tree_sizes) double* TreeSizes() { return tree.sizes.data(); }
EXPORT(qx_tree_folders) std::uint8_t* TreeFolders() { return tree.folders.data(); }

// Sorts the entries as the programs do, names matching in other letters
// unless `ignore_case` is 0, from the prefix and the names in the text
// buffer's first `length` bytes; returns the number of notes quarnix3-diff
// gives of them, or None when the names are not as many as the entries.
EXPORT(qx_tree_list) std::uint32_t TreeList(std::uint32_t ignore_case, std::uint32_t length) {
  std::vector<std::string> texts = TypedTexts(length);
  if (texts.size() != tree.sizes.size() + 1) return Failed;
  tree.prefix = std::move(texts.front());
  tree.names.assign(std::make_move_iterator(texts.begin() + 1), std::make_move_iterator(texts.end()));
  std::vector<tFolderEntry> entries;
  for (std::uint32_t k = 0; k < tree.names.size(); ++k) {
    entries.push_back({tree.names[k], tree.folders[k] != 0});
    tree.index_of.emplace(tree.names[k], k);
  }
  tree.listing = SortFolderEntries(std::move(entries), ignore_case != 0);
  tree.compared = ComparedFilesOf(tree.listing, tree.prefix);
  tree.listed = true;
  return static_cast<std::uint32_t>(tree.compared.notes.size());
}
// Note `k`, "path: not a split file" and the like, as quarnix3-diff
// gives it after its name.
EXPORT(qx_tree_note) const char* TreeNote(std::uint32_t k) {
  const auto& [path, text] = tree.compared.notes[k];
  return Say(PathLine(path, text, Separator));
}
// The rebuild's refusal of the tree (entries of one name in other
// letters), or 0.
EXPORT(qx_tree_refusal) const char* TreeRefusal() {
  return SayRefusal(AmbiguityRefusal(tree.prefix, tree.listing));
}

// Starts the comparison of the dump in slot A, mapped, with the tree;
// returns how many of the tree's files the page is to read, or None with
// no tree or no dump. Then the entry of each, by number; the page puts
// each file's bytes in the file buffer and hands it over with
// qx_tree_compare_file, in any order.
EXPORT(qx_tree_compare) std::uint32_t TreeCompare() {
  Renew(comparison);
  if (!tree.listed || slots[0].map.states.empty()) return Failed;
  comparison.dump = {slots[0].region.fits};
  comparison.dump_files = SplitFilesOf(slots[0].image());
  comparison.kept.emplace(slots[0].image());
  comparison.comparison.emplace(ViewsOf(comparison.dump_files), ViewsOf(tree.compared.names));
  comparison.same.assign(tree.names.size(), 0);
  ChooseWanted(comparison);
  return static_cast<std::uint32_t>(comparison.wanted.size());
}
EXPORT(qx_tree_wanted_entry) std::uint32_t TreeWantedEntry(std::uint32_t k) {
  return tree.IndexOf(tree.compared.EntryOf(comparison.comparison->pairs()[comparison.wanted[k]].b));
}
// Compares wanted file `k`, whose `length` bytes are in the file buffer:
// 1 where it differs from the dump's, 0 where not, None where the dump in
// slot A is another by now.
EXPORT(qx_tree_compare_file) std::uint32_t TreeCompareFile(std::uint32_t k, std::uint32_t length) {
  if (!comparison.dump.Still()) return Failed;
  const std::uint32_t pair = comparison.wanted[k];
  const tNamePair& names = comparison.comparison->pairs()[pair];
  std::optional<tDifference> change =
      comparison.comparison->Compare(pair, comparison.dump_files[names.a].second, file_buffer.first(length));
  if (!change) {
    comparison.same[TreeWantedEntry(k)] = 1;
    return 0;
  }
  comparison.comparison->Keep(pair, std::move(*change));
  return 1;
}
// The differences, in quarnix3-diff's order, of the names before wanted
// file `read` (as many as were wanted for all of them: a file the page
// could not read ends the list as it ends the program's): their count.
// Asked once a comparison.
EXPORT(qx_tree_differences) std::uint32_t TreeDifferences(std::uint32_t read) {
  const std::size_t end = read < comparison.wanted.size() ? comparison.wanted[read] : comparison.end;
  comparison.whole = read >= comparison.wanted.size() && !comparison.failure;
  comparison.differences.clear();
  comparison.lines.clear();
  comparison.comparison->Assemble(end, [](tDifference&& difference) {
    comparison.lines.push_back(DifferenceLine(difference));
    comparison.differences.push_back(std::move(difference));
  });
  return static_cast<std::uint32_t>(comparison.differences.size());
}
// Where the comparison stopped of itself, "path: Input file too large...",
// or 0.
EXPORT(qx_tree_failure) const char* TreeFailure() { return SayRefusal(comparison.failure); }

// Difference `k`: its kind (tDifferenceKind: changed, only in A, only in
// B), name, line, ranges (pairs of first and last offsets), both lengths
// of a changed file, where the dump's file lies in the dump (or None), and
// which of the tree's entries is its file (or None).
EXPORT(qx_tree_difference_kind) std::uint32_t TreeDifferenceKind(std::uint32_t k) {
  return static_cast<std::uint32_t>(DifferenceAt(k).kind);
}
EXPORT(qx_tree_difference_name) const char* TreeDifferenceName(std::uint32_t k) {
  return Say(std::string(DifferenceAt(k).name));
}
EXPORT(qx_tree_difference_line) const char* TreeDifferenceLine(std::uint32_t k) {
  return comparison.lines[k].c_str();
}
EXPORT(qx_tree_difference_range_count) std::uint32_t TreeDifferenceRangeCount(std::uint32_t k) {
  return static_cast<std::uint32_t>(DifferenceAt(k).ranges.size());
}
EXPORT(qx_tree_difference_ranges) const tByteRange* TreeDifferenceRanges(std::uint32_t k) {
  return DifferenceAt(k).ranges.data();
}
EXPORT(qx_tree_difference_length_a) std::uint32_t TreeDifferenceLengthA(std::uint32_t k) {
  return DifferenceAt(k).length_a;
}
EXPORT(qx_tree_difference_length_b) std::uint32_t TreeDifferenceLengthB(std::uint32_t k) {
  return DifferenceAt(k).length_b;
}
EXPORT(qx_tree_difference_dump_offset) std::uint32_t TreeDifferenceDumpOffset(std::uint32_t k) {
  const tSplitFileSet& files = comparison.dump_files;
  const auto found = std::lower_bound(files.begin(), files.end(), DifferenceAt(k).name,
                                      [](const auto& file, std::string_view name) { return file.first < name; });
  if (found == files.end() || found->first != DifferenceAt(k).name) return None;
  return static_cast<std::uint32_t>(found->second.data() - slots[0].region.start);
}
EXPORT(qx_tree_difference_entry) std::uint32_t TreeDifferenceEntry(std::uint32_t k) {
  const std::vector<std::string>& names = tree.compared.names;
  const auto found = std::lower_bound(names.begin(), names.end(), DifferenceAt(k).name);
  if (found == names.end() || *found != DifferenceAt(k).name) return None;
  return tree.IndexOf(tree.compared.EntryOf(static_cast<std::size_t>(found - names.begin())));
}

// The page's edits of the dump in slot A and the dump saved with them, and
// with the tree's files when one is open, as quarnix3-rebuild writes it
// from the files they stand for (model/edited_dump.h). The page gives the
// edits as they stand, after its undo and redo, each save.

namespace {

tDumpEdits edits;
// The edits put in place in the dump for a while (qx_edits_in_place); out
// of place again before they change.
std::optional<tEditsInPlace> in_place;

struct tSaveUnderWay {
  tDumpSeen dump;
  std::string dump_name;
  std::optional<tEditedSave> save;
  std::vector<const tRebuildFile*> to_read;  // this round's files the page reads
  std::optional<tRefusal> refusal;
  tRebuildOutcome outcome;
  std::vector<tOfferedFile> offered;
  std::string report;
};
tSaveUnderWay saving;

// Whether the comparison found the tree's `file` the same as the dump's
// bytes where it goes: it then changes nothing, and the page need not read
// it again.
bool KnownSame(const tRebuildFile& file) {
  if (!comparison.whole || !comparison.dump.Still() || !comparison.same[tree.IndexOf(*file.entry)])
    return false;
  return file.parsed.kind == tTreeName::tKind::Header || comparison.kept->OffsetOf(file.parsed.number) == file.offset;
}

std::uint32_t Refused(std::optional<tRefusal> refusal) {
  saving.refusal = std::move(refusal);
  return Failed;
}

// A round of files the save takes: each length checked before any file is
// read, as the rebuild tells the first in its order; those the page need
// not read taken at once; the others left for the page.
std::uint32_t Round(const std::vector<tRebuildFile>& files) {
  tEditedSave& save = *saving.save;
  const auto tree_length = [&](const tRebuildFile& file) {
    return save.FromTree(file) ? tree.SizeOf(tree.IndexOf(*file.entry)) : 0;
  };
  for (const tRebuildFile& file : files)
    if (std::optional<tRefusal> refusal = save.LengthRefusal(file, tree_length(file))) return Refused(refusal);
  saving.to_read.clear();
  for (const tRebuildFile& file : files) {
    if (save.FromTree(file) && !KnownSame(file))
      saving.to_read.push_back(&file);
    else if (std::optional<tRefusal> refusal = save.Take(file, slots[0].image().subspan(file.offset, file.length)))
      return Refused(refusal);
  }
  return static_cast<std::uint32_t>(saving.to_read.size());
}

}  // namespace

// Forgets every edit.
EXPORT(qx_edits_clear) void EditsClear() {
  in_place.reset();
  Renew(edits);
  Renew(saving);
}
// The bytes of the file buffer's first `length` typed over the dump from
// `offset` on; returns how many lie in the dump.
EXPORT(qx_edit_bytes) std::uint32_t EditBytes(std::uint32_t offset, std::uint32_t length) {
  in_place.reset();
  const std::uint32_t dump = slots[0].length;
  const std::uint32_t count = offset < dump ? std::min(length, dump - offset) : 0;
  for (std::uint32_t k = 0; k < count; ++k) edits.SetByte(offset + k, file_buffer.bytes[k]);
  return count;
}
// The file of `length` bytes in the file buffer dropped on the block at
// `offset`; 0, or None where no block of the dump starts there.
EXPORT(qx_edit_file) std::uint32_t EditFile(std::uint32_t offset, std::uint32_t length) {
  in_place.reset();
  if (offset % BlockSize != 0 || offset >= slots[0].length) return Failed;
  edits.TakeFile(offset, file_buffer.first(length));
  return 0;
}
// What the rebuild says of a file of `length` bytes for the block at
// `offset`, "wrong length: ...", or 0 where it fits.
EXPORT(qx_block_file_refusal) const char* BlockFileRefusal(std::uint32_t offset, std::uint32_t length) {
  const std::uint32_t wanted = BlockBytesInImage(offset, slots[0].length);
  return length == wanted ? nullptr : Say(WrongLengthText(length, wanted, offset));
}

// The dump in slot A as edited, for the page to show: put in place for a
// while and mapped, or read a block at a time, the dump held once.

namespace {

std::vector<std::uint8_t> edited_block;
std::vector<tByteRange> edited_ranges;

// An edited block that differs from the dump: its offset, its line in
// the diff's words under the name the map as edited gives it, and where
// it differs first.
struct tListedEdit {
  std::uint32_t offset = 0;
  std::string line;
  std::uint32_t first = 0;
};
std::vector<tListedEdit> listed_edits;

tImage DumpBlock(std::uint32_t offset) {
  return slots[0].image().subspan(offset, BlockBytesInImage(offset, slots[0].length));
}

}  // namespace

// Puts the edits in place in the dump of slot A (`on` 1), or its own
// bytes back (0): what the page asks of the dump between the two (a
// search's stretch) reads it as edited. Never left in place across a
// turn of the page's.
EXPORT(qx_edits_in_place) void EditsInPlace(std::uint32_t on) {
  in_place.reset();
  if (on != 0 && !slots[0].map.states.empty()) in_place.emplace(std::span(slots[0].region.start, slots[0].length), edits);
}
// Maps the dump of slot A as edited, its map and kept blocks in place of
// those of the dump as opened; returns the number of block positions.
EXPORT(qx_map_edited) std::uint32_t MapEdited() {
  in_place.reset();
  if (slots[0].map.states.empty()) return 0;
  const tEditsInPlace placed(std::span(slots[0].region.start, slots[0].length), edits);
  slots[0].map = MapDump(slots[0].image());
  slots[0].kept.emplace(slots[0].image());
  return static_cast<std::uint32_t>(slots[0].map.states.size());
}
// The bytes of the block of slot A at `offset` as edited, as many as the
// dump holds there (qx_block_bytes); then where they differ from the
// dump's: the count, and the ranges as pairs of first and last offsets.
EXPORT(qx_edited_block) const std::uint8_t* EditedBlock(std::uint32_t offset) {
  edited_block = edits.Applied(offset, DumpBlock(offset));
  edited_block.resize(DumpBlock(offset).size());
  return edited_block.data();
}
EXPORT(qx_edited_ranges) std::uint32_t EditedRanges(std::uint32_t offset) {
  edited_ranges = edits.ChangedRanges(offset, DumpBlock(offset));
  return static_cast<std::uint32_t>(edited_ranges.size());
}
EXPORT(qx_edited_ranges_at) const tByteRange* EditedRangesAt() { return edited_ranges.data(); }
// The edited blocks that differ from the dump, in offset order: their
// count; then each one's offset, line ("changed 01A7: bytes 0005-0006")
// and first changed byte.
EXPORT(qx_edit_list) std::uint32_t EditList() {
  listed_edits.clear();
  for (const auto& [offset, block] : edits.blocks()) {
    if (offset >= slots[0].length) continue;
    std::vector<tByteRange> ranges = edits.ChangedRanges(offset, DumpBlock(offset));
    if (ranges.empty()) continue;
    const std::string name = OwnFileName(slots[0].map, offset / BlockSize).str();
    const std::uint32_t length = static_cast<std::uint32_t>(DumpBlock(offset).size());
    const std::uint32_t first = ranges.front().first;
    const tDifference change{tDifferenceKind::Changed, name, length, length, std::move(ranges)};
    listed_edits.push_back({offset, DifferenceLine(change), first});
  }
  return static_cast<std::uint32_t>(listed_edits.size());
}
EXPORT(qx_edit_list_offset) std::uint32_t EditListOffset(std::uint32_t k) { return listed_edits[k].offset; }
EXPORT(qx_edit_list_line) const char* EditListLine(std::uint32_t k) { return listed_edits[k].line.c_str(); }
EXPORT(qx_edit_list_first) std::uint32_t EditListFirst(std::uint32_t k) { return listed_edits[k].first; }

// The name the page offers for the dump it saves, the dump's or the first
// read's name being the text buffer's first `length` bytes:
// "d-rebuilt.raw" for a rebuild, "d-merged.raw" for a vote.
EXPORT(qx_rebuilt_name) const char* RebuiltName(std::uint32_t length) {
  const std::vector<std::string> texts = TypedTexts(length);
  return Say(SavedDumpName(texts.empty() ? "" : texts[0], "rebuilt"));
}
EXPORT(qx_merged_name) const char* MergedName(std::uint32_t length) {
  const std::vector<std::string> texts = TypedTexts(length);
  return Say(SavedDumpName(texts.empty() ? "" : texts[0], "merged"));
}

// Starts the save of the dump in slot A with the edits, and with the
// tree's files unless `with_tree` is 0 (or none is open). The text buffer
// holds the dump's name, for the report, and the prefix of the folder the
// edited blocks stand in ("edits/"); without a tree the edited headers
// stand in the folder the split writes ("_" and the dump's name). Returns
// how many of the tree's header files the page is to read, or None when
// the save is refused (qx_save_refusal). Each is then given by its entry
// (qx_save_file_entry) and handed over with qx_save_take, in order; then
// qx_save_blocks does the same for the block files, and qx_save_finish
// ends the save.
EXPORT(qx_save_begin) std::uint32_t SaveBegin(std::uint32_t with_tree, std::uint32_t length) {
  Renew(saving);
  const std::vector<std::string> texts = TypedTexts(length);
  if (texts.size() != 2 || slots[0].map.states.empty()) return Failed;
  const bool use_tree = with_tree != 0 && tree.listed;
  saving.dump = {slots[0].region.fits};
  saving.dump_name = texts[0];
  saving.save.emplace(slots[0].image(), use_tree ? &tree.listing : nullptr,
                      use_tree ? tree.prefix : SplitFolderName(texts[0]) + "/", texts[1], edits);
  if (std::optional<tRefusal> refusal = saving.save->ListingRefusal()) return Refused(refusal);
  return Round(saving.save->DecideHeaders());
}
EXPORT(qx_save_file_entry) std::uint32_t SaveFileEntry(std::uint32_t k) {
  return tree.IndexOf(*saving.to_read[k]->entry);
}
// Takes file `k` of the round, its `length` bytes in the file buffer: 0,
// or None when it is refused.
EXPORT(qx_save_take) std::uint32_t SaveTake(std::uint32_t k, std::uint32_t length) {
  if (!saving.dump.Still()) return Failed;
  if (std::optional<tRefusal> refusal = saving.save->Take(*saving.to_read[k], file_buffer.first(length)))
    return Refused(refusal);
  return 0;
}
EXPORT(qx_save_blocks) std::uint32_t SaveBlocks() {
  if (std::optional<tRefusal> refusal = saving.save->DecideBlocks()) return Refused(refusal);
  return Round(saving.save->files());
}
// Ends the save: the number of blocks of the saved dump that differ from
// the dump. The page writes the saved file as the dump's bytes with each
// of them in its place.
EXPORT(qx_save_finish) std::uint32_t SaveFinish() {
  if (!saving.dump.Still()) return Failed;
  saving.outcome = saving.save->Outcome();
  saving.offered = saving.save->OfferedFiles();
  saving.report = ChangeReport(saving.outcome.changed, saving.dump_name, Separator);
  return static_cast<std::uint32_t>(saving.offered.size());
}
// Why the save is refused, "path: text" as quarnix3-rebuild tells it after
// its name; the report, "0010@00000400 at 00000400" and the like and "N
// blocks differ from DUMP"; the files left out, as many as
// qx_save_note_count says, each "path: left out: why".
EXPORT(qx_save_refusal) const char* SaveRefusal() { return SayRefusal(saving.refusal); }
EXPORT(qx_save_report) const char* SaveReport() { return saving.report.c_str(); }
EXPORT(qx_save_note_count) std::uint32_t SaveNoteCount() {
  return static_cast<std::uint32_t>(saving.outcome.left_out.size());
}
EXPORT(qx_save_note) const char* SaveNote(std::uint32_t k) {
  const tLeftOutFile& file = saving.outcome.left_out[k];
  return Say(PathLine(file.path, LeftOutText(file), Separator));
}
// Changed block `k`, in offset order: its offset, length, bytes and the
// name of the file the split of the saved dump gives it ("NNNN", or
// "NNNN@OOOOOOOO" for a block it writes no file of).
EXPORT(qx_save_changed_offset) std::uint32_t SaveChangedOffset(std::uint32_t k) { return saving.offered[k].offset; }
EXPORT(qx_save_changed_length) std::uint32_t SaveChangedLength(std::uint32_t k) {
  return static_cast<std::uint32_t>(saving.offered[k].bytes.size());
}
EXPORT(qx_save_changed_bytes) const std::uint8_t* SaveChangedBytes(std::uint32_t k) {
  return saving.offered[k].bytes.data();
}
EXPORT(qx_save_changed_name) const char* SaveChangedName(std::uint32_t k) {
  return Say(saving.offered[k].name.str());
}

// The vote of 2 to 7 reads of one flash, each held once, in a region of
// its own, as quarnix3-merge votes them; the merged dump is made a piece
// at a time, for the page to write.

namespace {

constexpr std::uint32_t MostReads = 7;
constexpr std::uint32_t Piece = UnitSize;

struct tRead {
  tRegion region;
  std::uint32_t length = 0;
  // The slot whose dump the read became once voted (qx_read_to_slot): its
  // bytes are that dump's from then on, and its own region holds the
  // slot's old pages for the next read.
  std::optional<std::uint32_t> slot;
  const tRegion& held() const { return slot ? slots[*slot].region : region; }
  tImage image() const { return slot ? slots[*slot].image() : tImage{region.start, length}; }
};
tRead reads[MostReads];
// By read: 0 where the page knows nothing of its file, the same number
// for two reads of one file. Before the reads are read, the page gives
// their lengths and first bytes, so that what the merge refuses is told
// before anything is read.
std::uint32_t identities[MostReads];
std::uint32_t read_lengths[MostReads];
std::uint8_t read_starts[2 * MostReads];

struct tVote {
  std::uint32_t count = 0;
  std::uint32_t fits[MostReads] = {};  // of each read's region, as voted
  std::optional<std::uint32_t> prefer;
  std::vector<std::string> names;
  std::optional<tRefusal> refusal;
  tVoteOutcome outcome;
  std::vector<std::uint8_t> piece;
  bool Still() const {
    for (std::uint32_t k = 0; k < count; ++k)
      if (fits[k] != reads[k].held().fits) return false;
    return count != 0;
  }
};
tVote vote;

std::uint32_t VotedLength() { return static_cast<std::uint32_t>(reads[0].image().size()); }

// The refusals quarnix3-merge makes before it votes, in its order, of
// reads of `lengths` whose first bytes are `starts`.
std::optional<tRefusal> MergeRefusal(std::span<const std::string> names, std::span<const std::uint32_t> lengths,
                                     std::span<const tImage> starts) {
  if (auto refusal = SameFileRefusal(names, [](std::size_t j, std::size_t k) {
        return identities[k] != 0 && identities[j] == identities[k];
      }))
    return refusal;
  if (auto refusal = UnequalLengthRefusal(names, lengths)) return refusal;
  return BebeReadRefusal(names, starts);
}

std::optional<tRefusal> VoteRefusal() {
  std::vector<std::uint32_t> lengths;
  std::vector<tImage> starts;
  for (std::uint32_t k = 0; k < vote.count; ++k) {
    const tImage read = reads[k].image();
    lengths.push_back(static_cast<std::uint32_t>(read.size()));
    starts.push_back(read.first(std::min<std::size_t>(2, read.size())));
  }
  return MergeRefusal(vote.names, lengths, starts);
}

// Whether reads of the lengths given fit in their regions at once, beside
// everything open, each region growing as Fit would grow it.
bool ReadsFit(std::uint32_t count) {
  std::size_t growth = 0;  // pages
  for (std::uint32_t k = 0; k < count; ++k) {
    if (read_lengths[k] > LongestDumpLength) return false;
    const tRegion& region = reads[k].region;
    const std::size_t pages = PagesFor(read_lengths[k]);
    if (region.pages >= pages) continue;
    growth += EndsAt(region, MemoryEnd() + growth * PageSize) ? pages - region.pages : pages;
  }
  return CanGrowMemory(growth);
}

// The pieces of every read from `offset` on.
std::vector<tImage> PiecesAt(std::uint32_t offset) {
  const std::uint32_t bytes = std::min(Piece, VotedLength() - offset);
  std::vector<tImage> pieces;
  for (std::uint32_t k = 0; k < vote.count; ++k) pieces.push_back(reads[k].image().subspan(offset, bytes));
  return pieces;
}

// Whether a block of the piece from `offset` has a finding: elsewhere the
// merged dump is the first read as it is.
bool PieceHasFindings(std::uint32_t offset) {
  const std::vector<tVoteFinding>& findings = vote.outcome.findings;
  const auto first = std::lower_bound(findings.begin(), findings.end(), offset,
                                      [](const tVoteFinding& finding, std::uint32_t at) { return finding.block_offset < at; });
  return first != findings.end() && first->block_offset - offset < Piece;
}

const tVoteFinding& FindingAt(std::uint32_t k) { return vote.outcome.findings[k]; }

}  // namespace

// Whether a read of `length` bytes fits as read `k` (from 0) in the memory
// beside everything already open; the page asks before it reads. Then the
// room for it, or 0 when the memory cannot hold it; the vote before is
// gone once any of its reads is.
EXPORT(qx_read_room) std::uint32_t ReadRoom(std::uint32_t k, std::uint32_t length) {
  return k < MostReads && length <= LongestDumpLength && CanFit(reads[k].region, length) ? 1 : 0;
}
EXPORT(qx_read_buffer) std::uint8_t* ReadBuffer(std::uint32_t k, std::uint32_t length) {
  if (k >= MostReads) return nullptr;
  reads[k].slot.reset();
  if (!Fit(reads[k].region, length)) return nullptr;
  reads[k].length = length;
  return reads[k].region.start;
}
// Where the page marks which reads are one file (identities), and gives
// each read's length and first two bytes (fewer for a shorter read), by
// read, before it reads them.
EXPORT(qx_read_identities) std::uint32_t* ReadIdentities() { return identities; }
EXPORT(qx_read_lengths) std::uint32_t* ReadLengths() { return read_lengths; }
EXPORT(qx_read_starts) std::uint8_t* ReadStarts() { return read_starts; }
// What the merge refuses of reads 0 to `count` - 1 as given, named by the
// texts in the text buffer's first `length` bytes, "path: text", or 0;
// then whether they fit in the memory at once, 1 or 0. Nothing is read,
// and the vote shown stays.
EXPORT(qx_vote_check) const char* VoteCheck(std::uint32_t count, std::uint32_t length) {
  const std::vector<std::string> names = TypedTexts(length);
  if (count < 2 || count > MostReads || names.size() != count)
    return SayRefusal(tRefusal{"", std::string(TooFewReadsText)});
  std::vector<tImage> starts;
  for (std::uint32_t k = 0; k < count; ++k) starts.push_back(tImage(read_starts + 2 * k, std::min<std::uint32_t>(2, read_lengths[k])));
  return SayRefusal(MergeRefusal(names, std::span(read_lengths, count), starts));
}
EXPORT(qx_reads_room) std::uint32_t ReadsRoom(std::uint32_t count) { return count <= MostReads && ReadsFit(count) ? 1 : 0; }

// Votes reads 0 to `count` - 1, named by the texts in the text buffer's
// first `length` bytes, the bytes without a majority taken from read
// `prefer` (from 1; 0 for none): 0, or None when the merge would refuse
// them (qx_vote_refusal).
EXPORT(qx_vote) std::uint32_t Vote(std::uint32_t count, std::uint32_t prefer, std::uint32_t length) {
  Renew(vote);
  vote.names = TypedTexts(length);
  if (count < 2 || count > MostReads || vote.names.size() != count) {
    vote.refusal = tRefusal{"", std::string(TooFewReadsText)};
    return Failed;
  }
  if (prefer > count) {
    vote.refusal = tRefusal{"", NoSuchReadText(std::to_string(prefer))};
    return Failed;
  }
  vote.count = count;
  for (std::uint32_t k = 0; k < count; ++k) vote.fits[k] = reads[k].held().fits;
  if (prefer != 0) vote.prefer = prefer - 1;
  if ((vote.refusal = VoteRefusal())) return Failed;
  // The findings alone: the merged bytes are made again as the page writes
  // them, so the piece buffer need not hold the first read's first.
  tReadVote voting(vote.prefer);
  vote.piece.resize(Piece);
  for (std::uint32_t offset = 0; offset < VotedLength(); offset += Piece) {
    const std::vector<tImage> pieces = PiecesAt(offset);
    voting.Vote(pieces, std::span(vote.piece).first(pieces[0].size()), offset);
  }
  vote.outcome = voting.outcome();
  return 0;
}
EXPORT(qx_vote_refusal) const char* VoteRefusalText() { return SayRefusal(vote.refusal); }

// The vote's counts of blocks, its report whole (each finding's line,
// then the summary, as quarnix3-merge writes it) and its summary line.
EXPORT(qx_vote_blocks) std::uint32_t VoteBlocks() { return vote.outcome.blocks; }
EXPORT(qx_vote_agree) std::uint32_t VoteAgree() { return vote.outcome.agree; }
EXPORT(qx_vote_by_majority) std::uint32_t VoteByMajority() { return vote.outcome.by_majority; }
EXPORT(qx_vote_without_majority) std::uint32_t VoteWithoutMajority() { return vote.outcome.without_majority; }
EXPORT(qx_vote_report) const char* VoteReport() { return Say(MergeReport(vote.outcome, vote.count)); }
EXPORT(qx_vote_summary) const char* VoteSummaryText() { return Say(VoteSummary(vote.outcome, vote.count)); }

// Finding `k`, in image order: its block's offset, kind (tFindingKind:
// outvoted, no majority, filled), read (from 1), ranges within the block
// (pairs of first and last offsets) and line.
EXPORT(qx_vote_finding_count) std::uint32_t VoteFindingCount() {
  return static_cast<std::uint32_t>(vote.outcome.findings.size());
}
EXPORT(qx_vote_finding_offset) std::uint32_t VoteFindingOffset(std::uint32_t k) { return FindingAt(k).block_offset; }
EXPORT(qx_vote_finding_kind) std::uint32_t VoteFindingKind(std::uint32_t k) {
  return static_cast<std::uint32_t>(FindingAt(k).kind);
}
EXPORT(qx_vote_finding_read) std::uint32_t VoteFindingRead(std::uint32_t k) { return FindingAt(k).read + 1; }
EXPORT(qx_vote_finding_range_count) std::uint32_t VoteFindingRangeCount(std::uint32_t k) {
  return FindingAt(k).range_count;
}
EXPORT(qx_vote_finding_ranges) const tByteRange* VoteFindingRanges(std::uint32_t k) {
  return vote.outcome.RangesOf(FindingAt(k)).data();
}
EXPORT(qx_vote_finding_line) const char* VoteFindingLine(std::uint32_t k) {
  return Say(FindingLine(vote.outcome, FindingAt(k)));
}

// Why the merged dump, to be saved as the text buffer's first `length`
// bytes name it, is not written: bytes without a majority and no read
// preferred; or 0.
EXPORT(qx_vote_unresolved) const char* VoteUnresolved(std::uint32_t length) {
  if (vote.outcome.without_majority == 0 || vote.prefer) return nullptr;
  const std::vector<std::string> texts = TypedTexts(length);
  return SayRefusal(UnresolvedRefusal(texts.empty() ? std::string() : texts[0], vote.outcome));
}
// The merged dump's bytes from `offset`, a multiple of qx_vote_piece_size,
// as many as qx_vote_piece_length says, for the page to write: the first
// read's own, or voted again where a block of them has a finding; 0 where
// the reads are not those voted.
EXPORT(qx_vote_piece_size) std::uint32_t VotePieceSize() { return Piece; }
EXPORT(qx_vote_piece_length) std::uint32_t VotePieceLength(std::uint32_t offset) {
  return offset < VotedLength() ? std::min(Piece, VotedLength() - offset) : 0;
}
EXPORT(qx_vote_piece) const std::uint8_t* VotePieceAt(std::uint32_t offset) {
  if (!vote.Still() || vote.refusal || offset % Piece != 0 || offset >= VotedLength()) return nullptr;
  const std::vector<tImage> pieces = PiecesAt(offset);
  if (!PieceHasFindings(offset)) return pieces[0].data();
  vote.piece.assign(pieces[0].begin(), pieces[0].end());
  tReadVote again(vote.prefer);
  again.Vote(pieces, vote.piece, offset);
  return vote.piece.data();
}

// Read `k`'s bytes, to show a block's reads side by side.
EXPORT(qx_read_bytes) const std::uint8_t* ReadBytes(std::uint32_t k) { return reads[k].image().data(); }
// Read `k` of the vote becomes the dump in `slot`, which the page has
// emptied (qx_dump_buffer with no bytes) and maps next: the read's pages
// and the slot's change places, so that the read is still held once; 0,
// or None where the reads are not those voted.
EXPORT(qx_read_to_slot) std::uint32_t ReadToSlot(std::uint32_t k, std::uint32_t slot) {
  if (!vote.Still() || reads[k].slot) return Failed;
  std::swap(reads[k].region, slots[slot].region);
  slots[slot].length = reads[k].length;
  reads[k].slot = slot;
  return 0;
}
