#include "model/byte_search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "text/hex_text.h"

namespace {

bool HasAny(const tSearchPattern& pattern) {
  return std::find(pattern.any.begin(), pattern.any.end(), 1) != pattern.any.end();
}

// How often each byte value occurs in a sample of the image: 64 stretches
// of 1 KiB spread over it, or the whole of a short one.
std::array<std::uint32_t, 256> ByteCounts(tImage image) {
  constexpr std::size_t Stretches = 64, Stretch = 1024;
  std::array<std::uint32_t, 256> counts{};
  const std::size_t step = std::max(Stretch, image.size() / Stretches);
  for (std::size_t start = 0; start < image.size(); start += step)
    for (std::size_t at = start; at < std::min(image.size(), start + Stretch); ++at) ++counts[image[at]];
  return counts;
}

// The index of the pattern's byte that the sample holds least often: the
// one a scan for a single byte stops at least, so that a pattern of
// mostly 00 or FF in an erased dump is found by its one other byte. The
// pattern's length where every byte is ??.
std::uint32_t AnchorOf(const tSearchPattern& pattern, tImage image) {
  const std::array<std::uint32_t, 256> counts = ByteCounts(image);
  std::size_t anchor = pattern.bytes.size();
  for (std::size_t k = 0; k < pattern.bytes.size(); ++k) {
    if (pattern.any[k]) continue;
    if (anchor == pattern.bytes.size() || counts[pattern.bytes[k]] < counts[pattern.bytes[anchor]]) anchor = k;
  }
  return static_cast<std::uint32_t>(anchor);
}

// The offsets a match may start at: none for a pattern longer than the
// image or with no byte but ??.
std::uint32_t StartsOf(const tSearchPattern& pattern, std::uint32_t anchor, tImage image) {
  if (anchor == pattern.bytes.size() || pattern.bytes.size() > image.size()) return 0;
  return static_cast<std::uint32_t>(image.size() - pattern.bytes.size() + 1);
}

}  // namespace

tByteSearch::tByteSearch(tImage image, const tDumpMap& map, tSearchPattern pattern, tSearchScope scope)
    : image_(image),
      states_(map.states),
      pattern_(std::move(pattern)),
      scope_(scope),
      has_any_(HasAny(pattern_)),
      anchor_(AnchorOf(pattern_, image)),
      starts_(StartsOf(pattern_, anchor_, image)),
      marks_(map.states.size()) {
  listed_.reserve(ListedMatches);
}

bool tByteSearch::Continue(std::uint32_t bytes) {
  if (done()) return false;
  bytes = std::max(bytes, 1u);  // a step always moves on
  const std::uint32_t stop = starts_ - next_ > bytes ? next_ + bytes : starts_;
  // A match that starts before `stop` ends before `reach`.
  const std::uint32_t reach = stop + static_cast<std::uint32_t>(pattern_.bytes.size()) - 1;
  if (scope_ == tSearchScope::WholeDump)
    SearchStretch(next_, reach);
  else
    SearchKept(next_, stop, reach);
  next_ = stop;
  return !done();
}

// The runs of kept blocks that hold offsets `from` to `stop` - 1, each
// searched as far as it goes up to `reach`.
void tByteSearch::SearchKept(std::uint32_t from, std::uint32_t stop, std::uint32_t reach) {
  const auto kept = [&](std::uint32_t position) {
    return position < states_.size() && states_[position] == tBlockState::Kept;
  };
  std::uint32_t position = from / BlockSize;
  while (position < states_.size() && PositionOffset(position) < stop) {
    if (!kept(position)) {
      ++position;
      continue;
    }
    const std::uint32_t start = std::max(from, PositionOffset(position));
    while (kept(position) && PositionOffset(position) < reach) ++position;
    SearchStretch(start, std::min(PositionOffset(position), reach));
  }
}

// Every match that lies wholly in image offsets `from` to `to` - 1: memchr
// finds the anchor byte, and the rest is compared where it does.
void tByteSearch::SearchStretch(std::uint32_t from, std::uint32_t to) {
  const std::size_t length = pattern_.bytes.size();
  if (to < from || to - from < length) return;
  const std::uint8_t* const base = image_.data();
  const std::uint8_t wanted = pattern_.bytes[anchor_];
  const std::uint8_t* at = base + from + anchor_;
  const std::uint8_t* const end = base + (to - length) + anchor_ + 1;  // past the last place of the anchor
  while (at < end) {
    // Where matches lie close together, as 00 does in an erased dump, the
    // byte at hand is often the one wanted: no call for it.
    if (*at != wanted) {
      at = static_cast<const std::uint8_t*>(std::memchr(at, wanted, static_cast<std::size_t>(end - at)));
      if (at == nullptr) return;
    }
    if (MatchesAt(at - anchor_)) Record(static_cast<std::uint32_t>(at - anchor_ - base));
    ++at;
  }
}

bool tByteSearch::MatchesAt(const std::uint8_t* start) const {
  const std::size_t length = pattern_.bytes.size();
  // A short pattern is compared at once, a long one by the library.
  if (!has_any_ && length > 16) return std::memcmp(start, pattern_.bytes.data(), length) == 0;
  for (std::size_t k = 0; k < length; ++k)
    if (start[k] != pattern_.bytes[k] && !pattern_.any[k]) return false;
  return true;
}

void tByteSearch::Record(std::uint32_t offset) {
  ++total_;
  if (listed_.size() < ListedMatches) listed_.push_back(offset);
  std::uint8_t& mark = marks_[offset / BlockSize];
  marked_blocks_ += mark == 0;
  mark = 1;
}

tByteSearch SearchWhole(tImage image, const tDumpMap& map, tSearchPattern pattern, tSearchScope scope) {
  tByteSearch search(image, map, std::move(pattern), scope);
  while (search.Continue(0xFFFFFFFF)) {
  }
  return search;
}

tSearchHit HitAt(const tDumpMap& map, std::uint32_t offset) {
  const std::uint32_t position = offset / BlockSize;
  return {offset, position, offset % BlockSize, map.states[position], map.numbers[position]};
}

std::string HitText(const tDumpMap& map, std::uint32_t offset) {
  const tSearchHit hit = HitAt(map, offset);
  return DWordToHex(offset) + ": " + OwnFileName(map, hit.position).str() + " (" + StateName(hit.state) +
         "), byte " + HexAtLeast(hit.byte, 4);
}

std::string SearchSummary(const tByteSearch& search) {
  const bool kept = search.scope() == tSearchScope::KeptOnly;
  const std::string pattern = PatternText(search.pattern());
  const std::uint32_t total = search.total();
  std::string text;
  if (total == 0) {
    text = "No match of " + pattern + (kept ? " in the kept blocks" : "");
  } else {
    const std::uint32_t blocks = search.marked_blocks();
    text = std::to_string(total) + (total == 1 ? " match of " : " matches of ") + pattern + " in " +
           std::to_string(blocks) + (kept ? " kept" : "") + (blocks == 1 ? " block" : " blocks");
  }
  if (!search.done())
    text += " so far (" + std::to_string(std::uint64_t{search.searched()} * 100 / search.image_length()) +
            " % searched)";
  if (total > search.listed().size())
    text += "; the first " + std::to_string(search.listed().size()) + " are listed";
  return text + ".";
}
