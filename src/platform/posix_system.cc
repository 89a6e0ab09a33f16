// The POSIX side of the operating-system layer.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/native_system.h"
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
    default:
      return tErrorKind::OtherIo;
  }
}

// Throws the error errno names, located at `where`: the call site of the
// boundary function that failed, taken on its first line.
[[noreturn]] void FailWithErrno(const void* where, const char* path = nullptr) {
  const int error = errno;
  ThrowRunErrorAt(KindOfErrno(error, path), error, where);
}

int Descriptor(tFileHandle file) { return static_cast<int>(file); }

// Cuts the file to its first `length` bytes; a failure is located at
// `where`.
void CutFileTo(int fd, off_t length, const void* where) {
  if (ftruncate(fd, length) != 0) FailWithErrno(where);
}

// Fails with the error of the call that has just failed, after cutting the
// file to the `stored` bytes that its write stored: neither an old tail nor
// what looks like a whole older block may be left.
[[noreturn]] void CutAndFailWithErrno(int fd, off_t stored, const void* where) {
  const int error = errno;
  CutFileTo(fd, stored, where);
  errno = error;
  FailWithErrno(where);
}

}  // namespace

// Nothing is kept between calls on this side.
struct tNativeFileSystem::tState {};
tNativeFileSystem::tNativeFileSystem() : state_(std::make_unique<tState>()) {}
tNativeFileSystem::~tNativeFileSystem() = default;

struct tNativeStandardStreams::tState {};
tNativeStandardStreams::tNativeStandardStreams() : state_(std::make_unique<tState>()) {}
tNativeStandardStreams::~tNativeStandardStreams() = default;

tFileHandle tNativeFileSystem::OpenForReading(const std::string& path) {
  const void* const where = __builtin_return_address(0);
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) FailWithErrno(where, path.c_str());
  struct stat status;
  if (fstat(fd, &status) != 0 || fcntl(fd, F_SETFL, 0) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    FailWithErrno(where);
  }
  if (S_ISREG(status.st_mode)) return fd;
  close(fd);
  if (S_ISDIR(status.st_mode)) ThrowRunErrorAt(tErrorKind::AccessDenied, EISDIR, where);
  ThrowRunErrorAt(tErrorKind::NotRegularFile, 0, where);
}

std::int64_t tNativeFileSystem::SizeOf(tFileHandle file) {
  const void* const where = __builtin_return_address(0);
  struct stat status;
  if (fstat(Descriptor(file), &status) != 0) FailWithErrno(where);
  return status.st_size;
}

std::size_t tNativeFileSystem::Read(tFileHandle file,
                                    std::span<std::uint8_t> into) {
  const void* const where = __builtin_return_address(0);
  std::size_t count = 0;
  while (count < into.size()) {
    const ssize_t got =
        read(Descriptor(file), into.data() + count, into.size() - count);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      FailWithErrno(where);
    }
    count += static_cast<std::size_t>(got);
  }
  return count;
}

tFileHandle tNativeFileSystem::Create(const std::string& path,
                                      tCreateKind kind) {
  const void* const where = __builtin_return_address(0);
  // An overwritten file is opened without O_TRUNC: ReplaceContents replaces
  // its bytes.
  const int flags = kind == tCreateKind::Overwritten ? O_RDWR | O_CREAT
                                                   : O_WRONLY | O_CREAT | O_TRUNC;
  const int fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) FailWithErrno(where, path.c_str());
  return fd;
}

void tNativeFileSystem::ReplaceContents(tFileHandle file,
                                        std::span<const std::uint8_t> bytes) {
  const void* const where = __builtin_return_address(0);
  const int fd = Descriptor(file);
  const ssize_t written = write(fd, bytes.data(), bytes.size());
  if (written < 0) CutAndFailWithErrno(fd, 0, where);
  if (static_cast<std::size_t>(written) < bytes.size()) {
    CutFileTo(fd, written, where);
    ThrowRunErrorAt(tErrorKind::DiskFull, 0, where);
  }
  struct stat status;
  if (fstat(fd, &status) != 0) CutAndFailWithErrno(fd, written, where);
  if (status.st_size > written) CutFileTo(fd, written, where);
}

void tNativeFileSystem::Close(tFileHandle file) {
  const void* const where = __builtin_return_address(0);
  if (close(Descriptor(file)) != 0) FailWithErrno(where);
}

void tNativeFileSystem::MakeDirectory(const std::string& path) noexcept {
  (void)mkdir(path.c_str(), 0777);
}

bool tNativeStandardStreams::OutputIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

void tNativeStandardStreams::WriteOutput(std::string_view text) {
  const void* const where = __builtin_return_address(0);
  while (!text.empty()) {
    const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) FailWithErrno(where);
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

int tNativeStandardStreams::ReadInputByte() {
  const void* const where = __builtin_return_address(0);
  unsigned char byte;
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, &byte, 1);
    if (got == 1) return byte;
    if (got == 0) return -1;
    if (errno != EINTR) FailWithErrno(where);
  }
}

// A POSIX terminal ends a line with LF alone; there is nothing to take.
void tNativeStandardStreams::TakeLineFeedAfterCarriageReturn() {}

void tNativeStandardStreams::WriteErrorOutput(std::string_view text) noexcept {
  while (!text.empty()) {
    const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool tNativeFileSystem::IsDirectory(const std::string& path) noexcept {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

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
  return static_cast<std::uint32_t>(
      code - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
}
