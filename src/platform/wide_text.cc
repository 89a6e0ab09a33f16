#include "platform/wide_text.h"

#include <cstdint>

namespace {

constexpr char16_t Replacement = u'\uFFFD';

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendUtf8(std::string& text, char32_t code_point) {
  const auto byte = [&](std::uint32_t value) { text += static_cast<char>(value); };
  if (code_point < 0x80) {
    byte(code_point);
  } else if (code_point < 0x800) {
    byte(0xC0 | (code_point >> 6));
    byte(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    byte(0xE0 | (code_point >> 12));
    byte(0x80 | ((code_point >> 6) & 0x3F));
    byte(0x80 | (code_point & 0x3F));
  } else {
    byte(0xF0 | (code_point >> 18));
    byte(0x80 | ((code_point >> 12) & 0x3F));
    byte(0x80 | ((code_point >> 6) & 0x3F));
    byte(0x80 | (code_point & 0x3F));
  }
}

void AppendUtf16(std::u16string& wide, char32_t code_point) {
  if (code_point < 0x10000) {
    wide += static_cast<char16_t>(code_point);
  } else {
    code_point -= 0x10000;
    wide += static_cast<char16_t>(0xD800 + (code_point >> 10));
    wide += static_cast<char16_t>(0xDC00 + (code_point & 0x3FF));
  }
}

enum class tSequenceStatus { Complete, Cut, IllFormed };

struct tSequence {
  tSequenceStatus status;
  std::size_t length;  // bytes taken: the sequence's, or 1 when ill-formed
  char32_t code_point;
};

// The UTF-8 sequence at the start of non-empty `text`, by the table of
// well-formed sequences: no overlong forms, no surrogates, nothing past
// U+10FFFF. "Cut" is a sequence that is well-formed as far as `text` goes
// but ends before its last byte.
tSequence ReadSequence(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {tSequenceStatus::Complete, 1, lead};
  std::size_t length = 0;
  unsigned char second_low = 0x80, second_high = 0xBF;
  char32_t code_point = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code_point = lead & 0x0F;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code_point = lead & 0x07;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return {tSequenceStatus::IllFormed, 1, 0};
  }
  for (std::size_t at = 1; at < length; ++at) {
    if (at == text.size()) return {tSequenceStatus::Cut, at, 0};
    const auto next = static_cast<unsigned char>(text[at]);
    const unsigned char low = at == 1 ? second_low : 0x80;
    const unsigned char high = at == 1 ? second_high : 0xBF;
    if (next < low || next > high) return {tSequenceStatus::IllFormed, 1, 0};
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return {tSequenceStatus::Complete, length, code_point};
}

}  // namespace

std::string WideToUtf8(std::u16string_view wide) {
  std::string text;
  text.reserve(wide.size());
  for (std::size_t at = 0; at < wide.size(); ++at) {
    const char32_t unit = wide[at];
    if (IsHighSurrogate(unit) && at + 1 < wide.size() && IsLowSurrogate(wide[at + 1])) {
      AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (wide[at + 1] - 0xDC00));
      ++at;
    } else {
      AppendUtf8(text, unit);  // a lone surrogate too: its generalized form
    }
  }
  return text;
}

bool Utf8ToWide(std::string_view text, std::u16string& wide) {
  wide.clear();
  while (!text.empty()) {
    const tSequence sequence = ReadSequence(text);
    if (sequence.status != tSequenceStatus::Complete) return false;
    AppendUtf16(wide, sequence.code_point);
    text.remove_prefix(sequence.length);
  }
  return true;
}

void tConsoleTextDecoder::Decode(std::string_view piece, std::u16string& wide) {
  std::string joined;
  if (!held_back_.empty()) {
    joined = std::move(held_back_) + std::string(piece);
    held_back_.clear();
    piece = joined;
  }
  wide.clear();
  while (!piece.empty()) {
    const tSequence sequence = ReadSequence(piece);
    if (sequence.status == tSequenceStatus::Cut) {
      held_back_ = piece;
      break;
    }
    if (sequence.status == tSequenceStatus::IllFormed)
      wide += Replacement;
    else
      AppendUtf16(wide, sequence.code_point);
    piece.remove_prefix(sequence.length);
  }
}

std::u16string tConsoleTextDecoder::TakeHeldBack() {
  std::u16string wide(held_back_.size(), Replacement);
  held_back_.clear();
  return wide;
}

void ToSystemPathForm(std::u16string& full_path) {
  const std::u16string_view path = full_path;
  if (path.size() < LongPathThreshold || path.starts_with(u"\\\\?\\") ||
      path.starts_with(u"\\\\.\\"))
    return;
  if (path.starts_with(u"\\\\"))
    full_path.replace(0, 2, u"\\\\?\\UNC\\");
  else
    full_path.insert(0, u"\\\\?\\");
}
