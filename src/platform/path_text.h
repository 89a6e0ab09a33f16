#pragma once

// How the programs and the platform put names together, kept free of
// system calls so that every rule here is tested on any platform.

#include <string>
#include <string_view>

// The longest name of one file that the file systems the programs write
// take (NAME_MAX on POSIX; Windows counts UTF-16 units, never more than
// the UTF-8 bytes).
inline constexpr std::size_t LongestFileName = 255;

// The name, in the same folder, of the temporary file that is written
// whole and then renamed to the file named `name` (a last segment):
// "." + name + "." + process + "." + attempt + ".tmp", or, where that would
// be longer than LongestFileName, ".quarnix3." + process + "." + attempt +
// ".tmp", so that every name that can be written can be written so.
std::string TemporaryFileName(std::string_view name, unsigned long process, int attempt);
