/*
 * Works out expected results by direct means: votes over several reads, byte differences, printed
 * names and texts, UTF-8 validity and pattern matches. A vote starts from the first read and goes
 * block by block, each block adding its counts, findings and ranges to one shared outcome, so the
 * order of these additions is part of the result. Set differences are built on the byte ranges,
 * and their lines on the range and name texts. The functions keep no state between calls, and a
 * failed check ends the process.
 */
#include "fuzz_references.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string Hex(unsigned value, int digits) { return ReferenceHex(value, digits); }

}  // namespace

std::string ReferenceHex(std::uint32_t value, int digits, bool upper) {
  // A 32-bit value has at most 8 hex digits, so widths up to 15 fit with the terminator. The width
  // is a minimum: 0x12345 in 4 digits gives 12345.
  char text[16];
  std::snprintf(text, sizeof text, upper ? "%0*X" : "%0*x", digits, value);
  return text;
}

std::uint32_t ReferenceEntryAt(tInput image, std::size_t at) {
  // The top byte is widened to unsigned before its shift, since 0x80 or more shifted by 24 doesn't
  // fit an int. The caller must make sure that four bytes lie at `at`. Bytes 34 12 01 80 give
  // 0x80011234.
  return image[at] | image[at + 1] << 8 | image[at + 2] << 16 | std::uint32_t{image[at + 3]} << 24;
}

std::string ReferenceOwnName(tBlockState state, std::uint16_t number, std::uint32_t offset) {
  switch (state) {
    case tBlockState::Header: return "_" + ReferenceHex(offset, 8);
    case tBlockState::Kept: return ReferenceHex(number, 4);
    case tBlockState::Absent: return "";
    default: return ReferenceHex(number, 4) + "@" + ReferenceHex(offset, 8);
  }
}

void FuzzFailure(std::string_view what) {
  // The precision bounds the print, as a string_view need not end in a zero byte.
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

namespace {

// The byte a strict majority of `reads` hold at `at`, if any.
std::optional<std::uint8_t> ReferenceMajority(const std::vector<tBytes>& reads, std::size_t at) {
  for (const tBytes& candidate : reads) {
    std::size_t holders = 0;
    for (const tBytes& read : reads) holders += read[at] == candidate[at];
    // Only one value can be held by more than half, so the first found is the answer. Four reads
    // split two and two give 4 > 4, which fails, so there is none.
    if (2 * holders > reads.size()) return candidate[at];
  }
  return std::nullopt;
}

// Adds a finding of `kind` for the runs of offsets `marked` in the block
// at `block_offset`, if it marks any.
void AddFinding(tVoteOutcome& outcome, std::uint32_t block_offset, tFindingKind kind, std::uint32_t read,
                const std::vector<bool>& marked) {
  // The finding notes where its ranges will start in the shared list before any is added. They
  // must stay consecutive there, so nothing else may add ranges until this finding is done.
  tVoteFinding finding{block_offset, kind, read, static_cast<std::uint32_t>(outcome.ranges.size()), 0};
  for (std::uint32_t at = 0; at < marked.size(); ++at) {
    if (!marked[at]) continue;
    // Offsets count from the block's start and both ends are included: marks at 3, 4, 5 and 9 give
    // 3-5 and 9-9, a count of 2.
    if (at != 0 && marked[at - 1]) {
      outcome.ranges.back().last = at;
    } else {
      outcome.ranges.push_back({at, at});
      ++finding.range_count;
    }
  }
  // The finding is copied into the list only now that its count is final.
  if (finding.range_count != 0) outcome.findings.push_back(finding);
}

// Whether every read holds the first one's `bytes` bytes from `start`.
bool Unanimous(const std::vector<tBytes>& reads, std::uint32_t start, std::uint32_t bytes) {
  const auto first = reads[0].begin() + start;
  return std::all_of(reads.begin(), reads.end(),
                     [&](const tBytes& read) { return std::equal(first, first + bytes, read.begin() + start); });
}

// The block of `bytes` bytes at `start` voted into `vote`.
void ReferenceBlock(const std::vector<tBytes>& reads, std::optional<std::uint32_t> prefer, std::uint32_t start,
                    std::uint32_t bytes, tReferenceVote& vote) {
  tVoteOutcome& outcome = vote.outcome;
  ++outcome.blocks;
  // A block every read holds alike is the first read's, as merged holds it.
  if (Unanimous(reads, start, bytes)) {
    ++outcome.agree;
    return;
  }
  std::vector<std::optional<std::uint8_t>> majority(bytes);
  std::vector<bool> undecided(bytes);
  for (std::uint32_t i = 0; i < bytes; ++i) {
    majority[i] = ReferenceMajority(reads, start + i);
    undecided[i] = !majority[i];
    // Without a majority the preferred read's byte is taken, or the first read's when none is
    // preferred.
    vote.merged[start + i] = majority[i] ? *majority[i] : reads[prefer.value_or(0)][start + i];
  }
  for (std::uint32_t k = 0; k < reads.size(); ++k) {
    std::vector<bool> outvoted(bytes);
    // A byte without a majority marks no read: 5, 5, 7 marks read 2 as outvoted, while 5, 6, 7
    // marks none and is undecided.
    for (std::uint32_t i = 0; i < bytes; ++i) outvoted[i] = majority[i] && reads[k][start + i] != *majority[i];
    AddFinding(outcome, start, tFindingKind::Outvoted, k, outvoted);
  }
  AddFinding(outcome, start, tFindingKind::NoMajority, 0, undecided);
  // The ranges are added a second time, so that this finding has its own run in the shared list.
  if (prefer) AddFinding(outcome, start, tFindingKind::Filled, *prefer, undecided);
  const bool decided = std::find(undecided.begin(), undecided.end(), true) == undecided.end();
  // One undecided byte puts the whole block under without_majority. Each block lands in exactly
  // one of agree, by_majority and without_majority, so these add up to blocks.
  ++(decided ? outcome.by_majority : outcome.without_majority);
}

}  // namespace

tReferenceVote ReferenceVoteOf(const std::vector<tBytes>& reads, std::optional<std::uint32_t> prefer) {
  // Needs at least one read, and the others no shorter than the first. Starting from a copy of it
  // lets unanimous blocks return without writing.
  tReferenceVote vote{reads[0], {}};
  const auto length = static_cast<std::uint32_t>(reads[0].size());
  // The last block may be short: 2500 bytes are voted as 1024, 1024 and 452.
  for (std::uint32_t start = 0; start < length; start += 1024)
    ReferenceBlock(reads, prefer, start, std::min<std::uint32_t>(1024, length - start), vote);
  return vote;
}

std::vector<tByteRange> ReferenceRanges(tInput a, tInput b) {
  std::vector<tByteRange> ranges;
  const std::size_t longer = std::max(a.size(), b.size());
  for (std::size_t at = 0; at < longer; ++at) {
    // Past the shorter end nothing can match: 3 bytes against 5, differing at offset 1 as well,
    // give 1-1 and 3-4.
    if (at < a.size() && at < b.size() && a[at] == b[at]) continue;
    const auto offset = static_cast<std::uint32_t>(at);
    if (!ranges.empty() && ranges.back().last + 1 == offset)
      ranges.back().last = offset;
    else
      ranges.push_back({offset, offset});
  }
  return ranges;
}

std::string ReferenceRangesText(const std::vector<tByteRange>& ranges) {
  std::string text;
  for (const tByteRange& range : ranges)
    text += (text.empty() ? "" : ", ") + Hex(range.first, 4) + "-" + Hex(range.last, 4);
  return text;
}

std::string ReferencePrintedName(std::string_view name) {
  std::string printed;
  for (const char c : name) {
    // As unsigned, bytes from 0x80 up aren't below 0x20, so UTF-8 text passes unchanged even where
    // char is signed.
    const auto byte = static_cast<unsigned char>(c);
    // Doubling the backslash keeps a real newline apart from a name that holds a backslash and an
    // n.
    if (c == '\\') printed += "\\\\";
    else if (c == '\n') printed += "\\n";
    else if (c == '\r') printed += "\\r";
    else if (c == '\t') printed += "\\t";
    else if (byte < 0x20 || byte == 0x7F) printed += "\\x" + Hex(byte, 2);
    else printed += c;
  }
  return printed;
}

std::vector<tDifference> ReferenceDifferences(const tFileSet& a, const tFileSet& b) {
  std::vector<tDifference> differences;
  for (const auto& [name, bytes] : a) {
    const auto in_b = b.find(name);
    if (in_b == b.end()) {
      differences.push_back({tDifferenceKind::OnlyInA, name, 0, 0, {}});
      continue;
    }
    std::vector<tByteRange> ranges = ReferenceRanges(bytes, in_b->second);
    // Files of unequal length have at least one range, so an empty list means that the contents
    // are the same.
    if (!ranges.empty())
      differences.push_back({tDifferenceKind::Changed, name, static_cast<std::uint32_t>(bytes.size()),
                             static_cast<std::uint32_t>(in_b->second.size()), std::move(ranges)});
  }
  for (const auto& [name, bytes] : b)
    if (!a.contains(name)) differences.push_back({tDifferenceKind::OnlyInB, name, 0, 0, {}});
  // Names only in B were added after all of A's, so they must be sorted into place. A name occurs
  // once at most, which leaves no ties.
  std::stable_sort(differences.begin(), differences.end(),
                   [](const tDifference& x, const tDifference& y) { return x.name < y.name; });
  return differences;
}

std::string ReferenceDifferenceLine(const tDifference& difference) {
  const std::string name = ReferencePrintedName(difference.name);
  switch (difference.kind) {
    case tDifferenceKind::OnlyInA: return "only in A: " + name + "\n";
    case tDifferenceKind::OnlyInB: return "only in B: " + name + "\n";
    case tDifferenceKind::Changed: break;
  }
  // Lengths 3 and 5 with ranges 1-1 and 3-4 give "changed f: lengths 3 and 5; bytes 0001-0001,
  // 0003-0004" for a file f.
  std::string line = "changed " + name + ": ";
  if (difference.length_a != difference.length_b)
    line += "lengths " + std::to_string(difference.length_a) + " and " +
            std::to_string(difference.length_b) + "; ";
  return line + "bytes " + ReferenceRangesText(difference.ranges) + "\n";
}

bool SameDifference(const tDifference& x, const tDifference& y) {
  return x.kind == y.kind && x.name == y.name && x.length_a == y.length_a &&
         x.length_b == y.length_b && x.ranges == y.ranges;
}

bool ReferenceIsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte's top bits give the length. A continuation byte, or F8 and above, gives 0 and
    // is refused.
    const std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : lead >> 3 == 30 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return false;
    // The mask keeps the lead's payload bits. For E2 82 AC it is 0x0F, leaving 2; the next bytes
    // make it 0x82 and then 0x20AC.
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[at + k]);
      if (next >> 6 != 2) return false;
      code = code << 6 | (next & 0x3F);
    }
    static constexpr std::uint32_t shortest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the 0x80 that two bytes must reach, so an overlong form is refused
    // here.
    if (code < shortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    at += length;
  }
  return true;
}

std::string ReferenceChangedText(const std::vector<tByteRange>& ranges) {
  if (ranges.size() > 2) {
    std::size_t bytes = 0;
    for (const tByteRange& range : ranges) bytes += range.last - range.first + 1;
    return std::to_string(ranges.size()) + " ranges, " + std::to_string(bytes) + " bytes";
  }
  std::string text;
  for (const tByteRange& range : ranges) {
    text += (text.empty() ? "" : ", ") + Hex(range.first, 4);
    // A range of one byte is written as its offset alone, unlike in ReferenceRangesText, which
    // gives both ends.
    if (range.last != range.first) text += "-" + Hex(range.last, 4);
  }
  return text;
}

// Two upper-case hex digits.
void AppendHex2(std::string& text, std::uint8_t byte) {
  static constexpr char digits[] = "0123456789ABCDEF";
  text += digits[byte >> 4];
  text += digits[byte & 15];
}

std::string ReferenceHexText(tInput bytes) {
  std::string text;
  text.reserve(3 * bytes.size());
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // Separators go before each byte but the first, so the text ends without one.
    if (at != 0) text += at % 16 == 0 ? '\n' : ' ';
    AppendHex2(text, bytes[at]);
  }
  return text;
}

std::string ReferenceCArray(tInput bytes) {
  if (bytes.empty()) return "{ }";
  std::string text = bytes.size() <= 16 ? "{ " : "{\n    ";
  text.reserve(6 * bytes.size() + 16);
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // The break comes before the 17th byte, the 33rd and so on, so 16 bytes still fit the one-line
    // form.
    if (at != 0) text += at % 16 != 0 ? ", " : ",\n    ";
    text += "0x";
    AppendHex2(text, bytes[at]);
  }
  return text + (bytes.size() <= 16 ? " }" : "\n}");
}

bool PatternLiesAt(tInput image, std::size_t at, const tSearchPattern& pattern) {
  if (at + pattern.bytes.size() > image.size()) return false;
  for (std::size_t k = 0; k < pattern.bytes.size(); ++k)
    if (!pattern.any[k] && image[at + k] != pattern.bytes[k]) return false;
  return true;
}

std::vector<std::uint32_t> ReferenceMatches(tInput image, const tSearchPattern& pattern, const std::uint8_t* kept) {
  std::vector<std::uint32_t> matches;
  const std::size_t length = pattern.bytes.size();
  // The anchor is the first byte the pattern fixes, the one memchr can look for. A pattern that
  // fixes none has no anchor and gives no matches.
  const std::size_t anchor = std::find(pattern.any.begin(), pattern.any.end(), 0) - pattern.any.begin();
  if (length > image.size() || anchor == length) return matches;
  const std::uint8_t* from = image.data() + anchor;
  // One past the last place the anchor can lie: in 10 bytes, a pattern of 3 with anchor 1 starts
  // at 7 at the latest, so the end is 9. The length check above keeps the subtraction from
  // wrapping.
  const std::uint8_t* const end = image.data() + image.size() - length + anchor + 1;
  while (from < end) {
    const auto* found = static_cast<const std::uint8_t*>(std::memchr(from, pattern.bytes[anchor], end - from));
    if (found == nullptr) break;
    // Going on by one byte, not by the pattern's length, finds overlapping matches: AA AA lies in
    // AA AA AA at 0 and at 1.
    from = found + 1;
    const std::size_t at = found - image.data() - anchor;
    if (!PatternLiesAt(image, at, pattern)) continue;
    // Checks each block the match touches: 8 bytes at 1020 end at 1027, so blocks 0 and 1 must
    // both be 1. `kept` must therefore cover a cut last block too.
    if (kept != nullptr && !std::all_of(kept + at / 1024, kept + (at + length - 1) / 1024 + 1,
                                        [](std::uint8_t block) { return block == 1; }))
      continue;
    matches.push_back(static_cast<std::uint32_t>(at));
  }
  return matches;
}
