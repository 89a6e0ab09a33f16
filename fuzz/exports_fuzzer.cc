// Fuzz target: the explorer page's exports (src/explorer/*_exports.cc),
// built natively over the native twin of the module's memory, driven as
// the page calls them: the input (fuzz_inputs.h) is a session of a
// person's actions over two dumps, each action making the page's calls in
// the page's order, with arguments in the ranges the page passes, and
// beyond them where the page passes what a person types. What comes back
// is held to what the fuzz target works out of the bytes itself: every
// text UTF-8 and ended by NUL, counts that agree with the lists, none
// where the exports say none, the search's matches where the pattern
// lies, a dump saved with its edits as edited, the vote's outcome and
// merged dump the reference vote's. Each input starts from the module as
// the page starts it, and gives up all it made before it ends. Touches no
// file.
//
// This file: the session, opening dumps, their facts, a selected block
// and its number's history, and the comparison of A and B.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_references.h"
#include "model/dump_format.h"
#include "model/none.h"
#include "model_slots.h"
#include "native_memory.h"
#include "page_calls.h"
#include "page_exports.h"
#include "page_session.h"

namespace {

// The most actions an input takes: a session costs as much as its actions.
constexpr int MostActions = 16;

// The position of the block the dump's end cuts, if any.
std::optional<std::uint32_t> CutOf(tImage image) {
  if (image.size() % BlockSize == 0) return std::nullopt;
  return static_cast<std::uint32_t>(image.size() / BlockSize);
}

tImage BlockOf(tImage image, std::uint32_t position) {
  const std::uint32_t offset = PositionOffset(position);
  if (offset >= image.size()) return {};
  return image.subspan(offset, std::min<std::size_t>(BlockSize, image.size() - offset));
}

// What the page reads once, as the module starts (model.js's ReadFacts):
// each state named, coloured "#RRGGBB" and told whether it carries a
// number, which state is which, the error table's words, the format's
// sizes and the kinds of pattern.
void CheckPageFacts() {
  Require(StateCount() == BlockStateCount && NoneValue() == None && BlocksInAUnit() == BlocksPerUnit &&
              SizeOfABlock() == BlockSize && PatternKinds() == PatternKindCount,
          "the page's facts: counts, none and sizes");
  std::vector<std::string> names;
  for (std::uint32_t state = 0; state < BlockStateCount; ++state) {
    names.push_back(WordsAt(NameOfState(state), "qx_state_name"));
    const std::string colour = WordsAt(ColourOfState(state), "qx_state_colour");
    Require(colour.size() == 7 && colour[0] == '#' &&
                colour.find_first_not_of("0123456789ABCDEFabcdef", 1) == std::string::npos,
            "a state's colour is no #RRGGBB");
  }
  std::sort(names.begin(), names.end());
  Require(std::adjacent_find(names.begin(), names.end()) == names.end(), "two states of one name");
  using enum tBlockState;
  Require(HeaderState() == static_cast<std::uint32_t>(Header) && KeptState() == static_cast<std::uint32_t>(Kept) &&
              SupersededState() == static_cast<std::uint32_t>(Superseded) &&
              FreeState() == static_cast<std::uint32_t>(Free) && AbsentState() == static_cast<std::uint32_t>(Absent),
          "which state is which");
  for (const char* words : {OutOfMemoryText(), FileNotFoundText(), AccessDeniedText()})
    WordsAt(words, "an error's words");
  for (std::uint32_t kind = 0; kind < PatternKindCount; ++kind) {
    WordsAt(NameOfPatternKind(kind), "qx_pattern_kind_name");
    WordsAt(ExampleOfPatternKind(kind), "qx_pattern_kind_example");
  }
}

}  // namespace

const tFileContents& tShownDump::Files() {
  if (!files) files = ExpectedBlockFiles(tBytes(bytes.begin(), bytes.end()));
  return *files;
}

void StartPageModule(std::size_t room_pages) {
  // The reads' regions are made once, each as large as a read the target
  // gives, and kept: nothing the exports offer gives them up.
  static const std::size_t mark = [] {
    CheckPageFacts();
    StartNativeMemory(ReadCount * PagesFor(LongestModelImage) + PageRoomOf(0xFF));
    for (std::uint32_t k = 0; k < ReadCount; ++k)
      Require(ReadBuffer(k, LongestModelImage) != nullptr, "a read's first room");
    return NativeMemoryPages();
  }();
  ResetNativeMemory(mark, mark + room_pages);
}

void EndPageModule() {
  DumpBuffer(0, 0);
  DumpBuffer(1, 0);
  StagingBuffer(0);
  StartSearch(0, 0, 0, 0);
  TreeBegin(0);
  EditsClear();
  Vote(0, 0, 0);
  std::fill_n(ReadIdentities(), ReadCount, 0);
  // The slots' and the staging room's regions forgotten: the room's comes
  // out through slot A.
  slots[0].region = {};
  TakeStaged(0);
  slots[0] = {};
  slots[1] = {};
}

void tPageSessionDriver::Act(tInputReader& action) {
  // QUARNIX3_FUZZ_TRACE=1 in the environment names each action as it
  // comes, to tell what a failing input does.
  static const bool traced = std::getenv("QUARNIX3_FUZZ_TRACE") != nullptr;
  static const char* const names[PageActionCount] = {
      "open", "facts",     "select",       "go to number", "search", "search on", "choose result", "inspect",
      "copy", "go to",     "open tree",    "compare tree", "edit",   "save",      "vote",          "read again"};
  const std::uint8_t chosen = action.Byte() % PageActionCount;
  if (traced) std::fprintf(stderr, "action: %s\n", names[chosen]);
  switch (static_cast<tPageAction>(chosen)) {
    case tPageAction::Open: return Open(action);
    case tPageAction::Facts: return Facts(action);
    case tPageAction::Select: return Select(action);
    case tPageAction::GoToNumber: return GoToNumber(action);
    case tPageAction::Search: return Search(action);
    case tPageAction::SearchOn: return SearchOn(action);
    case tPageAction::ChooseResult: return ChooseResult(action);
    case tPageAction::Inspect: return Inspect(action);
    case tPageAction::Copy: return Copy(action);
    case tPageAction::GoTo: return GoTo(action);
    case tPageAction::OpenTree: return OpenTree(action);
    case tPageAction::CompareTree: return CompareTree(action);
    case tPageAction::Edit: return Edit(action);
    case tPageAction::Save: return Save(action);
    case tPageAction::Vote: return Vote(action);
    case tPageAction::ReadAgain: return ReadAgain(action);
  }
}

// The dump open in the slot the arguments name, or null: the page acts
// on a dump open.
tShownDump* tPageSessionDriver::OpenDump(tInputReader& arguments, std::uint32_t& slot) {
  slot = arguments.Byte() % 2;
  return dumps_[slot] ? &*dumps_[slot] : nullptr;
}

// Opening: a file picked or dropped, read into the staging room as
// dumps.js reads it, or into the slot itself as the way back's client
// does.

void tPageSessionDriver::Open(tInputReader& arguments) {
  const std::uint32_t slot = arguments.Byte() % 2;
  const auto file = static_cast<tPageFile>(arguments.Byte() % PageFileCount);
  const std::uint8_t how = arguments.Byte();
  if (how % 4 == 0 && (file == tPageFile::A || file == tPageFile::B || file == tPageFile::CutA)) {
    const tBytes& bytes = file == tPageFile::B ? files_.b : files_.a;
    const std::size_t length = file == tPageFile::CutA ? arguments.Bytes3() % (bytes.size() + 1) : bytes.size();
    if (maps_ == MostMaps) return;
    ++maps_;
    std::uint8_t* room = DumpBuffer(slot, static_cast<std::uint32_t>(length));
    dumps_[slot].reset();
    if (room == nullptr) return CheckUnchanged();
    FillRegion(room, tImage(bytes).first(length));
    return Opened(slot, "direct.raw", tImage(bytes).first(length), MapSlot(slot));
  }
  OpenFile(slot, file, how & 4, arguments);
}

// The bytes of `file`: A's or B's, the first of A's, or A's in the BEBE
// form, which `bebe` then holds.
tImage tPageSessionDriver::FileBytes(tPageFile file, tInputReader& arguments, tBytes& bebe) const {
  if (file == tPageFile::Empty) return {};
  const tImage bytes = file == tPageFile::B ? tImage(files_.b) : tImage(files_.a);
  if (file == tPageFile::CutA) return bytes.first(arguments.Bytes3() % (bytes.size() + 1));
  if (file != tPageFile::BebeA) return bytes;
  bebe.assign(bytes.begin(), bytes.end());
  bebe.resize(std::max<std::size_t>(bebe.size(), 2));
  std::copy(std::begin(BebeSignature), std::end(BebeSignature), bebe.begin());
  return bebe;
}

void tPageSessionDriver::OpenFile(std::uint32_t slot, tPageFile file, bool keep_edits, tInputReader& arguments) {
  static const char* const names[PageFileCount] = {"a.raw",          "b.raw",    "a \u2013 cut.raw", "empty",
                                                   "gone\tfile.raw", "huge.raw", "\u00FC.raw",       "bebe.raw"};
  tBytes bebe;
  const tImage bytes = FileBytes(file, arguments, bebe);
  // The size the browser gives, which a file gone or too long has alone.
  const std::uint64_t size = file == tPageFile::Gone      ? arguments.Bytes3()
                             : file == tPageFile::TooLong ? LongestDumpLength + 1ull + arguments.Byte()
                                                          : bytes.size();
  const std::optional<std::string> too_long = TextAt(LengthRefusal(size), "qx_length_refusal");
  Require(too_long.has_value() == (size > LongestDumpLength), "a length refused, or not, wrongly");
  std::uint8_t* room = too_long ? nullptr : StagingBuffer(static_cast<std::uint32_t>(size));
  if (room == nullptr) {
    if (!too_long) WordsAt(OutOfMemoryText(), "qx_out_of_memory");
    return CheckUnchanged();
  }
  Require(StagingBytes() == room, "the staging room's bytes are elsewhere than its room");
  if (file == tPageFile::Gone || file == tPageFile::Cancelled) {
    // Read in part, or not at all, and dropped.
    FillRegion(room, bytes.first(file == tPageFile::Gone ? 0 : arguments.Bytes3() % (bytes.size() + 1)));
    StagingBuffer(0);
    return CheckUnchanged();
  }
  if (OpenStaged(slot, names[static_cast<std::size_t>(file)], bytes) && slot == 0 && !keep_edits) {
    EditsClear();
    edits_.clear();
    edits_stale_ = false;
  }
}

// The bytes read whole into the staging room, and taken unless refused.
bool tPageSessionDriver::OpenStaged(std::uint32_t slot, const std::string& name, tImage bytes) {
  FillRegion(StagingBytes(), bytes);
  const std::optional<std::string> refusal = TextAt(StagingRefusal(), "qx_staging_refusal");
  Require(refusal.has_value() == IsBebeForm(bytes), "a dump refused, or not, wrongly");
  if (refusal || maps_ == MostMaps) {
    // Refused, or, past the session's maps, cancelled.
    StagingBuffer(0);
    CheckUnchanged();
    return false;
  }
  ++maps_;
  TakeStaged(slot);
  Opened(slot, name, bytes, MapSlot(slot));
  return true;
}

// A dump taken: the page's state.Open, which ends the slot's search and
// history and compares A and B when both are open.
void tPageSessionDriver::Opened(std::uint32_t slot, std::string name, tImage bytes, std::uint32_t positions) {
  const auto units = static_cast<std::uint32_t>(std::max<std::size_t>(1, (bytes.size() + UnitSize - 1) / UnitSize));
  Require(positions == units * BlocksPerUnit, "qx_map_dump's positions");
  Require(Bytes(slot) != nullptr && std::equal(bytes.begin(), bytes.end(), Bytes(slot)),
          "the bytes of a dump opened");
  WordsAt(SentenceOfSlot(slot), "qx_dump_sentence");
  Require(Optional(CutOfSlot(slot)) == CutOf(bytes), "qx_cut_position");
  if (search_ && search_->slot == slot) {
    // The page ends the search; the model has ended it too.
    Require(SearchStep(1) == 0 && SearchListed() == 0 && SearchTotal() == 0,
            "a search goes on over a new dump");
    search_.reset();
  }
  if (history_ && history_->slot == slot) history_.reset();
  if (slot == 0 && !edits_.empty()) edits_stale_ = true;
  dumps_[slot] = tShownDump{std::move(name), bytes, positions, {}};
  if (dumps_[0] && dumps_[1]) Compare();
}

// A dump refused, failing or cancelled leaves each slot as it was.
void tPageSessionDriver::CheckUnchanged() const {
  for (std::uint32_t slot = 0; slot < 2; ++slot) {
    if (!dumps_[slot]) continue;
    const tImage bytes = dumps_[slot]->bytes;
    Require(std::equal(bytes.begin(), bytes.end(), Bytes(slot)) && Optional(CutOfSlot(slot)) == CutOf(bytes),
            "a dump or its map changed by another's opening");
  }
}

// Every position's facts, as the map view, the tooltip, the header table
// and the pane read them, held to the bytes.

namespace {

struct tExpectedPosition {
  tBlockState state = tBlockState::Absent;
  std::uint16_t number = 0;
  std::uint32_t entry = 0;
};

tExpectedPosition ExpectedAt(std::uint32_t slot, tImage image, std::uint32_t position) {
  const std::uint32_t offset = PositionOffset(position), index = position % BlocksPerUnit;
  if (offset >= image.size()) return {};
  if (index == 0) return {tBlockState::Header, 0, 0};
  const std::uint32_t entry = ReferenceEntryAt(image, offset - index * BlockSize + 4 * index);
  const auto number = static_cast<std::uint16_t>(entry);
  if (number == FreeBlockNumber) return {tBlockState::Free, number, entry};
  const std::optional<std::uint32_t> kept = Optional(KeptOffset(slot, number));
  Require(kept && *kept >= offset, "qx_kept_offset of a number used");
  return {*kept == offset ? tBlockState::Kept : tBlockState::Superseded, number, entry};
}

void CheckPosition(std::uint32_t slot, tImage image, std::uint32_t position) {
  const tExpectedPosition expected = ExpectedAt(slot, image, position);
  const std::uint32_t offset = PositionOffset(position);
  Require(OffsetOfPosition(position) == offset, "qx_position_offset");
  const tImage block = BlockOf(image, position);
  Require(BytesOfPosition(slot, position) == block.size(), "qx_block_bytes");
  Require(States(slot)[position] == expected.state && Numbers(slot)[position] == expected.number &&
              Entries(slot)[position] == expected.entry,
          "a position's state, number or entry");
  const bool erased = expected.state == tBlockState::Free &&
                      std::all_of(block.begin(), block.end(), [](std::uint8_t byte) { return byte == 0xFF; });
  Require((Erased(slot, position) != 0) == erased, "qx_erased");
  Require(StateCarriesNumber(static_cast<std::uint32_t>(expected.state)) ==
              (expected.state == tBlockState::Kept || expected.state == tBlockState::Superseded ||
               expected.state == tBlockState::Free),
          "qx_state_carries_number");
  const std::string name = ReferenceOwnName(expected.state, expected.number, offset);
  const std::optional<std::string> own = TextAt(OwnName(slot, position), "qx_own_file_name");
  Require(own == (name.empty() ? std::nullopt : std::optional(name)), "qx_own_file_name");
  if (!block.empty()) Require(PositionAt(slot, offset + block.size() - 1) == position, "qx_position_at");
}

void CheckHeaderEntries(std::uint32_t slot, tImage image, std::uint32_t units) {
  for (std::uint32_t unit = 0; unit < units; ++unit)
    for (std::uint32_t index = 0; index < BlocksPerUnit; ++index) {
      const std::uint32_t at = unit * UnitSize + 4 * index;
      const std::int64_t expected = at + 4 <= image.size() ? std::int64_t{ReferenceEntryAt(image, at)} : -1;
      Require(HeaderEntry(slot, unit, index) == expected, "qx_header_entry");
    }
}

}  // namespace

void tPageSessionDriver::Facts(tInputReader& arguments) {
  std::uint32_t slot = 0;
  tShownDump* dump = OpenDump(arguments, slot);
  if (dump == nullptr) return;
  for (std::uint32_t position = 0; position < dump->positions; ++position)
    CheckPosition(slot, dump->bytes, position);
  Require(!Optional(PositionAt(slot, dump->positions * BlockSize)), "qx_position_at past the positions");
  CheckHeaderEntries(slot, dump->bytes, dump->positions / BlocksPerUnit);
}

// Go to a number the person types: its kept block selected, or none
// where no block of that number is kept.
void tPageSessionDriver::GoToNumber(tInputReader& arguments) {
  std::uint32_t slot = 0;
  tShownDump* dump = OpenDump(arguments, slot);
  const std::uint16_t number = arguments.Bytes2();
  if (dump == nullptr) return;
  const std::optional<std::uint32_t> kept = Optional(KeptOffset(slot, number));
  if (!kept) {
    for (std::uint32_t position = 0; position < dump->positions; ++position)
      Require(States(slot)[position] != tBlockState::Kept || Numbers(slot)[position] != number,
              "qx_kept_offset gives none for a number kept");
    return;
  }
  const std::optional<std::uint32_t> position = Optional(PositionAt(slot, *kept));
  Require(*kept % BlockSize == 0 && position == *kept / BlockSize && States(slot)[*position] == tBlockState::Kept &&
              Numbers(slot)[*position] == number,
          "qx_kept_offset names no kept block of the number");
  SelectPosition(slot, *position, 0);
}

// A block selected, as the page's state.Place makes it: its number's
// history when its state carries one, and one copy of it chosen.

void tPageSessionDriver::Select(tInputReader& arguments) {
  std::uint32_t slot = 0;
  tShownDump* dump = OpenDump(arguments, slot);
  const std::uint32_t position = arguments.Bytes2();
  const std::uint8_t copy = arguments.Byte();
  if (dump != nullptr && position < dump->positions) SelectPosition(slot, position, copy);
}

void tPageSessionDriver::SelectPosition(std::uint32_t slot, std::uint32_t position, std::uint32_t copy) {
  const tShownDump& dump = *dumps_[slot];
  TextAt(OwnName(slot, position), "qx_own_file_name");
  if (!StateCarriesNumber(static_cast<std::uint32_t>(States(slot)[position]))) return;
  const std::uint16_t number = Numbers(slot)[position];
  if (!history_ || history_->slot != slot || history_->number != number) {
    std::vector<std::uint32_t> copies;
    for (std::uint32_t at = 0; at < dump.positions; ++at)
      if ((States(slot)[at] == tBlockState::Kept || States(slot)[at] == tBlockState::Superseded) &&
          Numbers(slot)[at] == number)
        copies.push_back(at);
    if (copies.size() < 2) copies.clear();
    Require(History(slot, number) == copies.size(), "qx_history's count");
    history_ = tShownHistory{slot, number, std::move(copies)};
  }
  CheckHistory(slot, position, copy);
}

void tPageSessionDriver::CheckHistory(std::uint32_t slot, std::uint32_t position, std::uint32_t copy) {
  const std::vector<std::uint32_t>& copies = history_->positions;
  const auto count = static_cast<std::uint32_t>(copies.size());
  Require(!Optional(HistoryPosition(count)), "qx_history_position past the copies");
  const auto at = std::find(copies.begin(), copies.end(), position);
  Require(Optional(HistoryCopyAt(position)) ==
              (at == copies.end() ? std::nullopt : std::optional(static_cast<std::uint32_t>(at - copies.begin()))),
          "qx_history_copy_at");
  if (count == 0) return;
  for (std::uint32_t k = 0; k < count; ++k) Require(HistoryPosition(k) == copies[k], "qx_history_position");
  const std::uint32_t k = copy % count;
  const tImage image = dumps_[slot]->bytes;
  const std::vector<tByteRange> expected =
      k == 0 ? std::vector<tByteRange>{} : ReferenceRanges(BlockOf(image, copies[k - 1]), BlockOf(image, copies[k]));
  const std::uint32_t changed = HistoryChanged(k);
  Require(RangesAt(HistoryChangedRanges(), changed, "qx_history_changed_ranges") == expected,
          "where a copy differs from the one before");
  Require(WordsAt(HistoryChangedSummary(), "qx_history_changed_summary") == ReferenceChangedText(expected),
          "qx_history_changed_summary");
}

// The comparison of A and B, as quarnix3-diff makes it of their splits.
void tPageSessionDriver::Compare() {
  if (!dumps_[0] || !dumps_[1]) return;
  const std::vector<tDifference> expected = ReferenceDifferences(dumps_[0]->Files(), dumps_[1]->Files());
  Require(::Compare() == expected.size(), "qx_compare's count");
  for (std::uint32_t k = 0; k < expected.size(); ++k) {
    const tDifference& difference = expected[k];
    Require(DifferenceKind(k) == static_cast<std::uint32_t>(difference.kind) &&
                WordsAt(DifferenceName(k), "qx_difference_name") == difference.name &&
                WordsAt(DifferenceText(k), "qx_difference_line") == ReferenceDifferenceLine(difference),
            "a difference of A and B");
    Require(RangesAt(DifferenceRanges(k), DifferenceRangeCount(k), "qx_difference_ranges") == difference.ranges,
            "qx_difference_ranges");
    for (std::uint32_t slot = 0; slot < 2; ++slot) CheckDifferenceSide(k, difference.name, slot);
  }
}

// Where side `slot`'s file of difference `k`, `name`, lies in its dump:
// the offset of the block the programs give that name, or none.
void tPageSessionDriver::CheckDifferenceSide(std::uint32_t k, std::string_view name, std::uint32_t slot) {
  const tFileContents& files = dumps_[slot]->Files();
  const auto file = files.find(std::string(name));
  const std::optional<std::uint32_t> offset = Optional(DifferenceOffset(k, slot));
  Require(offset.has_value() == (file != files.end()), "qx_difference_offset of a side with no such file");
  Require(DifferenceLength(k, slot) == (offset ? file->second.size() : 0), "qx_difference_length");
  if (!offset) return;
  Require(*offset % BlockSize == 0 && WordsAt(OwnName(slot, *offset / BlockSize), "qx_own_file_name") == name &&
              std::equal(file->second.begin(), file->second.end(), dumps_[slot]->bytes.begin() + *offset),
          "qx_difference_offset: another file lies there");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tSessionInput session = PageSessionOf({data, size});
  StartPageModule(session.room_pages);
  tPageSessionDriver driver(std::move(session.dumps));
  tInputReader actions(session.actions);
  for (int k = 0; k < MostActions && !actions.AtEnd(); ++k) driver.Act(actions);
  EndPageModule();
  return 0;
}
