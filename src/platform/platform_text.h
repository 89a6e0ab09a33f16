#pragma once

// Text conventions of the platform this build is for.

#include <string_view>

#ifdef _WIN32
inline constexpr std::string_view LineEnd = "\r\n";
inline constexpr char PathSeparator = '\\';
#else
inline constexpr std::string_view LineEnd = "\n";
inline constexpr char PathSeparator = '/';
#endif
