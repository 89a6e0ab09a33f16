#pragma once

// Fixed-width uppercase hexadecimal text, most significant digit first, with
// no prefix and no suppression of leading zeros. Used for every number the
// tool shows and for the names of the files it writes.

#include <cstdint>
#include <string>

std::string ByteToHex(std::uint8_t value);    // 2 characters
std::string WordToHex(std::uint16_t value);   // 4 characters
std::string DWordToHex(std::uint32_t value);  // 8 characters

// `value` in at least `digits` digits, more where it needs them: offsets
// within a block file in 4 ("0010"), of a longer file in as many as theirs.
std::string HexAtLeast(std::uint32_t value, int digits);

// Writes the low `digits` hex digits of `value` (1 to 8) at `into` and
// returns the end of what it wrote; for names built without allocating.
char* PutHex(char* into, std::uint32_t value, int digits);
