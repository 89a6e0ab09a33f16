#pragma once

// Text that must be UTF-8, such as a JSON document or an SVG picture, made
// of names that need not be: each byte that is not part of a UTF-8
// character (model/unicode_text.h) becomes U+FFFD, the same in every
// output.

#include <string>
#include <string_view>

inline constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// Whether every byte of `text` is part of a UTF-8 character.
bool IsUtf8(std::string_view text);

// `text` with each byte that is not part of a UTF-8 character replaced by
// U+FFFD.
std::string ValidUtf8(std::string_view text);
