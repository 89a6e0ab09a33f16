#pragma once

// How a name appears in the programs' text output, the same in every
// program (JSON has escapes of its own).

#include <string>
#include <string_view>

// `name` as it is, unless it holds a control character (below 0x20, or
// 0x7F) or a backslash, each of which is printed as its C escape: "\\",
// "\n", "\r", "\t", or "\xHH" in upper-case hex. So no name forges a line
// of a message of its own, and none reads as another name. A backslash
// that is `separator`, the path separator of the platform whose path
// `name` is, is a separator and printed as it is; a bare file name has
// none.
std::string PrintedName(std::string_view name, char separator = '\0');
