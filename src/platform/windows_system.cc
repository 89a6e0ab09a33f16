// The Windows side of the operating-system layer. The tool holds every name
// and text as UTF-8; here they become UTF-16 for the system's wide ("W")
// functions, and the command line and the module name come back from
// UTF-16, both ways by the system's own UTF-8 conversion. The byte ("A")
// functions are not used: their code-page mapping would silently turn a
// name into another one.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/command_line.h"
#include "platform/native_system.h"
#include "platform/path_text.h"
#include "platform/run_error.h"
#include "platform/wide_text.h"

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
    // A pipe whose reader has gone: 109 and 232 on Windows; wine gives 233
    // when the reader had gone before the first write.
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return tErrorKind::BrokenPipe;
    default:
      return tErrorKind::OtherIo;
  }
}

// Throws the error GetLastError names about `path`, located at `where`:
// the call site of the boundary function that failed, taken on its first
// line.
[[noreturn]] void FailWithLastError(const void* where, std::string_view path = {}) {
  const DWORD error = GetLastError();
  ThrowRunErrorAt(KindOfError(error), static_cast<int>(error), where, std::string(path));
}

// Cuts the file to its first `length` bytes; false with the system's error
// when it cannot.
bool CutFileTo(HANDLE file, LONGLONG length) {
  LARGE_INTEGER end;
  end.QuadPart = length;
  return SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

// Cuts the file after a failed write. Its own failure is not reported: the
// write's is the one that counts.
void CutAfterFailedWrite(HANDLE file, LONGLONG length) {
  const DWORD error = GetLastError();
  (void)CutFileTo(file, length);
  SetLastError(error);
}

// Closes `file` after a failure, keeping the failure's error.
void CloseAfterFailure(HANDLE file) {
  const DWORD error = GetLastError();
  CloseHandle(file);
  SetLastError(error);
}

HANDLE Handle(tFileHandle file) { return reinterpret_cast<HANDLE>(file); }
tFileHandle FileHandle(HANDLE handle) { return reinterpret_cast<tFileHandle>(handle); }

static_assert(sizeof(wchar_t) == sizeof(char16_t));
const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

// Puts UTF-8 `text` as UTF-16 into `wide`, reusing its storage. With
// MB_ERR_INVALID_CHARS in `flags`, text that is not UTF-8 is refused: false,
// with the system's error for it.
bool ToWide(std::string_view text, DWORD flags, std::u16string& wide) {
  wide.clear();
  if (text.empty()) return true;  // the system refuses to convert nothing
  if (text.size() > INT_MAX) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, flags, text.data(), size, nullptr, 0);
  if (length == 0) return false;
  wide.resize(static_cast<std::size_t>(length));
  auto* const into = reinterpret_cast<wchar_t*>(wide.data());
  return MultiByteToWideChar(CP_UTF8, flags, text.data(), size, into, length) == length;
}

// UTF-16 `wide` as UTF-8 into `text`. With WC_ERR_INVALID_CHARS in `flags`,
// half of a surrogate pair standing alone is refused: false, with the
// system's error for it; without, it becomes U+FFFD.
bool ToUtf8(std::u16string_view wide, DWORD flags, std::string& text) {
  text.clear();
  if (wide.empty()) return true;
  if (wide.size() > INT_MAX) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const auto* const from = reinterpret_cast<const wchar_t*>(wide.data());
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_UTF8, flags, from, size, nullptr, 0, nullptr, nullptr);
  if (length == 0) return false;
  text.resize(static_cast<std::size_t>(length));
  return WideCharToMultiByte(CP_UTF8, flags, from, size, text.data(), length, nullptr,
                             nullptr) == length;
}

// Puts the full form of `name`, as the system would complete it against the
// current directory, into `full`; false when the system cannot tell.
bool GetFullPath(const std::u16string& name, std::u16string& full) {
  full.resize(std::max<std::size_t>(full.capacity(), MAX_PATH));
  for (;;) {
    const auto room = static_cast<DWORD>(full.size());
    const DWORD length =
        GetFullPathNameW(Wide(name), room, reinterpret_cast<wchar_t*>(full.data()), nullptr);
    if (length == 0) return false;
    full.resize(length);  // the full path's length, or the room it needs
    if (length < room) return true;
  }
}

// The wide names of the last call, kept so that the split's loop allocates
// nothing once they have grown to its names' length.
struct tNameBuffers {
  std::u16string name;
  std::u16string full;
};

// The name of UTF-8 `path` for the wide functions: a short one as it is, so
// that it behaves exactly as before; one whose full form is too long for
// the classic limit in the form that lifts it. Valid until the next call
// with the same `buffers`. A name that is not UTF-8 has no wide form: null,
// with the system's error for it (ERROR_NO_UNICODE_TRANSLATION). A name
// that the system would rewrite never reaches it: null, with the error the
// table gives "Invalid filename".
const wchar_t* SystemName(const std::string& path, tNameBuffers& buffers) {
  if (HasSegmentTheSystemRewrites(path)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  if (!ToWide(path, MB_ERR_INVALID_CHARS, buffers.name)) return nullptr;
  if (!GetFullPath(buffers.name, buffers.full) || buffers.full.size() < LongPathThreshold)
    return Wide(buffers.name);
  ToSystemPathForm(buffers.full);
  return Wide(buffers.full);
}

// Refuses, before any call is made with it, a file or folder to be made
// or written at `path` that would be a stream of another file
// (HasStreamPart), as an "Invalid filename".
void RefuseStream(const std::string& path, const void* where) {
  if (HasStreamPart(path)) ThrowRunErrorAt(tErrorKind::InvalidFilename, ERROR_INVALID_NAME, where, path);
}

// Opens the file named by UTF-8 `path`, as CreateFileW with these
// arguments; a failure is located at `where`.
HANDLE OpenByName(const std::string& path, tNameBuffers& buffers, DWORD access, DWORD share,
                  DWORD disposition, DWORD flags, const void* where) {
  const wchar_t* const name = SystemName(path, buffers);
  if (name == nullptr) FailWithLastError(where, path);
  const HANDLE file = CreateFileW(name, access, share, nullptr, disposition, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) FailWithLastError(where, path);
  return file;
}

// Opens the existing file at `path` for reading, others free to read and
// write it meanwhile; anything but a file on a disk is refused.
HANDLE OpenRegularFile(const std::string& path, tNameBuffers& buffers, const void* where) {
  const HANDLE file = OpenByName(path, buffers, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, where);
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    ThrowRunErrorAt(tErrorKind::NotRegularFile, 0, where, path);
  }
  return file;
}

// Opens `path` for writing as the output rules say, creating it when
// missing; `size` is set to the size of the file opened. A link (any
// reparse point) is opened as itself, not followed, and it or a file with
// other links is deleted and made anew, never written through; a device is
// refused.
HANDLE OpenOutput(const std::string& path, tNameBuffers& buffers, DWORD access, DWORD share,
                  LONGLONG& size, const void* where) {
  constexpr DWORD Flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  RefuseStream(path, where);
  size = 0;
  HANDLE file = OpenByName(path, buffers, access, share, OPEN_ALWAYS, Flags, where);
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    ThrowRunErrorAt(tErrorKind::NotRegularFile, 0, where, path);
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file, &information)) {
    CloseAfterFailure(file);
    FailWithLastError(where, path);
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
      information.nNumberOfLinks <= 1) {
    size = static_cast<LONGLONG>(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
    return file;
  }
  CloseHandle(file);
  const wchar_t* const name = SystemName(path, buffers);
  if (name == nullptr || !DeleteFileW(name)) FailWithLastError(where, path);
  file = CreateFileW(name, access, share, nullptr, CREATE_NEW, Flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) FailWithLastError(where, path);
  return file;
}

tFileIdentity IdentityOfInformation(const BY_HANDLE_FILE_INFORMATION& information) {
  return {information.dwVolumeSerialNumber,
          static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow};
}

// The identity of the open `file`; false with the system's error when it
// cannot be had.
bool IdentityOfHandle(HANDLE file, tFileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file, &information)) return false;
  identity = IdentityOfInformation(information);
  return true;
}

// The identity of what `name` names, opened with `flags`: a link itself
// with FILE_FLAG_OPEN_REPARSE_POINT, else where it leads.
std::optional<tFileIdentity> IdentityOfName(const wchar_t* name, DWORD flags) {
  const HANDLE file = CreateFileW(name, FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  tFileIdentity identity;
  const bool known = IdentityOfHandle(file, identity);
  CloseHandle(file);
  if (!known) return std::nullopt;
  return identity;
}

// The standard input handle, or null where the process was started
// without one: a launcher may pass NULL or an invalid handle.
HANDLE StandardInput() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  return input == INVALID_HANDLE_VALUE ? nullptr : input;
}

// Whether a failed read of standard input is its end: a pipe whose writer
// has gone, or a handle that is no handle at all.
bool IsEndOfInput(DWORD error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_INVALID_HANDLE;
}

enum class tConsoleWrite {
  Done,
  Failed,   // the console refused: GetLastError tells why
  Stalled,  // the console took nothing
};

// Writes all of UTF-16 `wide` to the console `handle`.
tConsoleWrite WriteWholeConsoleText(HANDLE handle, std::u16string_view wide) {
  while (!wide.empty()) {
    DWORD written = 0;
    if (!WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr))
      return tConsoleWrite::Failed;
    if (written == 0) return tConsoleWrite::Stalled;
    wide.remove_prefix(written);
  }
  return tConsoleWrite::Done;
}

// Standard output as the process has it for the whole run: whether it is a
// console, and the console text held back between writes.
struct tStandardOutput {
  HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  bool is_console = IsConsole(handle);
  std::string held_back;  // the start of a sequence the last write cut
  std::string joined;     // what was held back and the next write; storage reused
  std::u16string wide;    // the last write's text, its storage reused

  // A sequence still cut at the end of the run is shown as what it is, one
  // U+FFFD for each byte, not dropped; there is nobody left to tell if that
  // fails.
  ~tStandardOutput() {
    if (!held_back.empty())
      (void)WriteWholeConsoleText(handle, std::u16string(held_back.size(), u'\uFFFD'));
  }
};

// Writes console text as UTF-16, so that it shows as written whatever the
// console's code page. Bytes that are not UTF-8 show as U+FFFD.
void WriteConsoleText(tStandardOutput& output, std::string_view text, const void* where) {
  if (!output.held_back.empty()) {
    output.joined.assign(output.held_back).append(text);
    output.held_back.clear();
    text = output.joined;
  }
  const std::size_t convertible = ConvertibleLength(text);
  output.held_back.assign(text.substr(convertible));
  if (!ToWide(text.substr(0, convertible), 0, output.wide))
    FailWithLastError(where, StandardOutputName);
  switch (WriteWholeConsoleText(output.handle, output.wide)) {
    case tConsoleWrite::Done:
      return;
    case tConsoleWrite::Failed:
      FailWithLastError(where, StandardOutputName);
    case tConsoleWrite::Stalled:
      ThrowRunErrorAt(tErrorKind::DiskFull, 0, where, std::string(StandardOutputName));
  }
}

}  // namespace

struct tNativeFileSystem::tState {
  tNameBuffers names;
  tNameBuffers other_names;  // the second name of a rename, the folder of an output
  // The file Create opened last and the size it had then, which tells
  // ReplaceContents whether old bytes must go first.
  HANDLE created = nullptr;
  LONGLONG created_size = 0;
  // The folder no output may be made in (KeepOutputsOutOf), and the folder
  // part of the outputs last found elsewhere.
  std::optional<tFileIdentity> kept_out;
  std::string checked_folder;
  bool folder_checked = false;

  // Refuses the file `path` where its folder is kept out: the folder is
  // looked at once, when an output is first made in it; compared in place,
  // so a block's path allocates nothing.
  void RefuseKeptOut(const std::string& path, const void* where) {
    const std::string_view folder_part = std::string_view(path).substr(0, NameStart(path));
    if (folder_checked && folder_part == checked_folder) return;
    const std::string folder = folder_part.empty() ? "." : std::string(folder_part);
    const wchar_t* const name = SystemName(folder, other_names);
    if (name != nullptr && IdentityOfName(name, 0) == kept_out)
      ThrowRunErrorAt(tErrorKind::AccessDenied, ERROR_ACCESS_DENIED, where, path);
    checked_folder = folder_part;
    folder_checked = true;
  }
};
tNativeFileSystem::tNativeFileSystem() : state_(std::make_unique<tState>()) {}
tNativeFileSystem::~tNativeFileSystem() = default;

struct tNativeStandardStreams::tState {
  tStandardOutput output;
};
tNativeStandardStreams::tNativeStandardStreams() : state_(std::make_unique<tState>()) {}
tNativeStandardStreams::~tNativeStandardStreams() = default;

tFileHandle tNativeFileSystem::OpenForReading(const std::string& path) {
  const void* const where = __builtin_return_address(0);
  return FileHandle(OpenRegularFile(path, state_->names, where));
}

tFileRead tNativeFileSystem::ReadFileInto(const std::string& path,
                                          std::vector<std::uint8_t>& buffer,
                                          std::size_t size_limit) {
  const void* const where = __builtin_return_address(0);
  // Name buffers of its own: it may run on several threads at once.
  tNameBuffers names;
  const HANDLE file = OpenRegularFile(path, names, where);
  tFileRead read;
  std::size_t& count = read.length;
  try {
    // One call for the size and the identity.
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file, &information)) FailWithLastError(where, path);
    read.identity = IdentityOfInformation(information);
    const auto length =
        static_cast<std::uint64_t>(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
    if (length > size_limit) ThrowRunErrorAt(tErrorKind::InputTooLarge, 0, where, path);
    if (buffer.size() < length) buffer.resize(static_cast<std::size_t>(length));
    while (count < length) {
      const auto wanted = static_cast<DWORD>(std::min<std::uint64_t>(length - count, 1u << 30));
      DWORD got = 0;
      if (!ReadFile(file, buffer.data() + count, wanted, &got, nullptr))
        FailWithLastError(where, path);
      if (got == 0) break;
      count += got;
    }
  } catch (...) {
    CloseAfterFailure(file);
    throw;
  }
  if (!CloseHandle(file)) FailWithLastError(where, path);
  return read;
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

tFileIdentity tNativeFileSystem::IdentityOf(tFileHandle file) {
  const void* const where = __builtin_return_address(0);
  tFileIdentity identity;
  if (!IdentityOfHandle(Handle(file), identity)) FailWithLastError(where);
  return identity;
}

std::optional<tFileIdentity> tNativeFileSystem::IdentityAt(const std::string& path) noexcept {
  try {
    const wchar_t* const name = SystemName(path, state_->names);
    if (name == nullptr) return std::nullopt;
    return IdentityOfName(name, FILE_FLAG_OPEN_REPARSE_POINT);
  } catch (...) {  // out of memory for the name: it cannot be looked up
    return std::nullopt;
  }
}

std::optional<tFileIdentity> tNativeFileSystem::IdentityOfTarget(const std::string& path) noexcept {
  try {
    const wchar_t* const name = SystemName(path, state_->names);
    if (name == nullptr) return std::nullopt;
    return IdentityOfName(name, 0);
  } catch (...) {  // out of memory for the name: it cannot be looked up
    return std::nullopt;
  }
}

// A name the system takes for a device (NUL, AUX, COM1, "nul.raw") opens
// one that is no file on a disk.
tEntryKind tNativeFileSystem::KindAt(const std::string& path) noexcept {
  try {
    const wchar_t* const name = SystemName(path, state_->names);
    if (name == nullptr) return tEntryKind::None;
    const HANDLE file = CreateFileW(name, FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) return tEntryKind::None;
    tEntryKind kind = tEntryKind::Device;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information)) {
      const DWORD attributes = information.dwFileAttributes;
      kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? tEntryKind::Other
             : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0   ? tEntryKind::Directory
                                                              : tEntryKind::RegularFile;
    }
    CloseHandle(file);
    return kind;
  } catch (...) {  // out of memory for the name: it cannot be looked up
    return tEntryKind::None;
  }
}

tFileHandle tNativeFileSystem::Create(const std::string& path, tCreateKind kind) {
  const void* const where = __builtin_return_address(0);
  const bool overwritten = kind == tCreateKind::Overwritten;
  if (overwritten && state_->kept_out) state_->RefuseKeptOut(path, where);
  LONGLONG size = 0;
  const HANDLE file =
      OpenOutput(path, state_->names, overwritten ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE,
                 overwritten ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ, size, where);
  // The log is emptied only once it is known to be a file of its own.
  if (!overwritten && size > 0) {
    if (!CutFileTo(file, 0)) {
      CloseAfterFailure(file);
      FailWithLastError(where, path);
    }
    size = 0;
  }
  state_->created = file;
  state_->created_size = size;
  return FileHandle(file);
}

void tNativeFileSystem::KeepOutputsOutOf(const tFileIdentity& folder) {
  state_->kept_out = folder;
  state_->folder_checked = false;
}

void tNativeFileSystem::ReplaceContents(tFileHandle file, std::span<const std::uint8_t> bytes) {
  const void* const where = __builtin_return_address(0);
  const HANDLE handle = Handle(file);
  LONGLONG old_size = state_->created_size;
  if (handle != state_->created) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size)) FailWithLastError(where);
    old_size = size.QuadPart;
  }
  const bool emptied = old_size > static_cast<LONGLONG>(bytes.size());
  if (emptied && !CutFileTo(handle, 0)) FailWithLastError(where);
  constexpr std::size_t Piece = std::size_t{1} << 30;
  std::size_t stored = 0;
  while (stored < bytes.size()) {
    const auto wanted = static_cast<DWORD>(std::min(bytes.size() - stored, Piece));
    DWORD written = 0;
    const bool ok = WriteFile(handle, bytes.data() + stored, wanted, &written, nullptr);
    stored += written;
    const bool tail_left = !emptied && old_size > static_cast<LONGLONG>(stored);
    if (!ok) {
      if (tail_left) CutAfterFailedWrite(handle, static_cast<LONGLONG>(stored));
      FailWithLastError(where);
    }
    if (written < wanted) {
      if (tail_left) CutAfterFailedWrite(handle, static_cast<LONGLONG>(stored));
      ThrowRunErrorAt(tErrorKind::DiskFull, 0, where);
    }
  }
}

void tNativeFileSystem::AppendContents(tFileHandle file, std::span<const std::uint8_t> bytes) {
  const void* const where = __builtin_return_address(0);
  constexpr std::size_t Piece = std::size_t{1} << 30;
  for (std::size_t stored = 0; stored < bytes.size();) {
    const auto wanted = static_cast<DWORD>(std::min(bytes.size() - stored, Piece));
    DWORD written = 0;
    if (!WriteFile(Handle(file), bytes.data() + stored, wanted, &written, nullptr))
      FailWithLastError(where);
    if (written < wanted) ThrowRunErrorAt(tErrorKind::DiskFull, 0, where);
    stored += wanted;
  }
}

void tNativeFileSystem::Close(tFileHandle file) {
  const void* const where = __builtin_return_address(0);
  if (Handle(file) == state_->created) state_->created = nullptr;
  if (!CloseHandle(Handle(file))) FailWithLastError(where);
}

void tNativeFileSystem::MakeDirectory(const std::string& path) noexcept {
  if (HasStreamPart(path)) return;
  try {
    if (const wchar_t* const name = SystemName(path, state_->names))
      (void)CreateDirectoryW(name, nullptr);
  } catch (...) {  // out of memory for the name: not reported either
  }
}

bool tNativeStandardStreams::OutputIsTerminal() { return state_->output.is_console; }

// A file or a pipe gets the UTF-8 bytes themselves.
void tNativeStandardStreams::WriteOutput(std::string_view text) {
  const void* const where = __builtin_return_address(0);
  tStandardOutput& standard_output = state_->output;
  if (standard_output.is_console) return WriteConsoleText(standard_output, text, where);
  const HANDLE output = standard_output.handle;
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
      FailWithLastError(where, StandardOutputName);
    if (written == 0)
      ThrowRunErrorAt(tErrorKind::DiskFull, 0, where, std::string(StandardOutputName));
    text.remove_prefix(written);
  }
}

// A sequence the last write cut is shown as what it is, one U+FFFD for
// each byte, before the handle goes.
void tNativeStandardStreams::CloseOutput() {
  const void* const where = __builtin_return_address(0);
  tStandardOutput& output = state_->output;
  if (!output.held_back.empty()) {
    const std::u16string replacement(output.held_back.size(), u'\uFFFD');
    output.held_back.clear();
    if (WriteWholeConsoleText(output.handle, replacement) != tConsoleWrite::Done)
      FailWithLastError(where, StandardOutputName);
  }
  const HANDLE handle = output.handle;
  output.handle = INVALID_HANDLE_VALUE;
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE && !CloseHandle(handle))
    FailWithLastError(where, StandardOutputName);
}

int tNativeStandardStreams::ReadInputByte() {
  const void* const where = __builtin_return_address(0);
  const HANDLE input = StandardInput();
  if (input == nullptr) return -1;
  unsigned char byte;
  DWORD got = 0;
  if (!ReadFile(input, &byte, 1, &got, nullptr)) {
    if (IsEndOfInput(GetLastError())) return -1;
    FailWithLastError(where, StandardInputName);
  }
  return got == 1 ? byte : -1;
}

std::size_t tNativeStandardStreams::ReadInput(std::span<std::uint8_t> into) {
  const void* const where = __builtin_return_address(0);
  const HANDLE input = StandardInput();
  std::size_t count = 0;
  while (input != nullptr && count < into.size()) {
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(into.size() - count, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(input, into.data() + count, wanted, &got, nullptr)) {
      if (IsEndOfInput(GetLastError())) break;
      FailWithLastError(where, StandardInputName);
    }
    if (got == 0) break;
    count += got;
  }
  return count;
}

std::optional<tFileIdentity> tNativeStandardStreams::InputIdentity() noexcept {
  const HANDLE input = StandardInput();
  tFileIdentity identity;
  if (input == nullptr || GetFileType(input) != FILE_TYPE_DISK || !IdentityOfHandle(input, identity))
    return std::nullopt;
  return identity;
}

// A console that reads whole lines hands ENTER over as CR LF, and the LF is
// already waiting; in any other mode ENTER is CR alone.
void tNativeStandardStreams::TakeLineFeedAfterCarriageReturn() {
  DWORD mode;
  const HANDLE input = StandardInput();
  if (input != nullptr && GetConsoleMode(input, &mode) && (mode & ENABLE_LINE_INPUT) != 0)
    (void)ReadInputByte();
}

// A console gets the text as UTF-16, as standard output does, in one
// piece: messages come whole, so nothing is held back.
void tNativeStandardStreams::WriteErrorOutput(std::string_view text) noexcept {
  const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  if (IsConsole(errors)) {
    try {
      std::u16string wide;
      if (ToWide(text, 0, wide)) (void)WriteWholeConsoleText(errors, wide);
    } catch (...) {  // out of memory for the text: nowhere left to say so
    }
    return;
  }
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteFile(errors, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written == 0)
      return;
    text.remove_prefix(written);
  }
}

bool tNativeFileSystem::IsDirectory(const std::string& path) noexcept {
  try {
    const wchar_t* const name = SystemName(path, state_->names);
    if (name == nullptr) return false;
    const DWORD attributes = GetFileAttributesW(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  } catch (...) {  // out of memory for the name: it cannot be looked up
    return false;
  }
}

std::vector<tDirectoryEntry> tNativeFileSystem::ListDirectory(const std::string& path) {
  const void* const where = __builtin_return_address(0);
  const wchar_t* const name = SystemName(PathInFolder(path, "*"), state_->names);
  if (name == nullptr) FailWithLastError(where, path);
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(name, &found);
  if (search == INVALID_HANDLE_VALUE) FailWithLastError(where, path);
  std::vector<tDirectoryEntry> names;
  do {
    tDirectoryEntry entry;
    (void)ToUtf8(reinterpret_cast<const char16_t*>(found.cFileName), 0, entry.name);
    entry.is_directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (entry.name != "." && entry.name != "..") names.push_back(std::move(entry));
  } while (FindNextFileW(search, &found));
  const DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) {
    SetLastError(error);
    FailWithLastError(where, path);
  }
  return names;
}

tFileHandle tNativeFileSystem::CreateTemporary(const std::string& beside,
                                               std::string& temporary_path) {
  const void* const where = __builtin_return_address(0);
  RefuseStream(beside, where);
  const std::size_t name_start = NameStart(beside);
  const std::string_view beside_name = std::string_view(beside).substr(name_start);
  for (int attempt = 0;; ++attempt) {
    std::string path = beside.substr(0, name_start) +
                       TemporaryFileName(beside_name, GetCurrentProcessId(), attempt);
    const wchar_t* const name = SystemName(path, state_->names);
    if (name == nullptr) FailWithLastError(where, beside);
    const HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      temporary_path = std::move(path);
      state_->created = file;
      state_->created_size = 0;
      return FileHandle(file);
    }
    if (GetLastError() != ERROR_FILE_EXISTS || attempt == 99) FailWithLastError(where, beside);
  }
}

void tNativeFileSystem::FlushToDisk(tFileHandle file) {
  const void* const where = __builtin_return_address(0);
  if (!FlushFileBuffers(Handle(file))) FailWithLastError(where);
}

void tNativeFileSystem::Rename(const std::string& from, const std::string& to, bool replace) {
  const void* const where = __builtin_return_address(0);
  RefuseStream(to, where);
  const wchar_t* const old_name = SystemName(from, state_->names);
  if (old_name == nullptr) FailWithLastError(where, to);
  const wchar_t* const new_name = SystemName(to, state_->other_names);
  if (new_name == nullptr) FailWithLastError(where, to);
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (!MoveFileExW(old_name, new_name, flags)) FailWithLastError(where, to);
}

void tNativeFileSystem::Remove(const std::string& path) noexcept {
  try {
    if (const wchar_t* const name = SystemName(path, state_->names)) (void)DeleteFileW(name);
  } catch (...) {  // out of memory for the name: not removed
  }
}

// Windows has no signal for a broken pipe: a write to one fails, and the
// program decides what that means.
void PrepareProcess(tBrokenOutput) { SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

// A command line holding half of a surrogate pair alone has no UTF-8 form.
// Replacing it would name another file, so the run fails before any.
std::vector<std::string> tNativeInvocation::Arguments() {
  const void* const where = __builtin_return_address(0);
  std::string command_line;
  if (!ToUtf8(reinterpret_cast<const char16_t*>(GetCommandLineW()), WC_ERR_INVALID_CHARS,
              command_line))
    FailWithLastError(where, CommandLineName);
  std::vector<std::string> words = SplitCommandLine(command_line);
  if (!words.empty()) words.erase(words.begin());  // the program's own name
  return words;
}

std::string tNativeInvocation::ProgramName() {
  std::u16string path(MAX_PATH, u'\0');
  DWORD length;
  // A name that fills the buffer may have been cut: try again with more room.
  while ((length = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(path.data()),
                                      static_cast<DWORD>(path.size()))) == path.size())
    path.resize(path.size() * 2);
  path.resize(length);
  // Only shown in the report, which must be written whatever the name holds.
  std::string name;
  (void)ToUtf8(path, 0, name);
  const auto separator = name.find_last_of("\\/:");
  return separator == std::string::npos ? name : name.substr(separator + 1);
}

std::uint32_t tNativeInvocation::CodeLocation(const void* address) {
  const auto base = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) - base);
}

// The system's message for the code, in the user's language, without the
// full stop and line end it closes with.
std::string tNativeInvocation::SystemMessage(int native_code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(native_code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message;
  if (length != 0) (void)ToUtf8(std::u16string_view(reinterpret_cast<char16_t*>(text), length), 0, message);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return message;
}
