// The model of a dump as the explorer page calls it: plain functions over
// the WebAssembly memory, compiled with the model's own sources. The page
// puts a dump's bytes where qx_dump_buffer says, maps them with
// qx_map_dump, and reads the map's arrays in place, so the dump is held
// once, here. Two slots, 0 and 1, hold the dumps A and B.
//
// A text comes back as the address of a string ending in NUL, valid until
// the next call; "none" comes back as address 0 or as all bits set.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "model/dump_map.h"
#include "model/dump_walk.h"
#include "model/error_texts.h"
#include "model/none.h"
#include "model/number_history.h"
#include "model/split_comparison.h"
#include "model_slots.h"

namespace {

// The comparison of A's split files with B's, while both dumps stay.
struct tComparison {
  tSplitFileSet files[2];
  std::vector<tDifference> differences;
  std::vector<std::string> lines;
};
tComparison comparison;

// The history the page shows: of a number of one slot's dump, which it
// reads in place, so that it goes with that dump.
struct tShownHistory {
  std::uint32_t slot = 0;
  tNumberHistory copies;
  std::vector<tByteRange> changed;  // of the copy last asked about
};
tShownHistory history;
std::string text;

const char* Text(std::string value) {
  text = std::move(value);
  return text.c_str();
}

const char* TextOrNone(std::string_view value) { return value.empty() ? nullptr : Text(std::string(value)); }

// The file of difference `k` that side `slot` has, or none.
const std::span<const std::uint8_t>* FileOf(std::uint32_t k, std::uint32_t slot) {
  const std::string_view name = comparison.differences[k].name;
  const tSplitFileSet& files = comparison.files[slot];
  const auto found = std::lower_bound(files.begin(), files.end(), name,
                                      [](const auto& file, std::string_view wanted) { return file.first < wanted; });
  return found != files.end() && found->first == name ? &found->second : nullptr;
}

}  // namespace

// Room for a dump of `length` bytes in `slot`, whose earlier dump, map,
// history and comparison go; the page copies the bytes there. 0 when the
// memory cannot hold it.
EXPORT(qx_dump_buffer) std::uint8_t* DumpBuffer(std::uint32_t slot, std::uint32_t length) {
  slots[slot] = {slots[slot].region, 0, {}, {}};
  comparison = {};
  if (history.slot == slot) history = {};
  if (!Fit(slots[slot].region, length)) return nullptr;
  slots[slot].length = length;
  return slots[slot].region.start;
}

// Opening a dump without losing the one open in its slot: the page reads
// the file into the staging room, and only a dump read whole and not
// refused takes the slot's place. The room then keeps the slot's old pages
// for the next dump it reads, so that three dumps' pages at most are ever
// taken: the two open and the one being read.
namespace {
tSlot staged;

}  // namespace

// Room for the next dump's `length` bytes, the dump read before into the
// room gone; 0 when the memory cannot hold it beside the dumps open.
EXPORT(qx_staging_buffer) std::uint8_t* StagingBuffer(std::uint32_t length) {
  staged.length = 0;
  if (!Fit(staged.region, length)) return nullptr;
  staged.length = length;
  return staged.region.start;
}
EXPORT(qx_staging_bytes) std::uint8_t* StagingBytes() { return staged.region.start; }
// What the programs say of the dump in the room if they refuse it, or 0.
EXPORT(qx_staging_refusal) const char* StagingRefusal() {
  return IsBebeForm(staged.image()) ? TextOrNone(BebeRefusal) : nullptr;
}
// The dump in the room becomes `slot`'s, in place of its dump, map,
// history and comparison; the page maps it next (qx_map_dump).
EXPORT(qx_take_staged) void TakeStaged(std::uint32_t slot) {
  std::swap(slots[slot].region, staged.region);
  slots[slot] = {slots[slot].region, staged.length, {}, {}};
  staged.length = 0;
  comparison = {};
  if (history.slot == slot) history = {};
}

// What the programs say of a file of `length` bytes that they will not
// read as a dump, or 0.
EXPORT(qx_length_refusal) const char* LengthRefusal(std::uint64_t length) {
  return length > LongestDumpLength ? TextOrNone(ErrorTexts::InputTooLarge) : nullptr;
}
// The error table's words for what can go wrong in the page's own reading.
EXPORT(qx_out_of_memory) const char* OutOfMemoryText() { return TextOrNone(ErrorTexts::OutOfMemory); }
EXPORT(qx_file_not_found) const char* FileNotFoundText() { return TextOrNone(ErrorTexts::FileNotFound); }
EXPORT(qx_access_denied) const char* AccessDeniedText() { return TextOrNone(ErrorTexts::AccessDenied); }

// Maps the dump of `slot`; returns the number of block positions.
EXPORT(qx_map_dump) std::uint32_t MapSlot(std::uint32_t slot) {
  slots[slot].map = MapDump(slots[slot].image());
  slots[slot].kept.emplace(slots[slot].image());
  return static_cast<std::uint32_t>(slots[slot].map.states.size());
}

EXPORT(qx_bytes) const std::uint8_t* Bytes(std::uint32_t slot) { return slots[slot].region.start; }
EXPORT(qx_dump_length) std::uint32_t DumpLength(std::uint32_t slot) { return slots[slot].length; }

// Each position's state (tBlockState), number and header entry.
EXPORT(qx_states) const tBlockState* States(std::uint32_t slot) {
  return slots[slot].map.states.data();
}
EXPORT(qx_numbers) const std::uint16_t* Numbers(std::uint32_t slot) {
  return slots[slot].map.numbers.data();
}
EXPORT(qx_entries) const std::uint32_t* Entries(std::uint32_t slot) {
  return slots[slot].map.entries.data();
}
EXPORT(qx_erased) std::uint32_t Erased(std::uint32_t slot, std::uint32_t position) {
  return slots[slot].map.erased[position];
}

// The name and the picture's colour of state `state`.
EXPORT(qx_state_count) std::uint32_t StateCount() { return BlockStateCount; }
EXPORT(qx_state_name) const char* NameOfState(std::uint32_t state) {
  return StateName(static_cast<tBlockState>(state));
}
EXPORT(qx_state_colour) const char* ColourOfState(std::uint32_t state) {
  return StateColour(static_cast<tBlockState>(state));
}
// Which state is which, so that the page words each state by what it is
// and never by matching its name.
EXPORT(qx_header_state) std::uint32_t HeaderState() { return static_cast<std::uint32_t>(tBlockState::Header); }
EXPORT(qx_kept_state) std::uint32_t KeptState() { return static_cast<std::uint32_t>(tBlockState::Kept); }
EXPORT(qx_superseded_state) std::uint32_t SupersededState() {
  return static_cast<std::uint32_t>(tBlockState::Superseded);
}
EXPORT(qx_free_state) std::uint32_t FreeState() { return static_cast<std::uint32_t>(tBlockState::Free); }
EXPORT(qx_absent_state) std::uint32_t AbsentState() { return static_cast<std::uint32_t>(tBlockState::Absent); }

// The dump's shape: the format's sizes, and where a position lies.
EXPORT(qx_blocks_per_unit) std::uint32_t BlocksInAUnit() { return BlocksPerUnit; }
EXPORT(qx_block_size) std::uint32_t SizeOfABlock() { return BlockSize; }
EXPORT(qx_position_offset) std::uint32_t OffsetOfPosition(std::uint32_t position) {
  return PositionOffset(position);
}
EXPORT(qx_block_bytes) std::uint32_t BytesOfPosition(std::uint32_t slot, std::uint32_t position) {
  return slots[slot].map.bytes(position);
}
// The position whose block holds image offset `offset`, or None past the
// positions the walk has.
EXPORT(qx_position_at) std::uint32_t PositionAt(std::uint32_t slot, std::uint32_t offset) {
  const std::uint32_t position = offset / BlockSize;
  return position < slots[slot].map.states.size() ? position : None;
}
// The image offset of the block the split keeps for `number`, or None.
EXPORT(qx_kept_offset) std::uint32_t KeptOffset(std::uint32_t slot, std::uint32_t number) {
  return slots[slot].kept->OffsetOf(static_cast<std::uint16_t>(number)).value_or(None);
}
// Entry `index` of the header of unit `unit` as read, or -1 where the
// image ends before its four bytes.
EXPORT(qx_header_entry) std::int64_t HeaderEntry(std::uint32_t slot, std::uint32_t unit,
                                                 std::uint32_t index) {
  const auto entry = HeaderEntryAt(slots[slot].image(), unit * UnitSize, index);
  return entry ? std::int64_t{*entry} : -1;
}

// The name the programs give the bytes of `position`, or 0.
EXPORT(qx_own_file_name) const char* OwnName(std::uint32_t slot, std::uint32_t position) {
  return TextOrNone(OwnFileName(slots[slot].map, position).view());
}

// The copies of `number` in `slot`: their count, 0 unless it recurs; the
// history stays until that slot's dump goes or another history is asked
// for. Then copy `k`'s position (None past the last), which copy a
// position is (or None), and the ranges where copy `k` differs from the
// copy before: their count, worked out on each call, then those ranges as
// pairs of first and last offsets and as a list's line. Nothing here grows
// with the number of copies.
EXPORT(qx_history) std::uint32_t History(std::uint32_t slot, std::uint32_t number) {
  history = {slot, {slots[slot].image(), slots[slot].map, static_cast<std::uint16_t>(number)}, {}};
  return history.copies.count();
}
EXPORT(qx_history_position) std::uint32_t HistoryPosition(std::uint32_t k) {
  return k < history.copies.count() ? history.copies.position(k) : None;
}
EXPORT(qx_history_copy_at) std::uint32_t HistoryCopyAt(std::uint32_t position) {
  return history.copies.copy_at(position).value_or(None);
}
EXPORT(qx_history_changed) std::uint32_t HistoryChanged(std::uint32_t k) {
  history.changed = k < history.copies.count() ? history.copies.changed(k) : std::vector<tByteRange>{};
  return static_cast<std::uint32_t>(history.changed.size());
}
EXPORT(qx_history_changed_ranges) const tByteRange* HistoryChangedRanges() { return history.changed.data(); }
// Those ranges as a list's line gives them: "000B", "45 ranges, 52
// bytes".
EXPORT(qx_history_changed_summary) const char* HistoryChangedSummary() {
  return Text(ChangedBytesText(history.changed));
}

// Compares the split files of A with those of B, as quarnix3-diff does;
// returns the number of differences. Then, for difference `k`: its kind
// (tDifferenceKind: changed, only in A, only in B), its name, its line,
// its ranges, and where each side's file lies in its image.
EXPORT(qx_compare) std::uint32_t Compare() {
  comparison = {};
  for (std::uint32_t slot = 0; slot < 2; ++slot) comparison.files[slot] = SplitFilesOf(slots[slot].image());
  comparison.differences = DifferencesBetween(comparison.files[0], comparison.files[1]);
  for (const tDifference& difference : comparison.differences)
    comparison.lines.push_back(DifferenceLine(difference));
  return static_cast<std::uint32_t>(comparison.differences.size());
}
EXPORT(qx_difference_kind) std::uint32_t DifferenceKind(std::uint32_t k) {
  return static_cast<std::uint32_t>(comparison.differences[k].kind);
}
EXPORT(qx_difference_name) const char* DifferenceName(std::uint32_t k) {
  return Text(std::string(comparison.differences[k].name));
}
EXPORT(qx_difference_line) const char* DifferenceText(std::uint32_t k) {
  return comparison.lines[k].c_str();
}
EXPORT(qx_difference_range_count) std::uint32_t DifferenceRangeCount(std::uint32_t k) {
  return static_cast<std::uint32_t>(comparison.differences[k].ranges.size());
}
EXPORT(qx_difference_ranges) const tByteRange* DifferenceRanges(std::uint32_t k) {
  return comparison.differences[k].ranges.data();
}
EXPORT(qx_difference_offset) std::uint32_t DifferenceOffset(std::uint32_t k, std::uint32_t slot) {
  const auto* file = FileOf(k, slot);
  return file ? static_cast<std::uint32_t>(file->data() - slots[slot].region.start) : None;
}
EXPORT(qx_difference_length) std::uint32_t DifferenceLength(std::uint32_t k, std::uint32_t slot) {
  const auto* file = FileOf(k, slot);
  return file ? static_cast<std::uint32_t>(file->size()) : 0;
}

// The facts the page shares with the programs, each from its one home in
// the model: the "none" value, which states carry a number (kept,
// superseded and free: a header entry names them), the sentence on the
// whole dump that the map's picture gives as its title, and the position
// of the block the end of the dump cuts, or none.
EXPORT(qx_none) std::uint32_t NoneValue() { return None; }
EXPORT(qx_state_carries_number) std::uint32_t StateCarriesNumber(std::uint32_t state) {
  return CarriesNumber(static_cast<tBlockState>(state)) ? 1 : 0;
}
EXPORT(qx_dump_sentence) const char* SentenceOfSlot(std::uint32_t slot) {
  return Text(DumpSentence(slots[slot].map));
}
EXPORT(qx_cut_position) std::uint32_t CutOfSlot(std::uint32_t slot) {
  return CutPosition(slots[slot].map).value_or(None);
}

// Search, the data inspector, copying a selection as text, and go to
// offset. What a person types reaches the model as UTF-8, written by the
// page where qx_input says.

#include "model/byte_search.h"
#include "model/data_inspector.h"
#include "model/go_to_offset.h"

namespace {

std::string input;

// The search under way, with the dump it was started on: a new dump in its
// slot ends it.
struct tRunningSearch {
  std::uint32_t slot;
  tImage image;
  std::span<const tBlockState> states;
  tByteSearch search;
  bool OnItsDump() const {
    return image.data() == slots[slot].image().data() && image.size() == slots[slot].length &&
           states.data() == slots[slot].map.states.data() && states.size() == slots[slot].map.states.size();
  }
};
std::optional<tRunningSearch> running;

const tByteSearch& Search() { return running->search; }
tSearchHit Hit(std::uint32_t k) { return HitAt(slots[running->slot].map, Search().listed()[k]); }

std::array<tInspectorRow, InspectorRowCount> inspected;
std::string offset_refusal;

// The input's first `length` bytes, and the rest of it.
std::string_view Typed(std::uint32_t length) { return std::string_view(input).substr(0, length); }
std::string_view TypedAfter(std::uint32_t length) {
  return std::string_view(input).substr(std::min<std::size_t>(length, input.size()));
}

// The input's first `length` bytes, as bytes.
std::span<const std::uint8_t> TypedBytes(std::uint32_t length) {
  const std::string_view typed = Typed(length);
  return {reinterpret_cast<const std::uint8_t*>(typed.data()), typed.size()};
}

}  // namespace

// Room for `length` bytes of UTF-8 that the next call reads.
EXPORT(qx_input) char* Input(std::uint32_t length) {
  input.assign(length, '\0');
  return input.data();
}

// The kinds of pattern (tPatternKind): each one's name and an example.
EXPORT(qx_pattern_kind_count) std::uint32_t PatternKinds() { return PatternKindCount; }
EXPORT(qx_pattern_kind_name) const char* NameOfPatternKind(std::uint32_t kind) {
  return PatternKindName(static_cast<tPatternKind>(kind));
}
EXPORT(qx_pattern_kind_example) const char* ExampleOfPatternKind(std::uint32_t kind) {
  return PatternKindExample(static_cast<tPatternKind>(kind));
}

// Starts a search of the dump in `slot` for the pattern of kind `kind` in
// the input's first `length` bytes, in its kept blocks alone unless
// `kept_only` is 0; its refusal, or 0 once the search is started. Then
// qx_search_step searches on, `bytes` offsets at a time, and gives 0 once
// the whole dump is searched (or a new dump in the slot ended it).
EXPORT(qx_search) const char* StartSearch(std::uint32_t slot, std::uint32_t kind, std::uint32_t kept_only,
                                          std::uint32_t length) {
  running.reset();
  if (slots[slot].map.image_length != slots[slot].length || slots[slot].map.states.empty())
    return Text("Open a dump first.");
  tReadPattern read = ReadPattern(static_cast<tPatternKind>(kind), Typed(length));
  if (!read.refusal.empty()) return Text(std::move(read.refusal));
  const tImage image = slots[slot].image();
  const tSearchScope scope = kept_only != 0 ? tSearchScope::KeptOnly : tSearchScope::WholeDump;
  running.emplace(tRunningSearch{slot, image, slots[slot].map.states,
                                 tByteSearch(image, slots[slot].map, std::move(read.pattern), scope)});
  return nullptr;
}
EXPORT(qx_search_step) std::uint32_t SearchStep(std::uint32_t bytes) {
  if (running && !running->OnItsDump()) running.reset();
  return running && running->search.Continue(bytes) ? 1 : 0;
}

// What the search has found so far: the image bytes searched, the matches
// counted, the offsets listed (the first ListedMatches, in image order, an
// array read in place), the blocks marked (one byte a block position, 1
// where a match starts in it), the pattern's length, and the summary.
EXPORT(qx_search_searched) std::uint32_t SearchSearched() { return running ? Search().searched() : 0; }
EXPORT(qx_search_total) std::uint32_t SearchTotal() { return running ? Search().total() : 0; }
EXPORT(qx_search_listed) std::uint32_t SearchListed() {
  return running ? static_cast<std::uint32_t>(Search().listed().size()) : 0;
}
EXPORT(qx_search_offsets) const std::uint32_t* SearchOffsets() {
  return running ? Search().listed().data() : nullptr;
}
EXPORT(qx_search_marks) const std::uint8_t* SearchMarks() { return running ? Search().marks().data() : nullptr; }
EXPORT(qx_search_marked_blocks) std::uint32_t SearchMarkedBlocks() {
  return running ? Search().marked_blocks() : 0;
}
EXPORT(qx_search_pattern_length) std::uint32_t SearchPatternLength() {
  return running ? static_cast<std::uint32_t>(Search().pattern().bytes.size()) : 0;
}
EXPORT(qx_search_summary) const char* SearchSummaryText() {
  return running ? Text(SearchSummary(Search())) : nullptr;
}

// Listed match `k`: its row's text, its block's position, number and state
// (tBlockState), and its byte within the block.
EXPORT(qx_search_hit_text) const char* SearchHitText(std::uint32_t k) {
  return Text(HitText(slots[running->slot].map, Search().listed()[k]));
}
EXPORT(qx_search_hit_position) std::uint32_t SearchHitPosition(std::uint32_t k) { return Hit(k).position; }
EXPORT(qx_search_hit_number) std::uint32_t SearchHitNumber(std::uint32_t k) { return Hit(k).number; }
EXPORT(qx_search_hit_state) std::uint32_t SearchHitState(std::uint32_t k) {
  return static_cast<std::uint32_t>(Hit(k).state);
}
EXPORT(qx_search_hit_byte) std::uint32_t SearchHitByte(std::uint32_t k) { return Hit(k).byte; }

// The inspector's rows for the input's first `length` bytes, the bytes
// shown from the cursor on to the end of their block (of a dump as edited,
// a read or a tree's file); the count. Then row `k`'s label and value.
EXPORT(qx_inspect) std::uint32_t Inspect(std::uint32_t length) {
  inspected = InspectBytes(TypedBytes(length));
  return InspectorRowCount;
}
EXPORT(qx_inspector_label) const char* InspectorLabel(std::uint32_t k) { return inspected[k].label; }
EXPORT(qx_inspector_value) const char* InspectorValue(std::uint32_t k) { return inspected[k].value.c_str(); }

// Why a selection of `length` bytes is not copied as text, or 0; the
// input's first `length` bytes, the selection, as hex text and as a C
// array, or 0 when it is refused.
EXPORT(qx_copy_refusal) const char* CopyRefusalText(std::uint32_t length) {
  return TextOrNone(CopyRefusal(length));
}
EXPORT(qx_copy_hex) const char* CopyHex(std::uint32_t length) {
  return CopyRefusal(length).empty() ? Text(HexCopyText(TypedBytes(length))) : nullptr;
}
EXPORT(qx_copy_c_array) const char* CopyCArray(std::uint32_t length) {
  return CopyRefusal(length).empty() ? Text(CArrayText(TypedBytes(length))) : nullptr;
}

// Go to offset: the input's first `length` bytes read as an offset in the
// dump of `slot`, whose file's name follows them in the input; the offset,
// or None, and then qx_offset_refusal says why.
EXPORT(qx_read_offset) std::uint32_t ReadOffset(std::uint32_t slot, std::uint32_t length) {
  tTypedOffset read = ReadTypedOffset(Typed(length), slots[slot].length, TypedAfter(length));
  offset_refusal = std::move(read.refusal);
  return read.offset.value_or(None);
}
EXPORT(qx_offset_refusal) const char* OffsetRefusal() { return TextOrNone(offset_refusal); }
