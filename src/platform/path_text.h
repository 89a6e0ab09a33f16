#pragma once

// How the programs and the platform put names together, kept free of
// system calls so that every rule here is tested on any platform.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform_text.h"

// How a platform's paths are put together.
struct tPathRules {
  char separator;  // what goes between a folder and a name; "/" is one too
  bool drives;     // "c:" names the current folder of drive c, "c:\" its root
};
inline constexpr tPathRules PosixPaths = {'/', false};
inline constexpr tPathRules WindowsPaths = {'\\', true};
inline constexpr tPathRules NativePaths = {PathSeparator, PathsHaveDrives};

// The path of the entry `name` of `folder`: the two joined by the
// separator, or by none where `folder` is empty, already ends with a
// separator ("_x.raw/" as a shell completes it, "old\", "c:\", "\") or
// is a drive alone ("c:", which names that drive's current folder). The
// one joining rule of the programs (core/paths.h) and of the platform's
// own calls (a folder's search pattern), so that every path means what
// the system reads in it.
std::string PathInFolder(std::string_view folder, std::string_view name,
                         tPathRules rules = NativePaths);

// Where the last segment of `path` starts: after its last separator, or
// after a drive ("c:fixed.raw" holds the name "fixed.raw" in drive c's
// current folder), so that what is before it is the folder part, to which
// another name of that folder is joined as it is.
std::size_t NameStart(std::string_view path, tPathRules rules = NativePaths);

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
