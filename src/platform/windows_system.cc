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

// Inlined so that the error is located at the call that failed.
[[noreturn, gnu::always_inline]] inline void FailWithLastError() {
  const DWORD error = GetLastError();
  ThrowRunErrorAt(KindOfError(error), static_cast<int>(error),
                  __builtin_return_address(0));
}

// The same, located at `where`: for the operations that take their
// caller's call site themselves and pass it down.
[[noreturn]] void FailWithLastError(const void* where) {
  const DWORD error = GetLastError();
  ThrowRunErrorAt(KindOfError(error), static_cast<int>(error), where);
}

// Cuts the file to its first `length` bytes; a failure is located at
// `where`.
void CutFileTo(HANDLE file, DWORD length, const void* where) {
  LARGE_INTEGER end;
  end.QuadPart = length;
  if (!SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file))
    FailWithLastError(where);
}

// Fails with the error of the call that has just failed, after cutting the
// file to the `stored` bytes that its write stored: neither an old tail nor
// what looks like a whole older block may be left.
[[noreturn]] void CutAndFailWithLastError(HANDLE file, DWORD stored, const void* where) {
  const DWORD error = GetLastError();
  CutFileTo(file, stored, where);
  SetLastError(error);
  FailWithLastError(where);
}

HANDLE Handle(tFileHandle file) { return reinterpret_cast<HANDLE>(file); }
tFileHandle FileHandle(HANDLE handle) { return reinterpret_cast<tFileHandle>(handle); }

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

tFileHandle tNativeFileSystem::OpenForReading(const std::string& path) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) FailWithLastError();
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    ThrowRunError(tErrorKind::NotRegularFile);
  }
  return FileHandle(file);
}

std::int64_t tNativeFileSystem::SizeOf(tFileHandle file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(Handle(file), &size)) FailWithLastError();
  return size.QuadPart;
}

std::size_t tNativeFileSystem::Read(tFileHandle file, std::span<std::uint8_t> into) {
  std::size_t count = 0;
  while (count < into.size()) {
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(into.size() - count, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(Handle(file), into.data() + count, wanted, &got, nullptr)) FailWithLastError();
    if (got == 0) break;
    count += got;
  }
  return count;
}

[[gnu::noinline]] tFileHandle tNativeFileSystem::Create(const std::string& path, tCreateKind kind) {
  const void* where = __builtin_return_address(0);
  // A block file is opened without emptying it (OPEN_ALWAYS): Write replaces its bytes.
  const bool block = kind == tCreateKind::BlockFile;
  const HANDLE file =
      CreateFileA(path.c_str(), block ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE,
                  block ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ, nullptr,
                  block ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) FailWithLastError(where);
  return FileHandle(file);
}

[[gnu::noinline]] void tNativeFileSystem::Write(tFileHandle file, std::span<const std::uint8_t> bytes) {
  const void* where = __builtin_return_address(0);
  const HANDLE handle = Handle(file);
  DWORD written = 0;
  if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
    CutAndFailWithLastError(handle, written, where);
  if (written < bytes.size()) {
    CutFileTo(handle, written, where);
    ThrowRunErrorAt(tErrorKind::DiskFull, 0, where);
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) CutAndFailWithLastError(handle, written, where);
  if (size.QuadPart > written) CutFileTo(handle, written, where);
}

void tNativeFileSystem::Close(tFileHandle file) {
  if (!CloseHandle(Handle(file))) FailWithLastError();
}

void tNativeFileSystem::MakeDirectory(const std::string& path) noexcept {
  (void)CreateDirectoryA(path.c_str(), nullptr);
}

bool tNativeStandardStreams::OutputIsTerminal() {
  return IsConsole(GetStdHandle(STD_OUTPUT_HANDLE));
}

void tNativeStandardStreams::WriteOutput(std::string_view text) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
      FailWithLastError();
    if (written == 0) ThrowRunError(tErrorKind::DiskFull);
    text.remove_prefix(written);
  }
}

int tNativeStandardStreams::ReadInputByte() {
  unsigned char byte;
  DWORD got = 0;
  if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr)) {
    // A pipe whose writer has gone is at its end.
    if (GetLastError() == ERROR_BROKEN_PIPE) return -1;
    FailWithLastError();
  }
  return got == 1 ? byte : -1;
}

// The console hands ENTER over as CR LF; the LF is already waiting.
void tNativeStandardStreams::TakeLineFeedAfterCarriageReturn() {
  if (IsConsole(GetStdHandle(STD_INPUT_HANDLE))) (void)ReadInputByte();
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
