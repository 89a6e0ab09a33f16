#pragma once

// Text conventions of the platform this build is for.

#include <string_view>

#ifdef _WIN32
inline constexpr std::string_view LineEnd = "\r\n";
inline constexpr char PathSeparator = '\\';
// "/?" asks a Windows program for its help; elsewhere it is a path.
inline constexpr bool SlashQuestionMarkAsksForHelp = true;
// "c:" names a drive's current folder, "c:\" its root.
inline constexpr bool PathsHaveDrives = true;
// A name matches another in other letters ("000a" is "000A"), as the
// system matches them.
inline constexpr bool FileNamesIgnoreCase = true;
#else
inline constexpr std::string_view LineEnd = "\n";
inline constexpr char PathSeparator = '/';
inline constexpr bool SlashQuestionMarkAsksForHelp = false;
inline constexpr bool PathsHaveDrives = false;
inline constexpr bool FileNamesIgnoreCase = false;
#endif
