// The POSIX side of the operating-system layer.

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/native_system.h"
#include "platform/path_text.h"
#include "platform/run_error.h"

namespace {

// True when the directory that would hold `path` exists, so that ENOENT
// means the file itself is missing rather than a directory on its path.
bool ParentDirectoryExists(const char* path) {
  const std::string text(path);
  const auto slash = text.find_last_of('/');
  const std::string parent = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : text.substr(0, slash);
  struct stat status;
  return stat(parent.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The error table's row for a POSIX error number. `path` is the file the
// failed call named, or null for calls on an open file.
tErrorKind KindOfErrno(int error, const char* path) {
  switch (error) {
    case ENOENT:
      return path == nullptr || ParentDirectoryExists(path)
                 ? tErrorKind::FileNotFound
                 : tErrorKind::InvalidFilename;
    case ENOTDIR:
      return tErrorKind::InvalidFilename;
    case EMFILE:
    case ENFILE:
      return tErrorKind::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return tErrorKind::AccessDenied;
    case EPIPE:
      return tErrorKind::BrokenPipe;
    default:
      return tErrorKind::OtherIo;
  }
}

// Throws the error errno names about `path`, located at `where`: the call
// site of the boundary function that failed, taken on its first line.
[[noreturn]] void FailWithErrno(const void* where, const char* path = nullptr) {
  const int error = errno;
  ThrowRunErrorAt(KindOfErrno(error, path), error, where, path == nullptr ? "" : path);
}

// Closes `fd` after a failure, keeping the failure's errno.
void CloseAfterFailure(int fd) {
  const int error = errno;
  close(fd);
  errno = error;
}

int Descriptor(tFileHandle file) { return static_cast<int>(file); }

tFileIdentity IdentityOfStatus(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// Reads `fd` until `into` is full or the file ends; the count read. A
// failure names `path`, where there is one.
std::size_t ReadUntilFullOrEnd(int fd, std::span<std::uint8_t> into, const void* where,
                               const char* path = nullptr) {
  std::size_t count = 0;
  while (count < into.size()) {
    const ssize_t got = read(fd, into.data() + count, into.size() - count);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      FailWithErrno(where, path);
    }
    count += static_cast<std::size_t>(got);
  }
  return count;
}

// Waits until `fd` is ready for `events`: a standard stream may come
// without blocking (O_NONBLOCK is a property of the open file, shared with
// other processes, so it is waited out, never cleared). False when even
// the wait fails.
bool WaitUntilReady(int fd, short events) {
  pollfd ready{fd, events, 0};
  for (;;) {
    if (poll(&ready, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

// Whether a read or write that returned -1 is to be tried again.
bool TryAgain(int fd, short events) {
  if (errno == EINTR) return true;
  if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
  const int error = errno;
  const bool ready = WaitUntilReady(fd, events);
  errno = error;
  return ready;
}

// Writes all of `text` to the standard stream `fd`; false with errno set
// when a write fails.
bool WriteAllTo(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && TryAgain(fd, POLLOUT)) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Opens the regular file at `path` for reading, with O_NONBLOCK, so that
// opening a FIFO does not wait for a writer; `status` is set to what the
// open file is. Anything but a regular file is refused before anything is
// read: a directory as access denied, the rest as not a regular file. A
// socket, or a device without its driver, cannot be opened at all (ENXIO).
int OpenRegularFile(const std::string& path, struct stat& status, const void* where) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && errno == ENXIO) ThrowRunErrorAt(tErrorKind::NotRegularFile, 0, where, path);
  if (fd < 0) FailWithErrno(where, path.c_str());
  if (fstat(fd, &status) != 0) {
    CloseAfterFailure(fd);
    FailWithErrno(where, path.c_str());
  }
  if (S_ISREG(status.st_mode)) return fd;
  close(fd);
  if (S_ISDIR(status.st_mode)) ThrowRunErrorAt(tErrorKind::AccessDenied, EISDIR, where, path);
  ThrowRunErrorAt(tErrorKind::NotRegularFile, 0, where, path);
}

constexpr int WriteFlags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Removes what stands at `name` in `folder` and creates a regular file
// there in its place; the link, the other names of the file or the FIFO
// that stood there are never opened. Where the name is taken again in
// between, the creation fails.
int ReplaceEntry(int folder, const char* name, int access, const char* path, const void* where) {
  if (unlinkat(folder, name, 0) != 0) FailWithErrno(where, path);
  const int fd = openat(folder, name, access | WriteFlags | O_EXCL, 0666);
  if (fd < 0) FailWithErrno(where, path);
  return fd;
}

// Opens `name` in `folder` (`path` names it for the error table) for
// writing as the output rules say, creating it when missing; `size` is set
// to the size of the file opened.
int OpenOutput(int folder, const char* name, int access, const char* path, off_t& size,
               const void* where) {
  size = 0;
  const int fd = openat(folder, name, access | WriteFlags, 0666);
  if (fd < 0) {
    // ELOOP: a symbolic link. ENXIO: a socket, or a FIFO without a reader.
    if (errno != ELOOP && errno != ENXIO) FailWithErrno(where, path);
    struct stat status;
    if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) FailWithErrno(where, path);
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
      ThrowRunErrorAt(tErrorKind::NotRegularFile, 0, where, path);
    if (!S_ISLNK(status.st_mode) && !S_ISSOCK(status.st_mode) && !S_ISFIFO(status.st_mode)) {
      errno = ENXIO;
      FailWithErrno(where, path);
    }
    return ReplaceEntry(folder, name, access, path, where);
  }
  struct stat status;
  if (fstat(fd, &status) != 0) {
    CloseAfterFailure(fd);
    FailWithErrno(where, path);
  }
  if (S_ISREG(status.st_mode) && status.st_nlink == 1) {
    size = status.st_size;
    return fd;
  }
  close(fd);
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
    ThrowRunErrorAt(tErrorKind::NotRegularFile, 0, where, path);
  return ReplaceEntry(folder, name, access, path, where);  // other links, a FIFO
}

// Opens a folder to create files in. A link at its own name is followed
// only when it is the running user's: one that another user put there, in
// a folder both may write, must not send the files elsewhere.
int OpenFolder(const std::string& folder, const char* file_path, const void* where) {
#ifdef O_PATH
  constexpr int Access = O_PATH;  // no read permission needed to create in it
#else
  constexpr int Access = O_RDONLY;
#endif
  int fd = open(folder.c_str(), Access | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return fd;
  if (errno != ENOTDIR && errno != ELOOP) FailWithErrno(where, file_path);
  const int error = errno;
  struct stat link;
  if (lstat(folder.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
    errno = error;
    FailWithErrno(where, file_path);
  }
  if (link.st_uid != geteuid()) ThrowRunErrorAt(tErrorKind::AccessDenied, EACCES, where, file_path);
  fd = open(folder.c_str(), Access | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) FailWithErrno(where, file_path);
  return fd;
}

// `folder` without the "/" and "/." it ends with: the system follows a
// link at a folder's name before them, even with O_NOFOLLOW, so a link
// another user made there would be followed unseen.
std::string_view WithoutTrailingSelf(std::string_view folder) {
  for (;;) {
    if (folder.size() > 1 && folder.back() == '/')
      folder.remove_suffix(1);
    else if (folder.ends_with("/."))
      folder.remove_suffix(2);
    else
      break;
  }
  return folder.empty() ? "/" : folder;
}

// Refuses `fd`, the folder just opened for the file `path`, where it is
// the folder `kept_out`, closing it.
void RefuseKeptOut(int fd, const tFileIdentity& kept_out, const std::string& path,
                   const void* where) {
  struct stat status;
  if (fstat(fd, &status) != 0) {
    CloseAfterFailure(fd);
    FailWithErrno(where, path.c_str());
  }
  if (IdentityOfStatus(status) != kept_out) return;
  close(fd);
  ThrowRunErrorAt(tErrorKind::AccessDenied, EACCES, where, path);
}

// The folder part of `path`, as WithoutTrailingSelf leaves it, and where
// its last segment starts.
std::string_view FolderToOpen(const std::string& path, std::size_t& name_start) {
  name_start = NameStart(path);
  if (name_start == 0) return ".";
  return WithoutTrailingSelf(std::string_view(path).substr(0, name_start - 1));
}

// Cuts the file to its first `length` bytes after a failed write. Its own
// failure is not reported: the write's is the one that counts.
void CutAfterFailedWrite(int fd, off_t length) {
  const int error = errno;
  (void)ftruncate(fd, length);
  errno = error;
}

}  // namespace

struct tNativeFileSystem::tState {
  // The folder the last output file was created in, opened at its first
  // file and kept for the rest, so that every file of the folder is made
  // in the same folder, whatever happens to its name meanwhile.
  std::string folder_path;
  int folder = -1;
  // The file Create opened last and the size it had then, which tells
  // ReplaceContents whether old bytes must go first.
  int created = -1;
  off_t created_size = 0;
  // The folder no output may be made in (KeepOutputsOutOf).
  std::optional<tFileIdentity> kept_out;

  ~tState() {
    if (folder >= 0) close(folder);
  }

  // The folder of `path` open, the one held where it is the same; compared
  // in place, so that a block's path allocates nothing.
  int FolderHandleFor(const std::string& path, std::size_t& name_start, const void* where) {
    const std::string_view wanted = FolderToOpen(path, name_start);
    if (folder >= 0 && wanted == folder_path) return folder;
    if (folder >= 0) close(folder);
    folder = -1;
    std::string opened(wanted);
    const int fd = OpenFolder(opened, path.c_str(), where);
    if (kept_out) RefuseKeptOut(fd, *kept_out, path, where);
    folder = fd;
    folder_path = std::move(opened);
    return folder;
  }
};

tNativeFileSystem::tNativeFileSystem() : state_(std::make_unique<tState>()) {}
tNativeFileSystem::~tNativeFileSystem() = default;

tFileHandle tNativeFileSystem::OpenForReading(const std::string& path) {
  const void* const where = __builtin_return_address(0);
  struct stat status;
  const int fd = OpenRegularFile(path, status, where);
  if (fcntl(fd, F_SETFL, 0) != 0) {
    CloseAfterFailure(fd);
    FailWithErrno(where, path.c_str());
  }
  return fd;
}

tFileRead tNativeFileSystem::ReadFileInto(const std::string& path,
                                          std::vector<std::uint8_t>& buffer,
                                          std::size_t size_limit) {
  const void* const where = __builtin_return_address(0);
  struct stat status;
  // O_NONBLOCK stays set: it has no effect on reading a regular file.
  const int fd = OpenRegularFile(path, status, where);
  const auto size = static_cast<std::uint64_t>(status.st_size);
  std::size_t count = 0;
  try {
    if (size > size_limit) ThrowRunErrorAt(tErrorKind::InputTooLarge, 0, where, path);
    if (buffer.size() < size) buffer.resize(static_cast<std::size_t>(size));
    count = ReadUntilFullOrEnd(fd, {buffer.data(), static_cast<std::size_t>(size)}, where,
                               path.c_str());
  } catch (...) {
    CloseAfterFailure(fd);
    throw;
  }
  if (close(fd) != 0) FailWithErrno(where, path.c_str());
  return {count, IdentityOfStatus(status)};
}

std::int64_t tNativeFileSystem::SizeOf(tFileHandle file) {
  const void* const where = __builtin_return_address(0);
  struct stat status;
  if (fstat(Descriptor(file), &status) != 0) FailWithErrno(where);
  return status.st_size;
}

std::size_t tNativeFileSystem::Read(tFileHandle file, std::span<std::uint8_t> into) {
  return ReadUntilFullOrEnd(Descriptor(file), into, __builtin_return_address(0));
}

tFileIdentity tNativeFileSystem::IdentityOf(tFileHandle file) {
  const void* const where = __builtin_return_address(0);
  struct stat status;
  if (fstat(Descriptor(file), &status) != 0) FailWithErrno(where);
  return IdentityOfStatus(status);
}

std::optional<tFileIdentity> tNativeFileSystem::IdentityAt(const std::string& path) noexcept {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return std::nullopt;
  return IdentityOfStatus(status);
}

std::optional<tFileIdentity> tNativeFileSystem::IdentityOfTarget(const std::string& path) noexcept {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return IdentityOfStatus(status);
}

tEntryKind tNativeFileSystem::KindAt(const std::string& path) noexcept {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return tEntryKind::None;
  if (S_ISREG(status.st_mode)) return tEntryKind::RegularFile;
  if (S_ISDIR(status.st_mode)) return tEntryKind::Directory;
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return tEntryKind::Device;
  return tEntryKind::Other;
}

// Every output but the log is made relative to its folder's handle; the log
// lies beside the input, which the user named, and is made by its path.
tFileHandle tNativeFileSystem::Create(const std::string& path, tCreateKind kind) {
  const void* const where = __builtin_return_address(0);
  off_t size = 0;
  int fd = -1;
  if (kind == tCreateKind::Emptied) {
    fd = OpenOutput(AT_FDCWD, path.c_str(), O_WRONLY, path.c_str(), size, where);
    // Emptied only now: at the open, O_TRUNC would have emptied a file with
    // other links before it was seen to have them.
    if (size > 0 && ftruncate(fd, 0) != 0) {
      CloseAfterFailure(fd);
      FailWithErrno(where, path.c_str());
    }
    size = 0;
  } else {
    std::size_t name_start = 0;
    const int folder = state_->FolderHandleFor(path, name_start, where);
    fd = OpenOutput(folder, path.c_str() + name_start, O_RDWR, path.c_str(), size, where);
  }
  state_->created = fd;
  state_->created_size = size;
  return fd;
}

// A folder already open was opened before the rule: it is opened again.
void tNativeFileSystem::KeepOutputsOutOf(const tFileIdentity& folder) {
  state_->kept_out = folder;
  if (state_->folder >= 0) close(state_->folder);
  state_->folder = -1;
  state_->folder_path.clear();
}

void tNativeFileSystem::ReplaceContents(tFileHandle file, std::span<const std::uint8_t> bytes) {
  const void* const where = __builtin_return_address(0);
  const int fd = Descriptor(file);
  off_t old_size = state_->created_size;
  if (fd != state_->created) {
    struct stat status;
    if (fstat(fd, &status) != 0) FailWithErrno(where);
    old_size = status.st_size;
  }
  const auto new_size = static_cast<off_t>(bytes.size());
  const bool emptied = old_size > new_size;
  if (emptied && ftruncate(fd, 0) != 0) FailWithErrno(where);
  constexpr std::size_t Piece = std::size_t{1} << 30;
  std::size_t stored = 0;
  while (stored < bytes.size()) {
    const std::size_t wanted = std::min(bytes.size() - stored, Piece);
    const ssize_t written = write(fd, bytes.data() + stored, wanted);
    if (written >= 0) stored += static_cast<std::size_t>(written);
    const bool tail_left = !emptied && old_size > static_cast<off_t>(stored);
    if (written < 0) {
      if (tail_left) CutAfterFailedWrite(fd, static_cast<off_t>(stored));
      FailWithErrno(where);
    }
    if (static_cast<std::size_t>(written) < wanted) {
      if (tail_left) CutAfterFailedWrite(fd, static_cast<off_t>(stored));
      ThrowRunErrorAt(tErrorKind::DiskFull, 0, where);
    }
  }
}

void tNativeFileSystem::AppendContents(tFileHandle file, std::span<const std::uint8_t> bytes) {
  const void* const where = __builtin_return_address(0);
  constexpr std::size_t Piece = std::size_t{1} << 30;
  for (std::size_t stored = 0; stored < bytes.size();) {
    const std::size_t wanted = std::min(bytes.size() - stored, Piece);
    const ssize_t written = write(Descriptor(file), bytes.data() + stored, wanted);
    if (written < 0) FailWithErrno(where);
    if (static_cast<std::size_t>(written) < wanted) ThrowRunErrorAt(tErrorKind::DiskFull, 0, where);
    stored += wanted;
  }
}

void tNativeFileSystem::Close(tFileHandle file) {
  const void* const where = __builtin_return_address(0);
  if (Descriptor(file) == state_->created) state_->created = -1;
  if (close(Descriptor(file)) != 0) FailWithErrno(where);
}

void tNativeFileSystem::MakeDirectory(const std::string& path) noexcept {
  (void)mkdir(path.c_str(), 0777);
}

bool tNativeFileSystem::IsDirectory(const std::string& path) noexcept {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A file system that gives no type in its listing is asked once for the
// entry; the rest tell it for nothing.
static bool IsDirectoryEntry(DIR* directory, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
  struct stat status;
  return fstatat(dirfd(directory), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISDIR(status.st_mode);
}

std::vector<tDirectoryEntry> tNativeFileSystem::ListDirectory(const std::string& path) {
  const void* const where = __builtin_return_address(0);
  DIR* const directory = opendir(path.c_str());
  if (directory == nullptr) FailWithErrno(where, path.c_str());
  std::vector<tDirectoryEntry> names;
  for (;;) {
    errno = 0;
    const dirent* const entry = readdir(directory);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back({std::string(name), IsDirectoryEntry(directory, *entry)});
  }
  const int error = errno;
  closedir(directory);
  if (error != 0) {
    errno = error;
    FailWithErrno(where, path.c_str());
  }
  return names;
}

tFileHandle tNativeFileSystem::CreateTemporary(const std::string& beside,
                                               std::string& temporary_path) {
  const void* const where = __builtin_return_address(0);
  std::size_t name_start = 0;
  const std::string folder(FolderToOpen(beside, name_start));
  const int folder_fd = OpenFolder(folder, beside.c_str(), where);
  const std::string_view beside_name = std::string_view(beside).substr(name_start);
  for (int attempt = 0;; ++attempt) {
    const std::string name =
        TemporaryFileName(beside_name, static_cast<unsigned long>(getpid()), attempt);
    const int fd = openat(folder_fd, name.c_str(), O_RDWR | WriteFlags | O_EXCL, 0666);
    if (fd >= 0) {
      close(folder_fd);
      temporary_path = beside.substr(0, name_start) + name;
      state_->created = fd;
      state_->created_size = 0;
      return fd;
    }
    if (errno != EEXIST || attempt == 99) {
      CloseAfterFailure(folder_fd);
      FailWithErrno(where, beside.c_str());
    }
  }
}

void tNativeFileSystem::FlushToDisk(tFileHandle file) {
  const void* const where = __builtin_return_address(0);
  if (fsync(Descriptor(file)) != 0) FailWithErrno(where);
}

void tNativeFileSystem::Rename(const std::string& from, const std::string& to, bool replace) {
  const void* const where = __builtin_return_address(0);
  const int done = replace ? rename(from.c_str(), to.c_str())
                           : renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (done != 0) FailWithErrno(where, to.c_str());
  // The new name is on the disk only once its folder is; a file system
  // that cannot flush a folder has nothing more to do.
  std::size_t name_start = 0;
  const int folder = open(std::string(FolderToOpen(to, name_start)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    (void)fsync(folder);
    close(folder);
  }
}

void tNativeFileSystem::Remove(const std::string& path) noexcept { (void)unlink(path.c_str()); }

struct tNativeStandardStreams::tState {};
tNativeStandardStreams::tNativeStandardStreams() : state_(std::make_unique<tState>()) {}
tNativeStandardStreams::~tNativeStandardStreams() = default;

bool tNativeStandardStreams::OutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void tNativeStandardStreams::WriteOutput(std::string_view text) {
  const void* const where = __builtin_return_address(0);
  if (!WriteAllTo(STDOUT_FILENO, text)) FailWithErrno(where, StandardOutputName.data());
}

// A close interrupted by a signal has closed the descriptor all the same.
void tNativeStandardStreams::CloseOutput() {
  const void* const where = __builtin_return_address(0);
  if (close(STDOUT_FILENO) != 0 && errno != EINTR) FailWithErrno(where, StandardOutputName.data());
}

void tNativeStandardStreams::WriteErrorOutput(std::string_view text) noexcept {
  (void)WriteAllTo(STDERR_FILENO, text);
}

int tNativeStandardStreams::ReadInputByte() {
  const void* const where = __builtin_return_address(0);
  unsigned char byte;
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, &byte, 1);
    if (got == 1) return byte;
    if (got == 0) return -1;
    if (!TryAgain(STDIN_FILENO, POLLIN)) FailWithErrno(where, StandardInputName.data());
  }
}

std::size_t tNativeStandardStreams::ReadInput(std::span<std::uint8_t> into) {
  const void* const where = __builtin_return_address(0);
  std::size_t count = 0;
  while (count < into.size()) {
    const ssize_t got = read(STDIN_FILENO, into.data() + count, into.size() - count);
    if (got == 0) break;
    if (got < 0) {
      if (TryAgain(STDIN_FILENO, POLLIN)) continue;
      FailWithErrno(where, StandardInputName.data());
    }
    count += static_cast<std::size_t>(got);
  }
  return count;
}

std::optional<tFileIdentity> tNativeStandardStreams::InputIdentity() noexcept {
  struct stat status;
  if (fstat(STDIN_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return IdentityOfStatus(status);
}

// A POSIX terminal ends a line with LF alone; there is nothing to take.
void tNativeStandardStreams::TakeLineFeedAfterCarriageReturn() {}

namespace {

// A standard descriptor that is not open would be taken by the next file
// the run opens, and the console text would land in that file. /dev/null
// read-only stands in: reading it is at its end, writing it fails.
void FillClosedStandardDescriptors() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int stand_in = open("/dev/null", O_RDONLY);
    if (stand_in >= 0 && stand_in != fd) {
      dup2(stand_in, fd);
      close(stand_in);
    }
  }
}

}  // namespace

// A file-size limit, and a broken pipe where the program reports it, come
// back as failed or short writes, which the error table reports, instead of
// killing the process. Where a broken pipe is to end the process, the
// default is set, not merely left: an ignored SIGPIPE is inherited.
void PrepareProcess(tBrokenOutput broken_output) {
  FillClosedStandardDescriptors();
  signal(SIGPIPE, broken_output == tBrokenOutput::Reported ? SIG_IGN : SIG_DFL);
  signal(SIGXFSZ, SIG_IGN);
}

std::vector<std::string> tNativeInvocation::Arguments() {
  return std::vector<std::string>(argv_ + (argc_ > 0 ? 1 : 0), argv_ + argc_);
}

std::string tNativeInvocation::ProgramName() {
  const char* const argv0 = argc_ > 0 ? argv_[0] : nullptr;
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  std::string name = length > 0 ? std::string(path, static_cast<std::size_t>(length))
                     : argv0 != nullptr ? std::string(argv0)
                                        : std::string();
  const auto slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::uint32_t tNativeInvocation::CodeLocation(const void* address) {
  Dl_info info;
  const auto code = reinterpret_cast<std::uintptr_t>(address);
  if (dladdr(address, &info) == 0 || info.dli_fbase == nullptr)
    return static_cast<std::uint32_t>(code);
  return static_cast<std::uint32_t>(code - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
}

std::string tNativeInvocation::SystemMessage(int native_code) { return std::strerror(native_code); }
