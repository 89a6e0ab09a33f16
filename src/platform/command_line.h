#pragma once

// Splitting a whole command line into words, for platforms that hand the
// program one string: blanks and control characters separate words, a
// stretch in double quotes may hold them, and the quotes themselves are
// dropped. Empty words ("") are kept; the caller skips them.

#include <string>
#include <string_view>
#include <vector>

// All words of `command_line`, the program's own name first.
std::vector<std::string> SplitCommandLine(std::string_view command_line);
