// A test double of three system calls, loaded into the real program with
// LD_PRELOAD so that its own file operations meet the failures a test asks
// for: QUARNIX3_FAIL_FILE_WRITES=N makes every write to a regular file fail
// with errno N, QUARNIX3_KILL_AT_FILE_WRITE=N kills the process (SIGKILL)
// at its Nth write to a regular file, before a byte of it is written,
// QUARNIX3_FAIL_CUTS=N fails every ftruncate, and
// QUARNIX3_FAIL_OUTPUT_CLOSE=N the close of standard output, after it has
// closed it, as a file system that writes at close fails it. Writes to the
// standard streams, pipes and terminals go through untouched.

#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

// The errno the variable `name` asks for, or 0.
int RequestedError(const char* name) {
  const char* const value = std::getenv(name);
  return value == nullptr ? 0 : std::atoi(value);
}

bool IsRegularFile(int fd) {
  struct stat status;
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

template <class tFunction>
tFunction* Real(const char* name) {
  return reinterpret_cast<tFunction*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  static auto* const real = Real<ssize_t(int, const void*, size_t)>("write");
  static std::atomic<int> file_writes{0};
  if (IsRegularFile(fd)) {
    if (const int kill_at = RequestedError("QUARNIX3_KILL_AT_FILE_WRITE");
        kill_at != 0 && ++file_writes == kill_at)
      raise(SIGKILL);
    if (const int error = RequestedError("QUARNIX3_FAIL_FILE_WRITES"); error != 0) {
      errno = error;
      return -1;
    }
  }
  return real(fd, bytes, count);
}

extern "C" int ftruncate(int fd, off_t length) {
  static auto* const real = Real<int(int, off_t)>("ftruncate");
  if (const int error = RequestedError("QUARNIX3_FAIL_CUTS"); error != 0) {
    errno = error;
    return -1;
  }
  return real(fd, length);
}

extern "C" int close(int fd) {
  static auto* const real = Real<int(int)>("close");
  const int done = real(fd);
  if (const int error = RequestedError("QUARNIX3_FAIL_OUTPUT_CLOSE"); error != 0 && fd == 1) {
    errno = error;
    return -1;
  }
  return done;
}
