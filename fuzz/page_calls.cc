/*
 * Carries data between the fuzz target and the exports, in both directions. What an export returns
 * is copied out of the module's memory by TextAt, WordsAt or RangesAt and checked on the way, a
 * broken promise going to FuzzFailure or Require. What an export is to read is written by the Put
 * functions, which first ask the module for room of the length needed, then copy into it.
 * FillRegion and PutFile share FillRoom, which also marks the unused rest of the room for the
 * address sanitizer.
 */
#include "page_calls.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstring>

#include "fuzz_references.h"
#include "model/none.h"
#include "model_slots.h"
#include "page_exports.h"

std::optional<std::string> TextAt(const char* address, std::string_view what) {
  if (address == nullptr) return std::nullopt;
  std::string text(address);
  if (!ReferenceIsUtf8(text)) FuzzFailure(std::string(what) + " gives a text that is not UTF-8: " + text);
  return text;
}

std::string WordsAt(const char* address, std::string_view what) {
  std::optional<std::string> text = TextAt(address, what);
  Require(text.has_value(), std::string(what) + " gives no text");
  return *text;
}

std::optional<std::uint32_t> Optional(std::uint32_t value) {
  if (value == None) return std::nullopt;
  return value;
}

std::vector<tByteRange> RangesAt(const tByteRange* address, std::uint32_t count, std::string_view what) {
  // An empty list may come with address 0.
  Require(count == 0 || address != nullptr, std::string(what) + ": ranges at address 0");
  std::vector<tByteRange> ranges(address, address + count);
  // Both ends belong to a range, so 4 to 7 followed by 8 to 9 fails (7 + 1 is not below 8), while
  // 4 to 7 followed by 9 to 9 passes.
  for (std::size_t k = 0; k < ranges.size(); ++k)
    Require(ranges[k].first <= ranges[k].last && (k == 0 || ranges[k - 1].last + 1 < ranges[k].first),
            std::string(what) + ": ranges out of order or touching");
  return ranges;
}

namespace {

// `bytes` at `room`, which holds `least` bytes at least, past them
// poisoned.
void FillRoom(std::uint8_t* room, tInput bytes, std::size_t least) {
  // An earlier, shorter fill may have left poison here, which the copy below would trip over.
  ASAN_UNPOISON_MEMORY_REGION(room, bytes.size());
  if (!bytes.empty()) std::memcpy(room, bytes.data(), bytes.size());
  // The subtraction is unsigned, so `least` must not be below the size of `bytes`.
  ASAN_POISON_MEMORY_REGION(room + bytes.size(), least - bytes.size());
}

}  // namespace

void FillRegion(std::uint8_t* room, tInput bytes) {
  FillRoom(room, bytes, PagesFor(static_cast<std::uint32_t>(bytes.size())) * PageSize);
}

std::uint32_t PutInput(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) joined += part;
  char* at = Input(static_cast<std::uint32_t>(joined.size()));
  if (!joined.empty()) std::memcpy(at, joined.data(), joined.size());
  // Parts "abc" and "de" are put as "abcde" and give 3, so `parts` must hold at least one.
  return static_cast<std::uint32_t>(parts.front().size());
}

std::uint32_t PutTexts(const std::vector<std::string>& texts) {
  std::string joined;
  // An empty text still takes its NUL: "a" and "" make three bytes.
  for (const std::string& text : texts) joined.append(text).push_back('\0');
  char* at = TextBuffer(static_cast<std::uint32_t>(joined.size()));
  if (!joined.empty()) std::memcpy(at, joined.data(), joined.size());
  return static_cast<std::uint32_t>(joined.size());
}

std::uint32_t PutFile(tInput bytes) {
  std::uint8_t* at = FileBuffer(static_cast<std::uint32_t>(bytes.size()));
  Require(at != nullptr, "qx_file_buffer gives no room for a small file");
  // The buffer holds a block's bytes at least.
  FillRoom(at, bytes, std::max<std::size_t>(bytes.size(), BlockSize));
  return static_cast<std::uint32_t>(bytes.size());
}
