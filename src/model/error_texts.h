#pragma once

// The words of the error table, the same in every program and in the
// explorer: what each kind of failure is called and says.

#include <string>
#include <string_view>

namespace ErrorTexts {
inline constexpr std::string_view InOutClass = "EInOutError";
inline constexpr std::string_view OutOfMemoryClass = "EOutOfMemory";

inline constexpr std::string_view FileNotFound = "File not found";
inline constexpr std::string_view InvalidFilename = "Invalid filename";
inline constexpr std::string_view TooManyOpenFiles = "Too many open files";
inline constexpr std::string_view AccessDenied = "File access denied";
inline constexpr std::string_view DiskFull = "Disk full";
inline constexpr std::string_view OutOfMemory = "Out of memory";
inline constexpr std::string_view InputTooLarge =
    "Input file too large: the tool reads dumps below 2 GiB";
inline constexpr std::string_view NotRegularFile = "Not a regular file";

// Any other refusal by the system: "I/O error 28", with its own number.
std::string OtherIo(int native_code);
}  // namespace ErrorTexts
