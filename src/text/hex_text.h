#pragma once

// Fixed-width uppercase hexadecimal text, most significant digit first, with
// no prefix and no suppression of leading zeros. Used for every number the
// tool shows and for the names of the files it writes.

#include <cstdint>
#include <string>

std::string ByteToHex(std::uint8_t value);    // 2 characters
std::string WordToHex(std::uint16_t value);   // 4 characters
std::string DWordToHex(std::uint32_t value);  // 8 characters
