#pragma once

// How the programs join and name paths: one rule for every folder an
// option or the split's name gives.

#include <string>
#include <string_view>

// What stands for standard input or output among the names of files.
inline constexpr std::string_view StandardStreamOperand = "-";

// The path of the entry `name` of `folder`: the two joined by the
// platform's separator, or by none where `folder` is empty, already ends
// with a separator ("_x.raw/" as a shell completes it, "old/") or, on
// Windows, is a drive alone ("c:", which names that drive's current
// folder).
std::string PathInFolder(std::string_view folder, std::string_view name);

// `path` as the programs' text output shows it (PrintedName in
// model/printed_names.h), the platform's separator as it is.
std::string PrintedPath(std::string_view path);
