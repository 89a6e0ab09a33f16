#pragma once

// UTF-8, the encoding of every text the page hands the model and takes back
// from it, read and written one code point at a time.

#include <cstddef>
#include <string>
#include <string_view>

// The code point of `text` that starts at `at`, with `at` moved past it;
// none (and `at` unmoved) where the bytes there are not UTF-8: a stray or
// missing continuation byte, an overlong form, a surrogate, or a value past
// U+10FFFF.
bool NextCodePoint(std::string_view text, std::size_t& at, char32_t& point);

// Appends `point` (up to U+10FFFF, no surrogate) to `text` in UTF-8.
void AppendUtf8(std::string& text, char32_t point);

// The character that starts at `at` as its UTF-8 bytes, for naming it in a
// message; the single byte there where it is not UTF-8.
std::string_view CharacterAt(std::string_view text, std::size_t at);
