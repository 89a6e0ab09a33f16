/*
 * Starts a program as a child process with chosen standard streams, limits and user, then collects
 * its output, exit status and resource use. The tToolProcess constructor does whatever needs
 * memory before it forks, the child arranges its descriptors and goes on to ExecTool, and the
 * parent keeps its own ends for SendInput, ReadOutput and Wait. Captured streams go through files
 * in the scratch's root, so the tScratch must outlive the run. The rest builds command lines in
 * which the program to test is the last word, reads the list of programs, masks transcripts and
 * handles small files.
 */
#include "tool_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Reads errno itself, so the call being tested must be the last one to have set it. Callers with
// clean-up to do in between save errno and put it back first.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// Serves as both the user and the group number in ExecTool.
constexpr uid_t NobodyId = 65534;
constexpr const char* ValgrindPath = "/usr/bin/valgrind";

// The first word of a command as a path execv can take: one with a slash
// as it is, another searched for in PATH, as a shell would. Done before the
// fork, since the search allocates.
std::string ResolvedProgram(const std::string& word) {
  if (word.find('/') != std::string::npos) return word;
  // With PATH unset the two usual folders are searched. For "sha256sum" and a PATH of
  // "/usr/local/bin:/usr/bin", the candidates are "/usr/local/bin/sha256sum", then
  // "/usr/bin/sha256sum", and the first executable one wins.
  const char* const path = std::getenv("PATH");
  std::istringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string directory; std::getline(directories, directory, ':');) {
    // An empty entry, as between the colons of "/usr/bin::/bin", stands for the current directory.
    const std::string candidate = (directory.empty() ? "." : directory) + "/" + word;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  throw std::runtime_error("no program " + word + " on PATH");
}

// `fd` as the child's descriptor `target`, open across exec.
void MoveTo(int fd, int target) {
  // The descriptors are opened close-on-exec. dup2 clears that flag on its copy, but does nothing
  // when both numbers are equal, so there the flag has to be cleared by hand or exec would close
  // the stream.
  if (fd == target)
    fcntl(fd, F_SETFD, 0);
  else
    dup2(fd, target);
}

// In the child, between fork and exec. The test process may have other
// threads, whose locks the child would find held, so nothing here
// allocates or takes a lock: only thin wrappers of system calls, most of
// them async-signal-safe (setrlimit, setgroups and close_range are not
// listed as such, but are single system calls too).
[[noreturn]] void ExecTool(const tRunOptions& options, const std::string& work,
                           const std::string& program, char* const* argv) {
  // Nothing can be thrown from here, so a failed setup shows as exit status 126 and a failed execv
  // as 127, the numbers a shell uses.
  if (chdir(work.c_str()) != 0) _exit(126);
  if (options.file_size_limit) {
    // Soft and hard limit get the same value, so an unprivileged tool cannot raise its limit
    // again. The same holds for the two limits further down.
    const rlimit limit{*options.file_size_limit, *options.file_size_limit};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.unprivileged && geteuid() == 0) {
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. Supplementary groups go too, or the tool would keep root's access through them.
    if (setgroups(0, nullptr) != 0 || setgid(NobodyId) != 0 || setuid(NobodyId) != 0)
      _exit(126);
  }
  // Closes whatever else the child inherited from the test process, including descriptors opened
  // without close-on-exec. It must follow the MoveTo calls, whose sources are usually numbered 3
  // or above.
  close_range(3, ~0U, 0);
  // Comes after the streams are in place, since these are the standard descriptors the constructor
  // has just filled.
  for (const int fd : options.closed_descriptors) close(fd);
  if (options.address_space_limit) {
    const rlimit limit{*options.address_space_limit, *options.address_space_limit};
    setrlimit(RLIMIT_AS, &limit);
  }
  if (options.open_files_limit) {
    const rlimit limit{*options.open_files_limit, *options.open_files_limit};
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  // The test process ignores SIGPIPE, and an ignored signal stays ignored
  // across exec: the tool must start as a shell would start it.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &default_action, nullptr);
  // The signal mask survives exec just as an ignored signal does, so the tool starts with SIGPIPE
  // blocked but its action still the default.
  if (options.sigpipe_blocked) {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGPIPE);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
  }
  execv(program.c_str(), argv);
  _exit(127);
}

// Drops the "hide cursor" and "show cursor" codes, ESC [ ? 25 l and
// ESC [ ? 25 h, that a console emulation may wrap around each write.
std::string WithoutCursorCodes(const std::string& text) {
  std::string shown;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // The five characters up to "25" are matched first, then the letter. A code cut off at the end
    // of the text stays in, which is why ReadOutput filters all the bytes afresh once more have
    // come.
    if (text.compare(at, 5, "\x1B[?25") == 0 && at + 5 < text.size() &&
        (text[at + 5] == 'l' || text[at + 5] == 'h')) {
      // Five here and one from the loop's own step pass over the six characters of the code.
      at += 5;
      continue;
    }
    shown += text[at];
  }
  return shown;
}

// A command given in an environment variable: words separated by spaces.
std::vector<std::string> CommandWords(const char* command) {
  // Quotes and backslashes have no special meaning, so a path that holds a space falls apart into
  // two words.
  std::vector<std::string> words;
  std::istringstream text(command);
  for (std::string word; text >> word;) words.push_back(word);
  return words;
}

}  // namespace

tScratch::tScratch() {
  std::string pattern = (fs::temp_directory_path() / "quarnix3-test-XXXXXX").string();
  // mkdtemp writes the name it chose over the X's in place, so root_ can be taken from the pattern
  // only afterwards.
  Check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  root_ = pattern;
  work_ = root_ + "/work";
  // The umask cuts this mode down, for example 0777 to 0755 under 022, and mkdtemp gives the root
  // 0700. Hence the explicit chmod that follows.
  Check(mkdir(work_.c_str(), 0777) == 0, "mkdir");
  // Open to the unprivileged runs; the root stays searchable for them.
  Check(chmod(root_.c_str(), 0755) == 0 && chmod(work_.c_str(), 0777) == 0, "chmod");
}

tScratch::~tScratch() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::string tScratch::WorkPath(std::string_view name) const {
  return work_ + "/" + std::string(name);
}

tToolProcess::tToolProcess(const tScratch& scratch, const tRunOptions& options)
    : options_(options),
      output_file_(scratch.root() + "/stdout"),
      error_file_(scratch.root() + "/stderr") {
  // Both sides are truth values, and equal ones are the two wrong cases: Path with an empty path
  // (true and true), or another mode with a path given (false and false).
  if ((options.output == tOutputMode::Path) == options.output_path.empty())
    throw std::invalid_argument("an output path goes with tOutputMode::Path alone");
  std::vector<std::string> command =
      options.command.empty() ? ProgramCommand("quarnix3", options.under_valgrind) : options.command;
  // The program is the last word, also behind valgrind or a wrapper. The copy in the scratch's
  // root is within the other user's reach. This has to precede ResolvedProgram, because in a
  // command of one word the first word is the one replaced here.
  if (options.unprivileged && geteuid() == 0)
    command.back() = CopyProgram(command.back(), scratch.root());
  const std::string program = ResolvedProgram(command.front());
  command.insert(command.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `command`, so it must not change after this: an
  // insertion could move the strings and leave argv dangling.
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);

  const int child_input = OpenInput(scratch);
  const int child_output = OpenOutput();
  const int child_errors = OpenErrorOutput();
  started_ = std::chrono::steady_clock::now();
  pid_ = fork();
  if (pid_ == 0) {
    // Standard output must be in place before standard error, since AsOutput copies whatever
    // descriptor 1 is by then. For Inherited neither branch applies, and the test's own standard
    // error stays.
    MoveTo(child_input, STDIN_FILENO);
    MoveTo(child_output, STDOUT_FILENO);
    if (options_.error_output == tErrorOutputMode::AsOutput)
      dup2(STDOUT_FILENO, STDERR_FILENO);
    else if (child_errors >= 0)
      MoveTo(child_errors, STDERR_FILENO);
    ExecTool(options_, scratch.work(), program, argv.data());
  }
  const int fork_error = errno;
  // The test must let go of the tool's ends. While it held the writing end of an output pipe,
  // ReadOutput would never see the end of the output, and while it held the reading end of the
  // input pipe, SendInput would never get EPIPE.
  for (const int fd : {child_input, child_output, child_errors})
    if (fd >= 0) close(fd);
  // close may change errno, and Check must report the error of fork.
  errno = fork_error;
  Check(pid_ >= 0, "fork");
}

int tToolProcess::OpenInput(const tScratch& scratch) {
  if (options_.input_from_pipe) {
    // A tool that exits before the test has fed it all would end the test
    // with SIGPIPE at the next write; SendInput drops what it cannot send.
    signal(SIGPIPE, SIG_IGN);
    int ends[2];
    // Close-on-exec keeps the writing end out of other programs the test starts. A copy left open
    // there would keep this tool from seeing the end of its input after CloseInput.
    Check(pipe2(ends, O_CLOEXEC) == 0, "pipe");
    // The flag belongs to the open pipe end, not to the descriptor number, so it survives dup2 and
    // exec. The test's writing end is separate and goes on blocking.
    if (options_.without_blocking) Check(fcntl(ends[0], F_SETFL, O_NONBLOCK) == 0, "fcntl");
    input_fd_ = ends[1];
    return ends[0];
  }
  // The test keeps the same open file, so its offset afterwards tells how
  // much the tool read.
  const std::string input_file = scratch.root() + "/stdin";
  WriteFile(input_file, options_.input);
  input_fd_ = open(input_file.c_str(), O_RDONLY | O_CLOEXEC);
  Check(input_fd_ >= 0, "open stdin");
  // A duplicate shares its file offset with the original, while a second open would have an offset
  // of its own. Wait relies on this for input_consumed.
  const int child_input = fcntl(input_fd_, F_DUPFD_CLOEXEC, 0);
  Check(child_input >= 0, "dup stdin");
  return child_input;
}

int tToolProcess::OpenOutput() {
  int ends[2];
  switch (options_.output) {
    case tOutputMode::Captured:
    case tOutputMode::Path: {
      const std::string& path =
          options_.output == tOutputMode::Path ? options_.output_path : output_file_;
      // The test process opens the file before the child gives up root, so an unprivileged tool
      // can write to it even where it could not open it. A relative output_path counts from the
      // test's directory, not from the tool's.
      const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      Check(file >= 0, "open stdout");
      return file;
    }
    case tOutputMode::Pipe:
      Check(pipe2(ends, O_CLOEXEC) == 0, "pipe");
      if (options_.without_blocking) Check(fcntl(ends[1], F_SETFL, O_NONBLOCK) == 0, "fcntl");
      output_fd_ = ends[0];
      return ends[1];
    case tOutputMode::ClosedPipe:
      Check(pipe2(ends, O_CLOEXEC) == 0, "pipe");
      // With the reading end gone before the fork, the tool's very first write already finds no
      // reader.
      close(ends[0]);
      return ends[1];
    case tOutputMode::Terminal: {
      int terminal = -1;
      // Wide enough that no line of a run wraps, whatever its name's length.
      winsize size{};
      size.ws_row = 50;
      size.ws_col = 250;
      Check(openpty(&output_fd_, &terminal, nullptr, nullptr, &size) == 0, "openpty");
      termios mode;
      tcgetattr(terminal, &mode);
      cfmakeraw(&mode);  // the bytes as the tool wrote them, no LF to CR LF
      tcsetattr(terminal, TCSANOW, &mode);
      fcntl(output_fd_, F_SETFD, FD_CLOEXEC);
      fcntl(terminal, F_SETFD, FD_CLOEXEC);
      return terminal;
    }
  }
  throw std::invalid_argument("unknown output mode");
}

int tToolProcess::OpenErrorOutput() {
  // The -1 covers both Inherited and AsOutput, where no file is needed; the constructor tells the
  // two apart by the mode.
  if (options_.error_output != tErrorOutputMode::Captured) return -1;
  const int file = open(error_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  Check(file >= 0, "open stderr");
  return file;
}

tToolProcess::~tToolProcess() {
  // Once ended_ is set the process has been reaped and its number may belong to another one, so it
  // must not be signalled any more.
  if (!ended_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (input_fd_ >= 0) close(input_fd_);
  if (output_fd_ >= 0) close(output_fd_);
}

void tToolProcess::SendInput(std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take just part of the bytes, and the loop goes on with the rest. A full pipe
    // makes it wait until the tool reads, so this can block for as long as the tool does not.
    const ssize_t written = write(input_fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EPIPE) return;  // nobody reads the pipe any more
    Check(written > 0, "write stdin");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void tToolProcess::CloseInput() {
  close(input_fd_);
  // Marks the end as closed, so that neither Wait nor the destructor closes a number that may have
  // been given out again.
  input_fd_ = -1;
}

bool tToolProcess::ExitsWithin(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status;
    rusage usage;
    // wait4 reaps the child and hands over its resource use in one step, ru_maxrss being in KiB on
    // Linux. As it runs before the deadline is checked, a timeout of zero still makes one attempt.
    const pid_t ended = wait4(pid_, &status, WNOHANG, &usage);
    if (ended == pid_) {
      tToolRun run;
      // Without WUNTRACED just exits and deaths by signal are reported, so what is not an exit has
      // a signal: SIGKILL, number 9, gives 137.
      run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      run.peak_memory_kib = usage.ru_maxrss;
      run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
      ended_ = run;
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    usleep(2000);
  }
}

std::string tToolProcess::ReadOutput(std::size_t expected,
                                     std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // `expected` counts from the start of the run and without cursor codes, and the result is
  // likewise all the output so far. After a call for 5 bytes returned "abcde", a call for 8 waits
  // for three more.
  while (WithoutCursorCodes(output_bytes_).size() < expected) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{output_fd_, POLLIN, 0};
    // Remaining time is cut to whole milliseconds, so less than one counts as none. A timeout is
    // no error here: the caller gets what has arrived.
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char chunk[4096];
    const ssize_t got = read(output_fd_, chunk, sizeof chunk);
    // Zero is the end of a pipe. A pseudo-terminal whose other side is closed gives an error (EIO)
    // on Linux instead, so both end the loop.
    if (got <= 0) break;
    output_bytes_.append(chunk, static_cast<std::size_t>(got));
  }
  return WithoutCursorCodes(output_bytes_);
}

tToolRun tToolProcess::Wait() {
  // A tool that reads to the end of its input would otherwise wait for more until the timeout.
  if (options_.input_from_pipe && input_fd_ >= 0) CloseInput();
  bool timed_out = false;
  // A process can be reaped once, so ExitsWithin is called only while ended_ is empty; an earlier
  // successful call has left its result there.
  if (!ended_ && !ExitsWithin(options_.timeout)) {
    kill(pid_, SIGKILL);
    timed_out = true;
    // SIGKILL does not reap the process. This second call does, and it fills ended_, which is read
    // next.
    ExitsWithin(std::chrono::hours(1));
  }
  tToolRun run = *ended_;
  run.timed_out = timed_out;
  // Nothing reads the pipe or terminal during the wait above, so a test that expects more than
  // their buffers hold has to call ReadOutput before Wait. SIZE_MAX is never reached: reading
  // stops at the end of the output, or after 200 ms if some other process still holds the stream
  // open.
  if (options_.output == tOutputMode::Pipe || options_.output == tOutputMode::Terminal)
    run.output = ReadOutput(SIZE_MAX, std::chrono::milliseconds(200));
  else if (options_.output == tOutputMode::Captured)
    run.output = ReadFile(output_file_);
  if (options_.error_output == tErrorOutputMode::Captured) run.error_output = ReadFile(error_file_);
  if (!options_.input_from_pipe) {
    // The offset is the one the tool's reads moved, so a tool that took 10 of 100 bytes leaves 10
    // here. Bytes it read ahead into a buffer of its own count as read.
    run.input_consumed = static_cast<std::size_t>(lseek(input_fd_, 0, SEEK_CUR));
  }
  return run;
}

std::string tToolProcess::DescriptorTarget(int fd) const {
  std::error_code failed;
  const fs::path target =
      fs::read_symlink("/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(fd), failed);
  return failed ? std::string() : target.string();
}

long tToolProcess::AddressSpaceKib() const {
  // Needs a process that still runs: one that has exited but is not yet reaped has no VmSize line,
  // which ends in the exception below.
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
  throw std::runtime_error("no VmSize for the tool");
}

tToolRun RunTool(const tScratch& scratch, const tRunOptions& options) {
  return tToolProcess(scratch, options).Wait();
}

std::string PseudoTerminalUnavailable() {
  int master = -1, terminal = -1;
  if (openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0)
    return std::string("openpty: ") + std::strerror(errno);
  close(master);
  close(terminal);
  return "";
}

const std::vector<tListedProgram>& ListedPrograms() {
  // The list is read once, at the first call, and the reference stays good afterwards. If reading
  // throws, the static remains unset and the next call tries again.
  static const std::vector<tListedProgram> programs = [] {
    const std::string path = QUARNIX3_SOURCE_DIR "/src/programs.txt";
    std::istringstream lines(ReadFile(path));
    std::vector<tListedProgram> listed;
    for (std::string line; std::getline(lines, line);) {
      if (line.empty() || line.front() == '#') continue;
      std::istringstream words(line);
      tListedProgram program;
      std::string more;
      // Reading a third word must fail: "quarnix3-map map" passes, while a lone name or three
      // words throw. So does a line of blanks alone, as it is not empty.
      if (!(words >> program.name >> program.folder) || (words >> more))
        throw std::runtime_error(path + ": not a name and a folder: " + line);
      listed.push_back(program);
    }
    if (listed.empty()) throw std::runtime_error(path + " lists no program");
    return listed;
  }();
  return programs;
}

std::string TestNameOf(const std::string& program) {
  std::string name = program;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

std::string UnderTestVariable(const std::string& program) {
  std::string variable;
  for (const char c : program)
    variable += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return variable + "_UNDER_TEST";
}

std::vector<std::string> ProgramCommand(const std::string& program, bool under_valgrind) {
  const std::vector<tListedProgram>& listed = ListedPrograms();
  if (std::none_of(listed.begin(), listed.end(),
                   [&](const tListedProgram& p) { return p.name == program; }))
    throw std::invalid_argument("src/programs.txt does not list " + program);
  const char* override_command = std::getenv(UnderTestVariable(program).c_str());
  // A variable set to nothing counts as unset. A command given this way is taken as it is, without
  // valgrind even when `under_valgrind` is true.
  if (override_command != nullptr && *override_command != '\0') return CommandWords(override_command);
  const std::string binary = BuildProgramFolder() + "/" + program;
  // A sanitized program watches its reads itself, and valgrind cannot run it.
  const bool valgrind = under_valgrind && !BuildIsSanitized &&
                        std::getenv("QUARNIX3_NO_VALGRIND") == nullptr &&
                        access(ValgrindPath, X_OK) == 0;
  if (!valgrind) return {binary};
  // The binary stays the last word, where the tToolProcess constructor, CopyProgram's callers and
  // HelperBeside look for the program.
  return {ValgrindPath, "--quiet", "--error-exitcode=99", binary};
}

std::string BuildProgramFolder() { return QUARNIX3_PROGRAM_DIR; }

tToolRun RunCompanion(const tScratch& scratch, const std::string& program,
                      std::vector<std::string> arguments, bool unprivileged, std::string input) {
  return RunTool(scratch, {.arguments = std::move(arguments),
                           .command = ProgramCommand(program),
                           .input = std::move(input),
                           .error_output = tErrorOutputMode::Captured,
                           .unprivileged = unprivileged});
}

std::string Sha256Sum(const tScratch& scratch, const std::vector<std::string>& paths) {
  // After "--" a path that begins with "-" is still taken as a file, not as an option.
  std::vector<std::string> arguments = {"--"};
  arguments.insert(arguments.end(), paths.begin(), paths.end());
  const tToolRun run = RunTool(scratch, {.arguments = arguments,
                                         .command = {"sha256sum"},
                                         .input = "",
                                         .error_output = tErrorOutputMode::Captured,
                                         .timeout = std::chrono::seconds(60)});
  if (run.exit_status != 0) throw std::runtime_error("sha256sum failed: " + run.error_output);
  return run.output;
}

std::string HelperBeside(const std::vector<std::string>& command, const std::string& helper) {
  return (std::filesystem::path(command.back()).parent_path() / helper).string();
}

std::string CopyProgram(const std::string& program, const std::string& directory) {
  fs::create_directories(directory);
  const fs::path copy = fs::path(directory) / fs::path(program).filename();
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
  // Sets the mode to 0755 whatever the source had, since copy_file carries the source's
  // permissions over.
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  return copy.string();
}

std::vector<std::string> ThroughHelper(std::vector<std::string> command, const tScratch& scratch,
                                       const std::string& helper,
                                       const std::vector<std::string>& helper_arguments) {
  // The copy and the helper's path both come from the last word, so the copy must be made before
  // that word is replaced. {"wine", "/b/quarnix3.exe"} with helper "hold_file.exe" becomes
  // {"wine", "/b/hold_file.exe", helper arguments, "..\quarnix3.exe"}.
  const std::string copy = CopyProgram(command.back(), scratch.root());
  command.back() = HelperBeside(command, helper);
  command.insert(command.end(), helper_arguments.begin(), helper_arguments.end());
  command.push_back("..\\" + fs::path(copy).filename().string());
  return command;
}

std::vector<std::string> WithFailingCalls(std::vector<std::string> command,
                                          const std::vector<std::string>& failures) {
  // env sets the variables for the command that follows it, so they do not touch the test process.
  // Being put in front, they leave the program as the last word.
  std::vector<std::string> prefix = {"/usr/bin/env", "LD_PRELOAD=" QUARNIX3_FAILING_CALLS};
  prefix.insert(prefix.end(), failures.begin(), failures.end());
  command.insert(command.begin(), prefix.begin(), prefix.end());
  return command;
}

std::string MaskCodeLocation(const std::string& transcript) {
  const std::string head = "Exception ";
  const std::string at = " at ";
  const std::size_t report = transcript.find(head);
  if (report == std::string::npos) return transcript;
  const std::size_t location = transcript.find(at, report);
  if (location == std::string::npos) return transcript;
  const std::size_t digits = location + at.size();
  std::string masked = transcript;
  for (std::size_t k = 0; k < 8; ++k) {
    // Past the end of the text a NUL stands in, which is no hex digit, so a location cut short
    // returns the transcript unchanged. "Exception E at 0040A1B2" becomes "Exception E at
    // ########", and a lowercase digit leaves it all as it was.
    const char c = digits + k < masked.size() ? masked[digits + k] : '\0';
    if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'A' || c > 'F')) return transcript;
    masked[digits + k] = '#';
  }
  return masked;
}

std::optional<std::uint32_t> ReportedCodeLocation(const std::string& transcript) {
  const std::string masked = MaskCodeLocation(transcript);
  const std::size_t digits = masked.find("########");
  // An unchanged transcript means that nothing was masked. Otherwise the mask is as long as what
  // it covers, so its position also finds the digits in the original: "0040A1B2" gives 4235698.
  if (masked == transcript || digits == std::string::npos) return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(transcript.substr(digits, 8), nullptr, 16));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  const std::string text = ReadFile(path);
  return {text.begin(), text.end()};
}

void MakeSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The length must stay below the array's size to leave room for the closing NUL that memcpy
  // brings along: with 108 bytes, 107 is the longest path.
  if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  Check(fd >= 0, "socket");
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  const int error = errno;
  // Closing does not remove the entry that bind made on the disk. errno is kept across it for the
  // Check below.
  close(fd);
  errno = error;
  Check(bound, "bind");
}

void WriteFile(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  WriteFile(path, AsText(bytes));
}

void WriteZeros(const std::string& path, std::uintmax_t length) {
  // resize_file needs a file that exists, and emptying it first drops old content, so that the
  // whole length reads as zeros.
  WriteFile(path, "");
  fs::resize_file(path, length);
}

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no set order, so without sorting a comparison with a fixed list could
  // fail by chance.
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    // Regular files are held whole in memory, so two snapshots can be compared with ==. One that
    // cannot be read makes ReadFile throw.
    entries[name] = entry.is_directory()      ? "<folder>"
                    : entry.is_regular_file() ? ReadFile(entry.path().string())
                                              : "<other>";
  }
  return entries;
}

std::string AsText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::vector<std::uint8_t> Prefix(const std::vector<std::uint8_t>& image, std::size_t length) {
  // `length` must not exceed image.size(), as the iterator is moved without a check.
  return {image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length)};
}
