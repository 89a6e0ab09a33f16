#include "tool_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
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

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

constexpr uid_t NobodyId = 65534;
constexpr const char* ValgrindPath = "/usr/bin/valgrind";

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecTool(const tRunOptions& options, const std::string& work,
                           char* const* argv) {
  if (chdir(work.c_str()) != 0) _exit(126);
  if (options.file_size_limit) {
    const rlimit limit{*options.file_size_limit, *options.file_size_limit};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.unprivileged && geteuid() == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(NobodyId) != 0 || setuid(NobodyId) != 0)
      _exit(126);
  }
  close_range(3, ~0U, 0);
  for (const int fd : options.closed_descriptors) close(fd);
  if (options.address_space_limit) {
    const rlimit limit{*options.address_space_limit, *options.address_space_limit};
    setrlimit(RLIMIT_AS, &limit);
  }
  if (options.open_files_limit) {
    const rlimit limit{*options.open_files_limit, *options.open_files_limit};
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  execvp(argv[0], argv);
  _exit(127);
}

// Drops the "hide cursor" and "show cursor" codes, ESC [ ? 25 l and
// ESC [ ? 25 h, that a console emulation may wrap around each write.
std::string WithoutCursorCodes(const std::string& text) {
  std::string shown;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 5, "\x1B[?25") == 0 && at + 5 < text.size() &&
        (text[at + 5] == 'l' || text[at + 5] == 'h')) {
      at += 5;
      continue;
    }
    shown += text[at];
  }
  return shown;
}

// A command given in an environment variable: words separated by spaces.
std::vector<std::string> CommandWords(const char* command) {
  std::vector<std::string> words;
  std::istringstream text(command);
  for (std::string word; text >> word;) words.push_back(word);
  return words;
}

}  // namespace

tScratch::tScratch() {
  std::string pattern = (fs::temp_directory_path() / "quarnix3-test-XXXXXX").string();
  Check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  root_ = pattern;
  work_ = root_ + "/work";
  Check(mkdir(work_.c_str(), 0777) == 0, "mkdir");
  // Open to the unprivileged runs; the root stays searchable for them.
  Check(chmod(root_.c_str(), 0755) == 0 && chmod(work_.c_str(), 0777) == 0, "chmod");
}

tScratch::~tScratch() {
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
  std::vector<std::string> command =
      options.command.empty() ? ToolCommand(options.under_valgrind) : options.command;
  if (options.unprivileged && geteuid() == 0 && command.size() == 1) {
    // The build tree may lie where `nobody` cannot reach it; a copy in the
    // scratch directory can always be run.
    const std::string copy = scratch.root() + "/quarnix3";
    fs::copy_file(command[0], copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    command[0] = copy;
  }
  command.insert(command.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);

  int child_input = -1;
  if (options.input_from_pipe) {
    int ends[2];
    Check(pipe2(ends, O_CLOEXEC) == 0, "pipe");
    child_input = ends[0];
    input_fd_ = ends[1];
  } else {
    // The test keeps the same open file, so its offset afterwards tells how
    // much the tool read.
    const std::string input_file = scratch.root() + "/stdin";
    WriteFile(input_file, options.input);
    input_fd_ = open(input_file.c_str(), O_RDONLY | O_CLOEXEC);
    Check(input_fd_ >= 0, "open stdin");
    child_input = input_fd_;
  }
  int child_output = -1;
  if (options.output_to_terminal) {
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
    child_output = terminal;
  } else if (options.output_to_pipe) {
    int ends[2];
    Check(pipe2(ends, O_CLOEXEC) == 0, "pipe");
    output_fd_ = ends[0];
    child_output = ends[1];
  } else if (options.output_to_closed_pipe) {
    int ends[2];
    Check(pipe2(ends, O_CLOEXEC) == 0, "pipe");
    close(ends[0]);
    output_fd_ = ends[1];
    child_output = output_fd_;
  } else {
    const std::string& path = options.output_path.empty() ? output_file_ : options.output_path;
    output_fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(output_fd_ >= 0, "open stdout");
    child_output = output_fd_;
  }

  int child_errors = -1;
  if (options.capture_error_output) {
    child_errors = open(error_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(child_errors >= 0, "open stderr");
  }

  started_ = std::chrono::steady_clock::now();
  pid_ = fork();
  Check(pid_ >= 0, "fork");
  if (pid_ == 0) {
    dup2(child_input, STDIN_FILENO);
    dup2(child_output, STDOUT_FILENO);
    if (child_errors >= 0) dup2(child_errors, STDERR_FILENO);
    if (options_.output_to_terminal && options_.error_output_to_terminal)
      dup2(child_output, STDERR_FILENO);
    ExecTool(options_, scratch.work(), argv.data());
  }
  if (options.input_from_pipe) close(child_input);
  if (options.output_to_terminal || options.output_to_pipe) close(child_output);
  if (child_errors >= 0) close(child_errors);
}

tToolProcess::~tToolProcess() {
  if (!ended_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (input_fd_ >= 0) close(input_fd_);
  if (output_fd_ >= 0) close(output_fd_);
}

void tToolProcess::SendInput(std::string_view bytes) {
  Check(write(input_fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
        "write stdin");
}

void tToolProcess::CloseInput() {
  close(input_fd_);
  input_fd_ = -1;
}

bool tToolProcess::ExitsWithin(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status;
    rusage usage;
    const pid_t ended = wait4(pid_, &status, WNOHANG, &usage);
    if (ended == pid_) {
      tToolRun run;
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
  while (WithoutCursorCodes(output_bytes_).size() < expected) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{output_fd_, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char chunk[4096];
    const ssize_t got = read(output_fd_, chunk, sizeof chunk);
    if (got <= 0) break;
    output_bytes_.append(chunk, static_cast<std::size_t>(got));
  }
  return WithoutCursorCodes(output_bytes_);
}

tToolRun tToolProcess::Wait() {
  if (options_.input_from_pipe && input_fd_ >= 0) CloseInput();
  if (!ended_) ExitsWithin(std::chrono::hours(1));
  tToolRun run = *ended_;
  if (options_.output_to_terminal || options_.output_to_pipe) {
    run.output = ReadOutput(SIZE_MAX, std::chrono::milliseconds(200));
  } else if (options_.output_path.empty() && !options_.output_to_closed_pipe) {
    run.output = ReadFile(output_file_);
  }
  if (options_.capture_error_output) run.error_output = ReadFile(error_file_);
  if (!options_.input_from_pipe) {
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

std::vector<std::string> ToolCommand(bool under_valgrind) {
  const char* override_command = std::getenv("QUARNIX3_UNDER_TEST");
  if (override_command == nullptr || *override_command == '\0') {
    const bool valgrind = under_valgrind && std::getenv("QUARNIX3_NO_VALGRIND") == nullptr &&
                          access(ValgrindPath, X_OK) == 0;
    if (!valgrind) return {QUARNIX3_BINARY};
    return {ValgrindPath, "--quiet", "--error-exitcode=99", QUARNIX3_BINARY};
  }
  return CommandWords(override_command);
}

std::vector<std::string> MapCommand() {
  const char* override_command = std::getenv("QUARNIX3_MAP_UNDER_TEST");
  if (override_command == nullptr || *override_command == '\0') return {QUARNIX3_MAP_BINARY};
  return CommandWords(override_command);
}

std::vector<std::string> DiffCommand() {
  const char* override_command = std::getenv("QUARNIX3_DIFF_UNDER_TEST");
  if (override_command == nullptr || *override_command == '\0') return {QUARNIX3_DIFF_BINARY};
  return CommandWords(override_command);
}

std::string HelperBeside(const std::vector<std::string>& command, const std::string& helper) {
  return (std::filesystem::path(command.back()).parent_path() / helper).string();
}

std::vector<std::string> ThroughWideArguments(std::vector<std::string> command,
                                              const tScratch& scratch) {
  const std::filesystem::path program = command.back();
  command.back() = HelperBeside(command, "wide_arguments.exe");
  std::filesystem::copy_file(program, std::filesystem::path(scratch.root()) / program.filename());
  command.push_back("..\\" + program.filename().string());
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
    const char c = digits + k < masked.size() ? masked[digits + k] : '\0';
    if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'A' || c > 'F')) return transcript;
    masked[digits + k] = '#';
  }
  return masked;
}

std::optional<std::uint32_t> ReportedCodeLocation(const std::string& transcript) {
  const std::string masked = MaskCodeLocation(transcript);
  const std::size_t digits = masked.find("########");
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

void WriteFile(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
