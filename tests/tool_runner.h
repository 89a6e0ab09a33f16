#pragma once

// Runs the real quarnix3 binary for end-to-end tests: in a scratch
// directory, with an explicit standard input, standard output captured
// byte for byte, and optional limits or an unprivileged user.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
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

struct tRunOptions {
  std::vector<std::string> arguments = {};
  std::vector<std::string> command = {};  // the program; empty: ToolCommand()
  bool capture_error_output = false;      // standard error into tToolRun::error_output
  std::string input = {};  // all of standard input; an empty one is at its end
  bool unprivileged = false;  // as nobody:nogroup when the tests run as root
  std::optional<rlim_t> file_size_limit = {};  // RLIMIT_FSIZE; the tool itself must survive SIGXFSZ
  std::optional<rlim_t> open_files_limit = {}; // RLIMIT_NOFILE
  std::optional<rlim_t> address_space_limit = {};  // RLIMIT_AS, in bytes
  // Standard descriptors (0, 1, 2) the tool is started without.
  std::vector<int> closed_descriptors = {};
  std::string output_path = {};  // standard output goes here instead of a capture
  bool output_to_terminal = false;  // standard output is a pseudo-terminal
  bool error_output_to_terminal = false;  // with output_to_terminal: standard error is it too
  bool output_to_closed_pipe = false;  // a pipe whose reading end is closed
  bool output_to_pipe = false;  // a pipe the test reads (ReadOutput) as the tool writes
  bool input_from_pipe = false;     // standard input is a pipe the test feeds
  // Under valgrind, where it is installed and QUARNIX3_NO_VALGRIND is not
  // set, so that a read outside any allocation fails the run (status 99).
  bool under_valgrind = false;
};

struct tToolRun {
  int exit_status = -1;          // exit code, or 128 + signal number
  std::string output;            // standard output, byte for byte
  std::string error_output;      // standard error, with capture_error_output
  std::size_t input_consumed = 0;  // bytes of standard input the tool read
  long peak_memory_kib = 0;
  double seconds = 0;
};

class tToolProcess {
 public:
  tToolProcess(const tScratch& scratch, const tRunOptions& options);
  ~tToolProcess();

  // With input_from_pipe: feed or end standard input.
  void SendInput(std::string_view bytes);
  void CloseInput();

  // True if the tool has ended within `timeout`.
  bool ExitsWithin(std::chrono::milliseconds timeout);

  // With output_to_terminal or output_to_pipe: what the tool has written so
  // far, waiting up to `timeout` for it to reach `expected` bytes. Cursor
  // show and hide codes that a console emulation may add around each write
  // are left out.
  std::string ReadOutput(std::size_t expected, std::chrono::milliseconds timeout);

  // What descriptor `fd` of the running tool refers to (as /proc shows it),
  // or "" when it is not open.
  std::string DescriptorTarget(int fd) const;

  // The tool's address space now, in KiB (/proc's VmSize).
  long AddressSpaceKib() const;

  tToolRun Wait();

 private:
  tRunOptions options_;
  std::string output_file_;
  std::string error_file_;
  pid_t pid_ = -1;
  int input_fd_ = -1;   // the file or pipe end the test holds
  int output_fd_ = -1;  // the capture file, the pipe's or the terminal's reading side
  std::string output_bytes_;  // as the pipe or the terminal received them
  std::chrono::steady_clock::time_point started_;
  std::optional<tToolRun> ended_;
};

tToolRun RunTool(const tScratch& scratch, const tRunOptions& options);

// Why a pseudo-terminal cannot be had on this machine (e.g. "openpty: No
// such device"), or "" when it can.
std::string PseudoTerminalUnavailable();

// The command that runs the tool: QUARNIX3_UNDER_TEST (words separated by
// spaces) when set, else the binary this build made.
std::vector<std::string> ToolCommand(bool under_valgrind = false);

// The command that runs quarnix3-map: QUARNIX3_MAP_UNDER_TEST when set, else
// the binary this build made.
std::vector<std::string> MapCommand();

// The command that runs quarnix3-diff: QUARNIX3_DIFF_UNDER_TEST when set,
// else the binary this build made.
std::vector<std::string> DiffCommand();

// The path of the test helper `helper` (say "hold_file.exe"), which the
// build puts beside the program that `command` runs: its last word.
std::string HelperBeside(const std::vector<std::string>& command, const std::string& helper);

// `command`, which runs a Windows program, changed to run a copy of it in
// the scratch's root through the helper wide_arguments.exe, which passes
// arguments that may hold any UTF-16 unit. The copy is started by the name
// "..\NAME", relative to the working directory, so its path holds no drive.
std::vector<std::string> ThroughWideArguments(std::vector<std::string> command,
                                              const tScratch& scratch);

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
// The names in a directory, sorted.
std::vector<std::string> ListDirectory(const std::string& path);
