#pragma once

// How the programs join and name paths: one rule for every folder an
// option or the split's name gives.

#include <string>
#include <string_view>

// PathInFolder, the one joining rule, lives with the platform's own rules
// for paths, so that the platform's calls join as the programs do.
#include "platform/path_text.h"

// What stands for standard input or output among the names of files.
inline constexpr std::string_view StandardStreamOperand = "-";

// `path` as the programs' text output shows it (PrintedName in
// model/printed_names.h), the platform's separator as it is.
std::string PrintedPath(std::string_view path);
