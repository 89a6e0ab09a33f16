// The Windows side of the operating-system layer. Names and text go to the
// system's byte ("A") functions unchanged, with no conversion of character
// set, as the console hands them over.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "platform/command_line.h"
#include "platform/native_system.h"
#include "platform/run_error.h"

namespace {

// The error table's row for a Windows error code.
tErrorKind KindOfError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return tErrorKind::FileNotFound;
    case ERROR_PATH_NOT_FOUND:
      return tErrorKind::InvalidFilename;
    case ERROR_TOO_MANY_OPEN_FILES:
      return tErrorKind::TooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
      return tErrorKind::AccessDenied;
    default:
      return tErrorKind::OtherIo;
  }
}

// Throws the error GetLastError names, located at `where`: the call site of
// the boundary function that failed, taken on its first line.
[[noreturn]] void FailWithLastError(const void* where) {
  const DWORD error = GetLastError();
  ThrowRunErrorAt(KindOfError(error), static_cast<int>(error), where);
}

HANDLE Handle(tFileHandle file) { return reinterpret_cast<HANDLE>(file); }
tFileHandle FileHandle(HANDLE handle) { return reinterpret_cast<tFileHandle>(handle); }

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

tFileHandle tNativeFileSystem::OpenForReading(const std::string& path) {
  const void* const where = __builtin_return_address(0);
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) FailWithLastError(where);
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    ThrowRunErrorAt(tErrorKind::NotRegularFile, 0, where);
  }
  return FileHandle(file);
}

std::int64_t tNativeFileSystem::SizeOf(tFileHandle file) {
  const void* const where = __builtin_return_address(0);
  LARGE_INTEGER size;
  if (!GetFileSizeEx(Handle(file), &size)) FailWithLastError(where);
  return size.QuadPart;
}

std::size_t tNativeFileSystem::Read(tFileHandle file, std::span<std::uint8_t> into) {
  const void* const where = __builtin_return_address(0);
  std::size_t count = 0;
  while (count < into.size()) {
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(into.size() - count, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(Handle(file), into.data() + count, wanted, &got, nullptr)) FailWithLastError(where);
    if (got == 0) break;
    count += got;
  }
  return count;
}

tFileHandle tNativeFileSystem::Create(const std::string& path, tCreateAccess access) {
  const void* const where = __builtin_return_address(0);
  const bool shared = access == tCreateAccess::ReadWriteShareAll;
  const HANDLE file =
      CreateFileA(path.c_str(), shared ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE,
                  shared ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ, nullptr,
                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) FailWithLastError(where);
  return FileHandle(file);
}

void tNativeFileSystem::Write(tFileHandle file, std::span<const std::uint8_t> bytes) {
  const void* const where = __builtin_return_address(0);
  DWORD written = 0;
  if (!WriteFile(Handle(file), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
    FailWithLastError(where);
  if (written < bytes.size()) ThrowRunErrorAt(tErrorKind::DiskFull, 0, where);
}

void tNativeFileSystem::Close(tFileHandle file) {
  const void* const where = __builtin_return_address(0);
  if (!CloseHandle(Handle(file))) FailWithLastError(where);
}

void tNativeFileSystem::MakeDirectory(const std::string& path) noexcept {
  (void)CreateDirectoryA(path.c_str(), nullptr);
}

bool tNativeStandardStreams::OutputIsTerminal() {
  return IsConsole(GetStdHandle(STD_OUTPUT_HANDLE));
}

void tNativeStandardStreams::WriteOutput(std::string_view text) {
  const void* const where = __builtin_return_address(0);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
      FailWithLastError(where);
    if (written == 0) ThrowRunErrorAt(tErrorKind::DiskFull, 0, where);
    text.remove_prefix(written);
  }
}

int tNativeStandardStreams::ReadInputByte() {
  const void* const where = __builtin_return_address(0);
  unsigned char byte;
  DWORD got = 0;
  if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr)) {
    // A pipe whose writer has gone is at its end.
    if (GetLastError() == ERROR_BROKEN_PIPE) return -1;
    FailWithLastError(where);
  }
  return got == 1 ? byte : -1;
}

// The console hands ENTER over as CR LF; the LF is already waiting.
void tNativeStandardStreams::TakeLineFeedAfterCarriageReturn() {
  if (IsConsole(GetStdHandle(STD_INPUT_HANDLE))) (void)ReadInputByte();
}

void WriteErrorOutput(std::string_view text) noexcept {
  const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteFile(errors, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written == 0)
      return;
    text.remove_prefix(written);
  }
}

bool IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void PrepareProcess() { SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

std::vector<std::string> CommandLineArguments(int, char**) {
  std::vector<std::string> words = SplitCommandLine(GetCommandLineA());
  if (!words.empty()) words.erase(words.begin());  // the program's own name
  return words;
}

std::string ProgramFileName(const char*) {
  char path[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  const std::string name(path, length);
  const auto separator = name.find_last_of("\\/:");
  return separator == std::string::npos ? name : name.substr(separator + 1);
}

std::uint32_t CodeLocation(const void* address) {
  const auto base = reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr));
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) - base);
}
