// Every tested operation of a run, failed on purpose: the run must stop at
// that operation with the error report and exit status 1, leaving what was
// written before it.

#include "driver/run_sequence.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>

#include "dump_builder.h"
#include "expected_text.h"
#include "fake_system.h"
#include "split_model.h"
#include "tool_runner.h"

namespace {

// The command line of a test run, for a program called "quarnix3". With
// `out_of_memory`, handing the arguments over fails for want of memory.
class tFixedInvocation final : public tInvocation {
 public:
  explicit tFixedInvocation(std::vector<std::string> arguments, bool out_of_memory = false)
      : arguments_(std::move(arguments)), out_of_memory_(out_of_memory) {}
  std::string ProgramName() override { return "quarnix3"; }
  std::uint32_t CodeLocation(const void* address) override {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
  }
  std::string SystemMessage(int) override { return ""; }
  std::vector<std::string> Arguments() override {
    if (out_of_memory_) throw std::bad_alloc();
    return arguments_;
  }

 private:
  std::vector<std::string> arguments_;
  bool out_of_memory_;
};

// The real file system, except that the load (the second read) delivers at
// most `load_limit` bytes: the input has shrunk since the probe saw its size.
class tShrinkingFileSystem final : public tForwardingFileSystem {
 public:
  explicit tShrinkingFileSystem(std::size_t load_limit) : load_limit_(load_limit) {}
  std::size_t Read(tFileHandle file, std::span<std::uint8_t> into) override {
    if (++reads_ == 2) into = into.first(std::min(into.size(), load_limit_));
    return tForwardingFileSystem::Read(file, into);
  }

 private:
  std::size_t load_limit_;
  int reads_ = 0;
};

// The real file system, except that the input is changed on disk, by
// `change`, just before the load opens it: after the probe has passed it.
class tChangingFileSystem final : public tForwardingFileSystem {
 public:
  explicit tChangingFileSystem(std::function<void()> change) : change_(std::move(change)) {}
  tFileHandle OpenForReading(const std::string& path) override {
    if (++opens_ == 2) change_();
    return tForwardingFileSystem::OpenForReading(path);
  }

 private:
  std::function<void()> change_;
  int opens_ = 0;
};

const std::string ProbeLine = "Loading x.raw header...";
const std::string LoadLine = "Loading entry file x.raw to memory...";
const std::string UpToSplit = ProbeLine + "OK!\n" + LoadLine +
                              "OK! Read 00040000 bytes\nBuilding FS blocks array...\n";
const std::string UnitStart = UpToSplit +
                              "\nProcessing: $00000000 from $00040000\n"
                              "0%                                             100%\n"
                              "|        |         |         |         |         |\n.";
const std::string Finished = UnitStart + std::string(51, '.') +
                             "\nTask finished! Press ENTER to quit.\n";

struct tFailureCase {
  const char* what;
  tInjectedFailure failure;
  std::string transcript_before_report;
  std::string message;
  std::vector<std::string> output_files;  // in _x.raw afterwards
};

class RunSequenceFailure : public testing::Test {
 protected:
  void SetUp() override {
    previous_directory_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch_.work());
    dump_.AddUnit().SetEntry(1, 0x0001).SetEntry(2, 0x0002);
    dump_.WriteTo("x.raw");
  }
  void TearDown() override { std::filesystem::current_path(previous_directory_); }

  // Runs the tool over x.raw with `streams` as its console.
  int Run(tFakeStreams& streams, std::optional<tInjectedFailure> failure = std::nullopt) {
    tFailingFileSystem files(failure);
    return Run(streams, files);
  }
  int Run(tFakeStreams& streams, tFileSystem& files) {
    tFixedInvocation invocation({"x.raw"});
    tSystem system{files, streams, invocation};
    return RunSequence(system);
  }

  std::vector<std::string> OutputFiles() {
    return std::filesystem::exists("_x.raw") ? ListDirectory("_x.raw")
                                             : std::vector<std::string>{};
  }

  tScratch scratch_;
  std::filesystem::path previous_directory_;
  tDumpBuilder dump_;
};

TEST_F(RunSequenceFailure, EachFileOperationEndsTheRunWithTheReport) {
  using enum tFileOperation;
  using enum tErrorKind;
  const std::vector<std::string> none;
  const std::vector<std::string> header = {"_00000000"};
  const std::vector<std::string> two = {"0001", "_00000000"};
  const std::vector<std::string> all = {"0001", "0002", "_00000000"};
  const tFailureCase cases[] = {
      {"probe open", {OpenForReading, 1, FileNotFound}, ProbeLine, "File not found", none},
      {"probe size", {SizeOf, 1, OtherIo, 5}, ProbeLine, "I/O error 5", none},
      {"probe read", {Read, 1, OtherIo, 5}, ProbeLine, "I/O error 5", none},
      {"probe close", {Close, 1, OtherIo, 9}, ProbeLine + "OK!\n", "I/O error 9", none},
      {"load open", {OpenForReading, 2, AccessDenied}, ProbeLine + "OK!\n" + LoadLine,
       "File access denied", none},
      {"load read", {Read, 2, OtherIo, 5}, ProbeLine + "OK!\n" + LoadLine, "I/O error 5", none},
      {"load close", {Close, 2, OtherIo, 5}, ProbeLine + "OK!\n" + LoadLine, "I/O error 5", none},
      {"log create", {Create, 1, AccessDenied}, UpToSplit, "File access denied", none},
      {"header create", {Create, 2, TooManyOpenFiles}, UnitStart, "Too many open files", none},
      {"header write", {ReplaceContents, 1, DiskFull}, UnitStart, "Disk full", header},
      {"header close", {Close, 3, OtherIo, 5}, UnitStart, "I/O error 5", header},
      {"block create", {Create, 4, InvalidFilename}, UnitStart, "Invalid filename", two},
      {"block write", {ReplaceContents, 3, DiskFull}, UnitStart, "Disk full", all},
      {"log close", {Close, 6, OtherIo, 5}, UnitStart + std::string(51, '.'), "I/O error 5", all},
  };
  for (const tFailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("_x.raw");
    tFakeStreams streams(false, "\n");
    EXPECT_EQ(Run(streams, c.failure), 1);
    EXPECT_EQ(MaskCodeLocation(streams.output),
              c.transcript_before_report + ErrorReport(c.message));
    EXPECT_EQ(OutputFiles(), c.output_files);
    EXPECT_EQ(streams.consumed, 0u);  // no wait after a failure
  }
}

TEST_F(RunSequenceFailure, WithoutAFailureTheSameRunCompletes) {
  tFakeStreams streams(false, "\n");
  EXPECT_EQ(Run(streams), 0);
  EXPECT_EQ(streams.output, Finished);
  EXPECT_EQ(streams.consumed, 1u);
}

TEST_F(RunSequenceFailure, FailedWaitIsReportedAfterThePrompt) {
  tFakeStreams streams(false, "\n");
  streams.FailReads();
  EXPECT_EQ(Run(streams), 1);
  EXPECT_EQ(MaskCodeLocation(streams.output), Finished + ErrorReport("I/O error 5"));
}

TEST_F(RunSequenceFailure, ConsoleThatCannotBeWrittenStillGivesStatusOne) {
  tFakeStreams streams(false, "\n");
  streams.FailWrites();
  EXPECT_EQ(Run(streams), 1);
  EXPECT_EQ(streams.output, "");
}

// The image is what the load read, not what the probe saw: a file that
// shrank in between is split as the cut dump it now is.
TEST_F(RunSequenceFailure, ImageLengthIsTheCountTheLoadRead) {
  constexpr std::size_t read = 1500;  // the header and part of block 1
  tShrinkingFileSystem files(read);
  tFakeStreams streams(false, "\n");
  EXPECT_EQ(Run(streams, files), 0);
  EXPECT_EQ(streams.output, WholeRun("x.raw", read));
  const std::vector<std::uint8_t> image(dump_.bytes().begin(), dump_.bytes().begin() + read);
  EXPECT_EQ(ReadTree("_x.raw"), ExpectedBlockFiles(image));
}

// The load checks on its own opening what the probe checked: an input that
// grew to 2 GiB or took the BEBE form after the probe is refused on the
// load's line, and nothing is created.
TEST_F(RunSequenceFailure, LoadRefusesWhatTheProbeWouldHaveRefused) {
  struct tCase {
    const char* what;
    std::function<void()> change;
    std::string rest_of_load_line;
  } const cases[] = {
      {"grown to 2 GiB", [] { std::filesystem::resize_file("x.raw", 0x80000000LL); },
       ErrorReport("Input file too large: the tool reads dumps below 2 GiB")},
      {"now in the BEBE form",
       [] { WriteFile("x.raw", std::string("\xBA\xBE", 2) + std::string(0x40000 - 2, 'x')); },
       "Enrty file has BEBE format. Use tidewash tool first. Exiting...\n"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    dump_.WriteTo("x.raw");
    tChangingFileSystem files(c.change);
    tFakeStreams streams(false, "\n");
    EXPECT_EQ(Run(streams, files), 1);
    EXPECT_EQ(MaskCodeLocation(streams.output),
              ProbeLine + "OK!\n" + LoadLine + c.rest_of_load_line);
    EXPECT_EQ(ListDirectory("."), std::vector<std::string>{"x.raw"});
  }
}

// Memory that runs out anywhere, even while the command line is copied, is
// reported with a location inside the program.
TEST(RunSequenceOutOfMemory, CopyingTheCommandLineIsReported) {
  tFakeStreams streams(false, "\n");
  tForwardingFileSystem files;
  tFixedInvocation invocation({"x.raw"}, /*out_of_memory=*/true);
  tSystem system{files, streams, invocation};
  EXPECT_EQ(RunSequence(system), 1);
  EXPECT_EQ(MaskCodeLocation(streams.output),
            "Exception EOutOfMemory in module quarnix3 at ########.\nOut of memory.\n");
  EXPECT_EQ(streams.output.find(" at 00000000."), std::string::npos);
}

// Uses up the heap when asked for the command line, down to its last
// small block, keeping every block it got, then fails as the copy would.
class tHeapExhaustingInvocation final : public tInvocation {
 public:
  std::string ProgramName() override { return "quarnix3"; }
  std::uint32_t CodeLocation(const void* address) override {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
  }
  std::string SystemMessage(int) override { return ""; }
  std::vector<std::string> Arguments() override {
    // Each block holds the one got before it: keeping them allocates nothing.
    void* kept = nullptr;
    for (std::size_t size = std::size_t{1} << 20; size >= sizeof(void*); size /= 2) {
      while (void* const block = std::malloc(size)) {
        *static_cast<void**>(block) = kept;
        kept = block;
      }
    }
    kept_ = kept;
    throw std::bad_alloc();
  }

 private:
  void* kept_ = nullptr;
};

long AddressSpaceKib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
  return -1;
}

// With no memory left at all, the report is put together from the reserve
// the entry gives back. Run in a child process of its own, under an
// address-space limit a little above what it holds; its standard output is a
// pipe this test reads.
TEST(RunSequenceOutOfMemory, HeapUsedUpIsReportedFromTheReserve) {
  if (BuildIsSanitized)
    GTEST_SKIP() << "the sanitizer runtime reserves more address space than any limit allows";
  const long idle_kib = AddressSpaceKib();
  ASSERT_GT(idle_kib, 0);
  const rlim_t limit = static_cast<rlim_t>(idle_kib + 16 * 1024) * 1024;
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int input = open("/dev/null", O_RDONLY);
    if (input < 0 || dup2(input, STDIN_FILENO) < 0 || dup2(ends[1], STDOUT_FILENO) < 0) _exit(120);
    tForwardingFileSystem files;
    tNativeStandardStreams streams;
    tHeapExhaustingInvocation invocation;
    tSystem system{files, streams, invocation};
    const rlimit address_space{limit, limit};
    if (setrlimit(RLIMIT_AS, &address_space) != 0) _exit(121);
    _exit(RunSequence(system));
  }
  close(ends[1]);
  std::string report;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{ends[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char chunk[512];
    const ssize_t got = read(ends[0], chunk, sizeof chunk);
    if (got <= 0) break;
    report.append(chunk, static_cast<std::size_t>(got));
  }
  close(ends[0]);
  if (std::chrono::steady_clock::now() >= deadline) kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
  EXPECT_EQ(MaskCodeLocation(report),
            "Exception EOutOfMemory in module quarnix3 at ########.\nOut of memory.\n");
}

}  // namespace
