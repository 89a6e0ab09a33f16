/*
 * Decodes and encodes UTF-8 one code point at a time. NextCodePoint is the one judge of validity:
 * it changes its outputs only on success, which CharacterAt relies on to fall back to a single
 * byte.
 */
#include "model/unicode_text.h"

namespace {

// The bytes of the sequence a lead byte starts and the least code point
// that many bytes may carry; 0 bytes for a byte no sequence starts with.
struct tLead {
  std::size_t length;
  char32_t least;
  char32_t bits;
};

tLead LeadOf(unsigned char byte) {
  if (byte < 0x80) return {1, 0, byte};
  if ((byte & 0xE0) == 0xC0) return {2, 0x80, byte & 0x1Fu};
  if ((byte & 0xF0) == 0xE0) return {3, 0x800, byte & 0x0Fu};
  if ((byte & 0xF8) == 0xF0) return {4, 0x10000, byte & 0x07u};
  return {0, 0, 0};
}

}  // namespace

bool NextCodePoint(std::string_view text, std::size_t& at, char32_t& point) {
  if (at >= text.size()) return false;
  const tLead lead = LeadOf(static_cast<unsigned char>(text[at]));
  // Checking the whole length first keeps the loop below from reading past the end of a sequence
  // cut short.
  if (lead.length == 0 || text.size() - at < lead.length) return false;
  char32_t value = lead.bits;
  for (std::size_t k = 1; k < lead.length; ++k) {
    const auto byte = static_cast<unsigned char>(text[at + k]);
    if ((byte & 0xC0) != 0x80) return false;
    value = value << 6 | (byte & 0x3Fu);
  }
  // C0 AF decodes to 2F, below the least value 80 for two bytes, and is refused as overlong.
  if (value < lead.least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  point = value;
  at += lead.length;
  return true;
}

void AppendUtf8(std::string& text, char32_t point) {
  if (point < 0x80) {
    text += static_cast<char>(point);
    return;
  }
  const int continuations = point < 0x800 ? 1 : point < 0x10000 ? 2 : 3;
  constexpr unsigned char Marks[] = {0, 0xC0, 0xE0, 0xF0};
  // For U+20AC there are two continuations: E0 | 2 gives E2, then the loop adds 82 and AC.
  text += static_cast<char>(Marks[continuations] | (point >> (6 * continuations)));
  for (int k = continuations - 1; k >= 0; --k)
    text += static_cast<char>(0x80 | ((point >> (6 * k)) & 0x3F));
}

std::string_view CharacterAt(std::string_view text, std::size_t at) {
  std::size_t end = at;
  char32_t point = 0;
  if (!NextCodePoint(text, end, point)) end = at + 1;
  return text.substr(at, end - at);
}
