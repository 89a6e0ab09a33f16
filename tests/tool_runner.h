#pragma once

// Runs the real programs for end-to-end tests (the programs that
// src/programs.txt lists, and the Windows build's helpers): in a scratch
// directory, with an explicit standard input, standard output and error
// output where the test says, captured byte for byte, a time limit, and
// optional limits or an unprivileged user.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// A fresh directory that is removed with everything in it at the end. The
// tool runs in its `work` subdirectory, which any user may write.
class tScratch {
 public:
  tScratch();
  ~tScratch();
  tScratch(const tScratch&) = delete;
  tScratch& operator=(const tScratch&) = delete;

  const std::string& root() const { return root_; }
  const std::string& work() const { return work_; }
  std::string WorkPath(std::string_view name) const;

 private:
  std::string root_;
  std::string work_;
};

// Where the tool's standard output goes.
enum class tOutputMode {
  Captured,    // a file of the scratch's, read into tToolRun::output at the end
  Path,        // the file tRunOptions::output_path names (say /dev/full), not read back
  Pipe,        // a pipe the test reads (ReadOutput) as the tool writes
  ClosedPipe,  // a pipe whose reading end is closed before the tool starts
  Terminal,    // a pseudo-terminal the test reads (ReadOutput) as the tool writes
};

// Where the tool's standard error goes.
enum class tErrorOutputMode {
  Inherited,  // the test's own
  Captured,   // a file of the scratch's, read into tToolRun::error_output at the end
  AsOutput,   // wherever standard output goes: the same file, pipe or terminal
};

struct tRunOptions {
  std::vector<std::string> arguments = {};
  std::vector<std::string> command = {};  // the program; empty: ProgramCommand("quarnix3")
  std::string input = {};  // all of standard input; an empty one is at its end
  bool input_from_pipe = false;  // instead, a pipe the test feeds (SendInput)
  tOutputMode output = tOutputMode::Captured;
  std::string output_path = {};  // with tOutputMode::Path, and only then
  tErrorOutputMode error_output = tErrorOutputMode::Inherited;
  bool unprivileged = false;  // as nobody:nogroup when the tests run as root
  std::optional<rlim_t> file_size_limit = {};  // RLIMIT_FSIZE; the tool itself must survive SIGXFSZ
  std::optional<rlim_t> open_files_limit = {}; // RLIMIT_NOFILE
  std::optional<rlim_t> address_space_limit = {};  // RLIMIT_AS, in bytes
  // Standard descriptors (0, 1, 2) the tool is started without.
  std::vector<int> closed_descriptors = {};
  // SIGPIPE blocked in the tool, as a parent may hand it down: a write to a
  // closed pipe then fails with EPIPE instead of ending the tool.
  bool sigpipe_blocked = false;
  // Under valgrind, where ProgramCommand puts it, so that a read outside
  // any allocation fails the run (status 99). For the tool's own command
  // only (an empty `command`).
  bool under_valgrind = false;
  // How long Wait() waits for the program to end; then it is killed and
  // tToolRun::timed_out set.
  std::chrono::milliseconds timeout = std::chrono::hours(1);
  // The pipes of input_from_pipe and tOutputMode::Pipe reach the tool with
  // O_NONBLOCK set on its ends, as another process sharing them may leave
  // them: reads and writes can come back with EAGAIN.
  bool without_blocking = false;
};

struct tToolRun {
  int exit_status = -1;          // exit code, or 128 + signal number
  std::string output;            // standard output, byte for byte
  std::string error_output;      // standard error, with tErrorOutputMode::Captured
  std::size_t input_consumed = 0;  // bytes of standard input the tool read
  bool timed_out = false;        // killed at tRunOptions::timeout
  long peak_memory_kib = 0;
  double seconds = 0;
};

// The tool, started at construction, killed at destruction if it still
// runs. A program that closes its input early or exits does not end the
// test: the test process ignores SIGPIPE from the first pipe it feeds on,
// while every tool starts with the default disposition, as from a shell.
class tToolProcess {
 public:
  // Throws std::invalid_argument for a path given with another output mode
  // than tOutputMode::Path, or none with it.
  tToolProcess(const tScratch& scratch, const tRunOptions& options);
  ~tToolProcess();
  tToolProcess(const tToolProcess&) = delete;
  tToolProcess& operator=(const tToolProcess&) = delete;

  // With input_from_pipe: feed or end standard input. Bytes the tool can no
  // longer take, having closed its input or ended, are dropped.
  void SendInput(std::string_view bytes);
  void CloseInput();

  // True if the tool has ended within `timeout`.
  bool ExitsWithin(std::chrono::milliseconds timeout);

  // With tOutputMode::Pipe or Terminal: what the tool has written so far,
  // waiting up to `timeout` for it to reach `expected` bytes. Cursor show
  // and hide codes that a console emulation may add around each write are
  // left out.
  std::string ReadOutput(std::size_t expected, std::chrono::milliseconds timeout);

  // What descriptor `fd` of the running tool refers to (as /proc shows it),
  // or "" when it is not open.
  std::string DescriptorTarget(int fd) const;

  // The tool's address space now, in KiB (/proc's VmSize).
  long AddressSpaceKib() const;

  tToolRun Wait();

 private:
  // Each sets up one standard stream: what the test keeps of it in the
  // members, and the descriptor the tool gets, which the constructor closes
  // once the tool has it.
  int OpenInput(const tScratch& scratch);
  int OpenOutput();
  int OpenErrorOutput();

  tRunOptions options_;
  std::string output_file_;
  std::string error_file_;
  pid_t pid_ = -1;
  int input_fd_ = -1;   // the file or pipe end the test holds
  int output_fd_ = -1;  // the pipe's or the terminal's reading side
  std::string output_bytes_;  // as the pipe or the terminal received them
  std::chrono::steady_clock::time_point started_;
  std::optional<tToolRun> ended_;
};

tToolRun RunTool(const tScratch& scratch, const tRunOptions& options);

// True in a build with the sanitizers (QUARNIX3_SANITIZE, or the fuzz
// target's), whose programs the tests run too. CMake defines the mark for
// every target, as compilers differ in the macros they define for it.
inline constexpr bool BuildIsSanitized = QUARNIX3_SANITIZED != 0;

// Why a pseudo-terminal cannot be had on this machine (e.g. "openpty: No
// such device"), or "" when it can.
std::string PseudoTerminalUnavailable();

// A program of the toolkit, as a line of src/programs.txt gives it.
struct tListedProgram {
  std::string name;    // say "quarnix3-map"
  std::string folder;  // its folder under src/, say "map"
};

// As the tests' messages name it.
inline std::ostream& operator<<(std::ostream& out, const tListedProgram& program) {
  return out << program.name;
}

// The programs src/programs.txt lists, in its order. Throws
// std::runtime_error when the list cannot be read or a line is not a name
// and a folder.
const std::vector<tListedProgram>& ListedPrograms();

// `program` as part of a test's name, which holds letters, digits and "_":
// quarnix3-map as quarnix3_map.
std::string TestNameOf(const std::string& program);

// The variable that names another command for `program`: the name in
// capitals with "-" as "_", then "_UNDER_TEST" (quarnix3-map:
// QUARNIX3_MAP_UNDER_TEST).
std::string UnderTestVariable(const std::string& program);

// The command that runs `program`, one that src/programs.txt lists
// (std::invalid_argument for another): the words of its UnderTestVariable,
// separated by spaces, when that is set, else the binary this build made,
// under valgrind when `under_valgrind` asks for it, valgrind is installed,
// QUARNIX3_NO_VALGRIND is not set and the build is not sanitized.
std::vector<std::string> ProgramCommand(const std::string& program, bool under_valgrind = false);

// The folder where this build puts its programs.
std::string BuildProgramFolder();

// `program`, a name from src/programs.txt, in the scratch's work folder with
// `arguments`: standard error captured, and a standard input that the
// companion programs must not read.
tToolRun RunCompanion(const tScratch& scratch, const std::string& program,
                      std::vector<std::string> arguments, bool unprivileged = false,
                      std::string input = "never read\n");

// What the system's own sha256sum prints for `paths`, run in the scratch's
// work folder, which is what a manifest of those files must hold. Throws
// std::runtime_error where it fails.
std::string Sha256Sum(const tScratch& scratch, const std::vector<std::string>& paths);

// The path of the test helper `helper` (say "hold_file.exe"), which the
// build puts beside the program that `command` runs: its last word.
std::string HelperBeside(const std::vector<std::string>& command, const std::string& helper);

// Copies `program` into `directory`, made with its parents where missing,
// under its own file name, readable and runnable by every user; returns
// the copy's path. Where a test needs the program under another path, or
// where the build tree is out of another user's reach.
std::string CopyProgram(const std::string& program, const std::string& directory);

// `command`, which runs a Windows program, changed to run the test helper
// `helper` beside it with `helper_arguments`, then a copy of the program in
// the scratch's root. The copy is started by the name "..\NAME", relative
// to the working directory, so that its path holds no drive.
std::vector<std::string> ThroughHelper(std::vector<std::string> command, const tScratch& scratch,
                                       const std::string& helper,
                                       const std::vector<std::string>& helper_arguments = {});

// `command` run with some system calls doubled (tests/failing_calls.cc):
// `failures` are its variables, such as "QUARNIX3_FAIL_CUTS=5". Where
// writes to regular files fail, the test reads the program's text from a
// pipe. POSIX programs only, and not in a sanitized build, whose runtime
// must be loaded first.
std::vector<std::string> WithFailingCalls(std::vector<std::string> command,
                                          const std::vector<std::string>& failures);

// The error report's code location replaced by "########", so that a whole
// transcript can be compared. A location that is not 8 uppercase hex digits
// is left as it is, and the comparison fails.
std::string MaskCodeLocation(const std::string& transcript);

// The error report's code location as a number, or nothing when the
// transcript holds no report with 8 uppercase hex digits there.
std::optional<std::uint32_t> ReportedCodeLocation(const std::string& transcript);

std::string ReadFile(const std::string& path);
std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteFile(const std::string& path, std::string_view content);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
// A file of `length` zero bytes, which takes no room on the disk.
void WriteZeros(const std::string& path, std::uintmax_t length);
// Leaves a socket at `path`, bound and closed: what stands there is a
// socket that nobody listens on. Throws std::runtime_error where it cannot.
void MakeSocket(const std::string& path);
// The names in a directory, sorted.
std::vector<std::string> ListDirectory(const std::string& path);

// Every entry below `folder`, by its path there: a regular file with its
// bytes, a folder as "<folder>", anything else as "<other>" (unread, as a
// FIFO would block), so that a run that wrote, removed or changed anything
// shows.
std::map<std::string, std::string> Snapshot(const std::string& folder);

std::string AsText(const std::vector<std::uint8_t>& bytes);
// The first `length` bytes of `image`.
std::vector<std::uint8_t> Prefix(const std::vector<std::uint8_t>& image, std::size_t length);
