/*
 * Checks or repairs text by walking it with NextCodePoint, which moves `at` only past valid
 * characters.
 */
#include "model/utf8_text.h"

#include "model/unicode_text.h"

bool IsUtf8(std::string_view text) {
  char32_t point = 0;
  for (std::size_t at = 0; at < text.size();)
    if (!NextCodePoint(text, at, point)) return false;
  return true;
}

std::string ValidUtf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  char32_t point = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    if (NextCodePoint(text, at, point)) {
      valid += text.substr(start, at - start);
    } else {
      valid += ReplacementCharacter;
      // Steps over one byte only, so a valid character right after a bad byte is kept.
      ++at;
    }
  }
  return valid;
}
