// The page's search, data inspector, copy and go to offset, driven as
// main.js, search.js and the block pane call them (exports_fuzzer.cc).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz_references.h"
#include "model/byte_search.h"
#include "model/data_inspector.h"
#include "model/dump_format.h"
#include "model/none.h"
#include "page_calls.h"
#include "page_exports.h"
#include "page_session.h"

namespace {

void AppendUtf8(std::string& text, std::uint32_t point) {
  if (point < 0x80) {
    text += static_cast<char>(point);
  } else if (point < 0x800) {
    text += static_cast<char>(0xC0 | point >> 6);
    text += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    text += static_cast<char>(0xE0 | point >> 12);
    text += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | point >> 18);
    text += static_cast<char>(0x80 | (point >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// A pattern as a person types it, with the bytes it stands for.
struct tTypedPattern {
  std::string text;
  tSearchPattern pattern;
};

// `bytes` in hex as `style` writes them: either case, 0x before each or
// not, spaces, commas, tabs or nothing between, braces around or not, and
// ?? for each byte that `wild` marks but one.
tTypedPattern HexTyped(const tBytes& bytes, std::uint8_t style, std::uint8_t wild) {
  static const char* const separators[4] = {" ", ", ", "\t", ""};
  const bool upper = style & 1, prefixed = style & 2, braced = style & 16;
  const std::string separator = prefixed && (style >> 2 & 3) == 3 ? " " : separators[style >> 2 & 3];
  if ((wild | ~0u << bytes.size()) == 0xFFFFFFFF) wild &= 0xFE;
  tTypedPattern typed{braced ? "{" : "", {bytes, tBytes(bytes.size(), 0)}};
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    if (k != 0) typed.text += separator;
    if (wild >> k & 1) {
      typed.text += "??";
      typed.pattern.any[k] = 1;
      typed.pattern.bytes[k] = 0;
    } else {
      typed.text += (prefixed ? "0x" : "") + ReferenceHex(bytes[k], 2, upper);
    }
  }
  if (braced) typed.text += "}";
  return typed;
}

// `bytes` as UTF-16LE code units typed as text: a lone surrogate becomes
// U+FFFD, as the page's encoder makes it.
tTypedPattern Utf16Typed(const tBytes& bytes) {
  tTypedPattern typed;
  std::vector<std::uint32_t> units;
  for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) units.push_back(bytes[k] | bytes[k + 1] << 8);
  for (std::size_t k = 0; k < units.size(); ++k) {
    std::uint32_t point = units[k];
    if (point >= 0xD800 && point < 0xDC00 && k + 1 < units.size() && units[k + 1] >= 0xDC00 && units[k + 1] < 0xE000)
      point = 0x10000 + ((point - 0xD800) << 10) + (units[++k] - 0xDC00);
    else if (point >= 0xD800 && point < 0xE000)
      point = 0xFFFD;
    AppendUtf8(typed.text, point);
    const auto push = [&](std::uint32_t unit) {
      typed.pattern.bytes.push_back(static_cast<std::uint8_t>(unit));
      typed.pattern.bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    };
    if (point < 0x10000) {
      push(point);
    } else {
      push(0xD800 + ((point - 0x10000) >> 10));
      push(0xDC00 + ((point - 0x10000) & 0x3FF));
    }
  }
  typed.pattern.any.assign(typed.pattern.bytes.size(), 0);
  return typed;
}

// The little-endian integer of `width` bytes in decimal, negative, or hex.
tTypedPattern IntegerTyped(tBytes bytes, std::size_t width, std::uint8_t style) {
  bytes.resize(std::max(width, bytes.size()), 0x41);
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < width; ++k) value |= std::uint32_t{bytes[k]} << (8 * k);
  const std::uint64_t span = std::uint64_t{1} << (8 * width);
  std::string text = style % 3 == 0   ? std::to_string(value)
                     : style % 3 == 1 ? "0x" + ReferenceHex(value, 1, style & 4)
                                      : std::to_string(value >= span / 2 ? std::int64_t(value) - std::int64_t(span)
                                                                         : std::int64_t(value));
  tBytes pattern(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(width));
  return {text, {pattern, tBytes(width, 0)}};
}

// A pattern of kind `kind` made of `bytes` of the dump (one at least), typed
// as a person would type it.
tTypedPattern TypedOfBytes(tPatternKind kind, tBytes bytes, tInputReader& arguments) {
  const std::uint8_t style = arguments.Byte();
  switch (kind) {
    case tPatternKind::Hex: return HexTyped(bytes, style, arguments.Byte());
    case tPatternKind::Ascii: {
      for (std::uint8_t& byte : bytes) byte &= 0x7F;
      return {std::string(bytes.begin(), bytes.end()), {bytes, tBytes(bytes.size(), 0)}};
    }
    case tPatternKind::Utf16le: return Utf16Typed(bytes.size() < 2 ? tBytes{0x41, 0} : bytes);
    case tPatternKind::Int16: return IntegerTyped(bytes, 2, style);
    case tPatternKind::Int32: return IntegerTyped(bytes, 4, style);
  }
  return {};
}

// What a person types at random, made of what patterns and offsets are
// made of, and of characters no pattern takes.
std::string TypedAtRandom(tInputReader& arguments) {
  static const char* const pieces[] = {"0", "1",  "7", "9", "a",  "f",  "A",      "F",          "g",
                                       "?", "??", " ", ",", "{",  "}",  "x",      "0x",         "-",
                                       "$", "\t", "\n", "\\", "\"", "\u00E9", "\U0001F600", "4294967296"};
  std::string text;
  for (std::uint32_t k = 0, count = arguments.Byte() % 24; k < count; ++k)
    text += pieces[arguments.Byte() % std::size(pieces)];
  return text;
}

// The dump's bytes from `offset`, `count` of them, as far as it holds
// them, made up to `count` past its end.
tBytes BytesFrom(tImage image, std::uint32_t offset, std::size_t count) {
  tBytes bytes(image.begin() + std::min<std::size_t>(offset, image.size()),
               image.begin() + std::min<std::size_t>(offset + count, image.size()));
  bytes.resize(count, 0x41);
  return bytes;
}

}  // namespace

// A search started from the search form: its text made of the dump's bytes
// in the kind's form, the kind's example, or typed at random.
void tPageSessionDriver::Search(tInputReader& arguments) {
  std::uint32_t slot = 0;
  tShownDump* dump = OpenDump(arguments, slot);
  const auto kind = static_cast<tPatternKind>(arguments.Byte() % PatternKindCount);
  const auto kind_index = static_cast<std::uint32_t>(kind);
  const bool kept_only = arguments.Byte() % 2;
  const std::uint8_t source = arguments.Byte() % 3;
  if (dump == nullptr) return;
  if (source == 0) {
    const std::uint32_t offset = arguments.Bytes3() % (dump->bytes.size() + 1);
    const tBytes bytes = BytesFrom(dump->bytes, offset, 1 + arguments.Byte() % 8);
    const tTypedPattern typed = TypedOfBytes(kind, bytes, arguments);
    Require(StartSearch(slot, kind_index, kept_only, typed.text), "a pattern typed right is refused");
    Require(search_->pattern.bytes == typed.pattern.bytes && search_->pattern.any == typed.pattern.any,
            "a pattern typed is read as other bytes");
  } else if (source == 1) {
    const std::string example = WordsAt(ExampleOfPatternKind(kind_index), "qx_pattern_kind_example");
    // An example may give two forms: "4660 or 0x1234".
    for (std::size_t from = 0, to = 0; from <= example.size(); from = to + 4) {
      to = std::min(example.find(" or ", from), example.size());
      Require(StartSearch(slot, kind_index, kept_only, example.substr(from, to - from)),
              "a kind's example is refused");
    }
  } else {
    StartSearch(slot, kind_index, kept_only, TypedAtRandom(arguments));
  }
}

// The search started as search.js starts it: whether it started, the
// model's refusal being the one the text has.
bool tPageSessionDriver::StartSearch(std::uint32_t slot, std::uint32_t kind, bool kept_only,
                                     const std::string& text) {
  search_.reset();
  const std::uint32_t length = PutInput({text});
  const std::optional<std::string> refusal = TextAt(::StartSearch(slot, kind, kept_only, length), "qx_search");
  tReadPattern expected = ReadPattern(static_cast<tPatternKind>(kind), text);
  Require(refusal.value_or("") == expected.refusal, "qx_search's refusal");
  if (refusal) {
    Require(SearchListed() == 0 && SearchTotal() == 0 && !SearchSummaryText() && !SearchMarks(),
            "a search refused leaves one under way");
    return false;
  }
  search_ = tShownSearch{slot, std::move(expected.pattern), kept_only};
  CheckSearch();
  return true;
}

// Searching on, a stretch of the input's length or to the end.
void tPageSessionDriver::SearchOn(tInputReader& arguments) {
  const std::uint32_t bytes = arguments.Bytes3();
  if (!search_) return;
  while (SearchStep(bytes == 0 ? 4 << 20 : bytes) != 0)
    if (bytes != 0) break;
  CheckSearch();
}

// What the search has found so far, as the results list and the maps show
// it.
void tPageSessionDriver::CheckSearch() {
  tShownSearch& search = *search_;
  const tImage image = dumps_[search.slot]->bytes;
  const std::uint32_t searched = SearchSearched(), total = SearchTotal(), listed = SearchListed();
  Require(searched >= search.searched && searched <= image.size() && total >= search.total,
          "a search goes back");
  Require(listed == std::min(total, ListedMatches), "qx_search_listed");
  Require(SearchPatternLength() == search.pattern.bytes.size(), "qx_search_pattern_length");
  const std::uint32_t* offsets = SearchOffsets();
  const std::uint8_t* marks = SearchMarks();
  Require(offsets != nullptr && marks != nullptr, "a search's offsets or marks at address 0");
  for (std::uint32_t k = 0; k < listed; ++k)
    Require((k == 0 || offsets[k - 1] < offsets[k]) && PatternLiesAt(image, offsets[k], search.pattern) &&
                marks[offsets[k] / BlockSize] == 1,
            "a match listed where the pattern is not, or unmarked");
  const std::uint32_t positions = dumps_[search.slot]->positions;
  Require(SearchMarkedBlocks() == std::count(marks, marks + positions, 1) &&
              std::all_of(marks, marks + positions, [](std::uint8_t mark) { return mark <= 1; }),
          "qx_search_marked_blocks");
  WordsAt(SearchSummaryText(), "qx_search_summary");
  search.searched = searched;
  search.total = total;
  const bool done = searched == image.size() && SearchStep(1) == 0;
  if (done && !search.done) CheckFinished();
  search.done = done;
}

// A search done: every match in its scope, listed, counted and marked.
void tPageSessionDriver::CheckFinished() {
  const tShownSearch& search = *search_;
  const std::uint32_t positions = dumps_[search.slot]->positions;
  std::vector<std::uint8_t> kept(positions);
  for (std::uint32_t position = 0; position < positions; ++position)
    kept[position] = States(search.slot)[position] == tBlockState::Kept;
  const std::vector<std::uint32_t> expected =
      ReferenceMatches(dumps_[search.slot]->bytes, search.pattern, search.kept_only ? kept.data() : nullptr);
  Require(SearchTotal() == expected.size(), "qx_search_total of a search done");
  const std::uint32_t listed = SearchListed();
  Require(std::equal(expected.begin(), expected.begin() + listed, SearchOffsets()), "the matches listed");
  std::vector<std::uint8_t> marks(dumps_[search.slot]->positions, 0);
  for (const std::uint32_t offset : expected) marks[offset / BlockSize] = 1;
  Require(std::equal(marks.begin(), marks.end(), SearchMarks()), "qx_search_marks of a search done");
}

// A match chosen from the list: its row, and its block selected.
void tPageSessionDriver::ChooseResult(tInputReader& arguments) {
  const std::uint16_t chosen = arguments.Bytes2();
  if (!search_ || SearchListed() == 0) return;
  const std::uint32_t k = chosen % SearchListed(), slot = search_->slot;
  const std::uint32_t offset = SearchOffsets()[k], position = offset / BlockSize;
  const auto state = States(slot)[position];
  Require(SearchHitPosition(k) == position && SearchHitByte(k) == offset % BlockSize &&
              SearchHitNumber(k) == Numbers(slot)[position] && SearchHitState(k) == static_cast<std::uint32_t>(state),
          "a match's block");
  const std::string name = WordsAt(OwnName(slot, position), "qx_own_file_name");
  const std::string state_name = WordsAt(NameOfState(static_cast<std::uint32_t>(state)), "qx_state_name");
  Require(WordsAt(SearchHitText(k), "qx_search_hit_text") ==
              ReferenceHex(offset, 8) + ": " + name + " (" + state_name + "), byte " +
                  ReferenceHex(offset % BlockSize, 4),
          "qx_search_hit_text");
  const std::uint32_t end = std::min<std::uint32_t>((position + 1) * BlockSize, dumps_[slot]->bytes.size());
  Inspect(slot, offset, end);
  SelectPosition(slot, position, 0);
}

// The data inspector at the byte cursor, read up to the block's end, the
// dump's (None), or a little past either.
void tPageSessionDriver::Inspect(tInputReader& arguments) {
  std::uint32_t slot = 0;
  tShownDump* dump = OpenDump(arguments, slot);
  const std::uint32_t at = arguments.Bytes3();
  const std::uint8_t how = arguments.Byte();
  if (dump == nullptr) return;
  const auto length = static_cast<std::uint32_t>(dump->bytes.size());
  const std::uint32_t offset = at % (length + 16);
  const std::uint32_t block_end = std::min(length, (offset / BlockSize + 1) * BlockSize);
  Inspect(slot, offset, how % 3 == 0 ? block_end : how % 3 == 1 ? None : offset + how / 3);
}

void tPageSessionDriver::Inspect(std::uint32_t slot, std::uint32_t offset, std::uint32_t end) {
  const tImage image = dumps_[slot]->bytes;
  const std::uint32_t stop = std::min<std::uint32_t>(end, image.size());
  const tBytes bytes = offset < stop ? tBytes(image.begin() + offset, image.begin() + stop) : tBytes{};
  const std::array<tInspectorRow, InspectorRowCount> expected = InspectBytes(bytes);
  // The page hands over the bytes it shows, as edited.
  Require(::Inspect(PutInput({std::string(bytes.begin(), bytes.end())})) == InspectorRowCount,
          "qx_inspect's count");
  for (std::uint32_t k = 0; k < InspectorRowCount; ++k)
    Require(WordsAt(InspectorLabel(k), "qx_inspector_label") == expected[k].label &&
                WordsAt(InspectorValue(k), "qx_inspector_value") == expected[k].value,
            "an inspector row");
  const std::string uint8 =
      bytes.empty() ? "past the end" : ReferenceHex(bytes[0], 2) + " (" + std::to_string(bytes[0]) + ")";
  Require(expected[0].value == uint8, "the inspector's uint8");
}

// The selection copied as hex text and as a C array, and the hex text
// pasted into the search, which finds it where it was copied from.
void tPageSessionDriver::Copy(tInputReader& arguments) {
  std::uint32_t slot = 0;
  tShownDump* dump = OpenDump(arguments, slot);
  const std::uint32_t at = arguments.Bytes3();
  const std::uint8_t how = arguments.Byte();
  if (dump == nullptr || dump->bytes.empty()) return;
  const std::uint32_t offset = at % dump->bytes.size();
  // A selection within a block shown, a whole block, and more than is
  // copied as text.
  static constexpr std::uint32_t long_ones[] = {BlockSize, 2 * BlockSize, LongestCopy + 1, 0xFFFFFFFF};
  const std::uint32_t length = how < 240 ? 1 + how % 48 : long_ones[how % 4];
  const std::optional<std::string> refusal = TextAt(CopyRefusalText(length), "qx_copy_refusal");
  Require(refusal.has_value() == (length > LongestCopy) && !CopyRefusalText(LongestCopy), "qx_copy_refusal");
  const tImage bytes = dump->bytes.subspan(offset, std::min<std::size_t>(length, dump->bytes.size() - offset));
  if (refusal) return Require(!CopyHex(length) && !CopyCArray(length), "a selection refused is copied");
  const std::string shown(bytes.begin(), bytes.end());
  const std::optional<std::string> hex = TextAt(CopyHex(PutInput({shown})), "qx_copy_hex");
  const std::optional<std::string> array = TextAt(CopyCArray(PutInput({shown})), "qx_copy_c_array");
  Require(hex == ReferenceHexText(bytes) && array == ReferenceCArray(bytes), "a selection copied as text");
  if (bytes.size() <= 64) Paste(slot, offset, bytes, how & 1 ? *hex : *array);
}

// `text`, the bytes copied from `offset`, pasted into the search as hex
// bytes and searched for: found where they were copied from. The search's
// own checks are the Search action's.
void tPageSessionDriver::Paste(std::uint32_t slot, std::uint32_t offset, tImage bytes, const std::string& text) {
  Require(StartSearch(slot, static_cast<std::uint32_t>(tPatternKind::Hex), false, text),
          "the hex text copied is refused as a pattern");
  Require(std::ranges::equal(search_->pattern.bytes, bytes), "the hex text copied is read as other bytes");
  while (SearchStep(4 << 20) != 0) {
  }
  const std::uint32_t* offsets = SearchOffsets();
  Require(std::binary_search(offsets, offsets + SearchListed(), offset) || SearchListed() == ListedMatches,
          "the bytes copied are not found where they were copied from");
  search_->searched = SearchSearched();
  search_->total = SearchTotal();
  search_->done = true;
}

// Go to offset: what a person types, an offset in one of the forms the
// split prints, or anything; the offset's block selected.
void tPageSessionDriver::GoTo(tInputReader& arguments) {
  std::uint32_t slot = 0;
  tShownDump* dump = OpenDump(arguments, slot);
  const std::uint8_t form = arguments.Byte() % 5;
  const std::uint32_t value = arguments.Bytes3() % (dump ? dump->bytes.size() + 2 : 1);
  if (dump == nullptr) return;
  const std::string text = form == 0   ? ReferenceHex(value, 1)
                           : form == 1 ? "0x" + ReferenceHex(value, 1, false)
                           : form == 2 ? "$" + ReferenceHex(value, 8)
                           : form == 3 ? "  " + ReferenceHex(value, 1) + " "
                                       : TypedAtRandom(arguments);
  const std::optional<std::uint32_t> offset = Optional(ReadOffset(slot, PutInput({text, dump->name})));
  const std::optional<std::string> refusal = TextAt(OffsetRefusal(), "qx_offset_refusal");
  Require(offset.has_value() != refusal.has_value(), "go to offset gives both an offset and a refusal, or neither");
  if (form != 4)
    Require(offset == (value < dump->bytes.size() ? std::optional(value) : std::nullopt), "go to offset");
  if (!offset) return;
  Require(*offset < dump->bytes.size(), "go to offset past the end");
  const std::optional<std::uint32_t> position = Optional(PositionAt(slot, *offset));
  Require(position == *offset / BlockSize, "qx_position_at of an offset gone to");
  SelectPosition(slot, *position, 0);
}
