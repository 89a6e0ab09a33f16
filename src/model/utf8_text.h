#pragma once

// Text that must be UTF-8, such as a JSON document or an SVG picture, made
// of names that need not be: each byte that is not part of a UTF-8
// character becomes U+FFFD, the same in every output.

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// The length (1 to 4) of the UTF-8 character that `text` starts with, or
// 0 where its first bytes are none: a continuation byte, a sequence cut
// short, an overlong form, a surrogate, or a value past U+10FFFF.
std::size_t Utf8CharacterLength(std::string_view text);

// Whether every byte of `text` is part of a UTF-8 character.
bool IsUtf8(std::string_view text);

// `text` with each byte that is not part of a UTF-8 character replaced by
// U+FFFD.
std::string ValidUtf8(std::string_view text);
