// The console dialogue of the real binary: help screen, probe, load, the
// waits for ENTER and the error report, byte for byte.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "dump_builder.h"
#include "expected_text.h"
#include "terminal_screen.h"
#include "tool_runner.h"

namespace {

using namespace std::chrono_literals;

TEST(CliHelpScreen, ShownWithoutArgumentOrWithOnlyEmptyOnes) {
  const std::vector<std::vector<std::string>> argument_lists = {{}, {""}, {"", ""}};
  for (const auto& arguments : argument_lists) {
    SCOPED_TRACE(testing::Message() << arguments.size() << " empty arguments");
    tScratch scratch;
    const tToolRun run = RunTool(scratch, {.arguments = arguments, .input = "\nmore"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, HelpScreen());
    EXPECT_EQ(run.input_consumed, 1u);
    EXPECT_TRUE(ListDirectory(scratch.work()).empty());
  }
}

TEST(CliWait, EndsAtLineEndOrEndOfInputAndReadsNothingAhead) {
  struct tCase {
    std::string input;
    std::size_t consumed;
  } const cases[] = {
      {"\n", 1},          {"\r\n", 1},   {"ab\rcd", 3}, {"ab\ncd", 3},
      {"ab\x1A" "cd", 3}, {"", 0},       {"abc", 3},    {"\r", 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    tScratch scratch;
    const tToolRun run = RunTool(scratch, {.input = c.input});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, HelpScreen());
    EXPECT_EQ(run.input_consumed, c.consumed);
  }
}

TEST(CliWait, DoesNotEndBeforeTheLineEnd) {
  tScratch scratch;
  tToolProcess tool(scratch, {.input_from_pipe = true});
  tool.SendInput("some text");
  EXPECT_FALSE(tool.ExitsWithin(300ms));
  tool.SendInput("\n");
  EXPECT_TRUE(tool.ExitsWithin(10s));
  const tToolRun run = tool.Wait();
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, HelpScreen());
}

TEST(CliConsole, TerminalShowsTheTextBeforeTheWait) {
  if (const std::string why = PseudoTerminalUnavailable(); !why.empty()) GTEST_SKIP() << why;
  tScratch scratch;
  tToolProcess tool(scratch, {.input_from_pipe = true, .output = tOutputMode::Terminal});
  EXPECT_EQ(tool.ReadOutput(HelpScreen().size(), 10s), HelpScreen());
  EXPECT_FALSE(tool.ExitsWithin(100ms));
  tool.SendInput("\n");
  const tToolRun run = tool.Wait();
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, HelpScreen());
}

// To a pipe, text is held in the buffer, but never across a wait: the
// whole prompt is out while the tool waits, and nothing is written twice.
TEST(CliConsole, PipeShowsThePromptBeforeTheWait) {
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x0001);
  struct tCase {
    const char* what;
    std::vector<std::string> arguments;
    std::string transcript;
  } const cases[] = {
      {"help screen", {}, HelpScreen()},
      {"closing prompt", {"x.raw"}, WholeRun("x.raw", 0x40000)},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tScratch scratch;
    dump.WriteTo(scratch.WorkPath("x.raw"));
    tToolProcess tool(scratch, {.arguments = c.arguments,
                                .input_from_pipe = true,
                                .output = tOutputMode::Pipe});
    EXPECT_EQ(tool.ReadOutput(c.transcript.size(), 10s), c.transcript);
    EXPECT_FALSE(tool.ExitsWithin(100ms));
    tool.SendInput("\n");
    const tToolRun run = tool.Wait();
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, c.transcript);
  }
}

TEST(CliProbe, RefusesTheBebeFormWithoutWaitOrFiles) {
  tScratch scratch;
  WriteFile(scratch.WorkPath("x.raw"), std::string("\xBA\xBE\x01\x02", 4));
  const tToolRun run = RunTool(scratch, {.arguments = {"x.raw"}, .input = "\n"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output,
            "Loading x.raw header...Enrty file has BEBE format. Use tidewash tool first. "
            "Exiting..." + Eol());
  EXPECT_EQ(run.input_consumed, 0u);
  EXPECT_EQ(ListDirectory(scratch.work()), std::vector<std::string>{"x.raw"});
}

TEST(CliProbe, NearMissesOfTheBebeSignaturePass) {
  const std::string inputs[] = {
      std::string("\xBE\xBA", 2),
      std::string("\xBA\x00\xBE", 3),
      std::string("\xBA\xBF", 2),
      std::string("\xBA", 1),
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(testing::PrintToString(input));
    tScratch scratch;
    WriteFile(scratch.WorkPath("x.raw"), input);
    const tToolRun run = RunTool(scratch, {.arguments = {"x.raw"}, .input = "\n"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, WholeRun("x.raw", static_cast<std::uint32_t>(input.size())));
  }
}

TEST(CliLoad, ReportsTheLengthReadAndIgnoresFurtherArguments) {
  tScratch scratch;
  tDumpBuilder dump;
  for (int unit = 0; unit < 32; ++unit) dump.AddUnit();
  dump.WriteTo(scratch.WorkPath("dump.raw"));
  const tToolRun run =
      RunTool(scratch, {.arguments = {"", "dump.raw", "other.raw", "-x"}, .input = "\n"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, WholeRun("dump.raw", 0x800000));
  EXPECT_EQ(run.input_consumed, 1u);
}

TEST(CliErrorReport, MissingInputOrDirectory) {
  struct tCase {
    const char* name;
    const char* message;
    bool windows_only = false;
  } const cases[] = {
      {"missing.raw", "File not found"},
      {"nodir/x.raw", "Invalid filename"},
      // Any other refusal shows the system's own number: here Windows'
      // ERROR_INVALID_NAME for a character no Windows name may hold.
      {"bad|name.raw", "I/O error 123", true},
  };
  for (const tCase& c : cases) {
    if (c.windows_only && !TargetIsWindows()) continue;
    SCOPED_TRACE(c.name);
    tScratch scratch;
    const tToolRun run = RunTool(scratch, {.arguments = {c.name}, .input = "\n"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(MaskCodeLocation(run.output),
              "Loading " + std::string(c.name) + " header..." + ErrorReport(c.message));
    EXPECT_EQ(run.input_consumed, 0u);
    EXPECT_TRUE(ListDirectory(scratch.work()).empty());
  }
}

// Standard output that cannot be written ends the run at the first write
// that fails, with status 1. The split would fail later, at unit 1's
// header, whose name a folder takes: it fails at its first write instead,
// before any block file, and the help screen, which would end with 0, ends
// with 1.
TEST(CliErrorReport, OutputThatCannotBeWrittenEndsTheRunWithStatusOne) {
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x0001).AddUnit().SetEntry(1, 0x0002);
  struct tCase {
    const char* what;
    std::vector<std::string> arguments;
    bool closed_pipe;  // else the output refuses writes: /dev/full
  } const cases[] = {
      {"help screen, full device", {}, false},
      {"failed run, full device", {"x.raw"}, false},
      {"help screen, pipe nobody reads", {}, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tScratch scratch;
    dump.WriteTo(scratch.WorkPath("x.raw"));
    ASSERT_TRUE(std::filesystem::create_directories(scratch.WorkPath("_x.raw/_00040000")));
    const tRunOptions options =
        c.closed_pipe ? tRunOptions{.arguments = c.arguments,
                                    .input = "\n",
                                    .output = tOutputMode::ClosedPipe}
                      : tRunOptions{.arguments = c.arguments,
                                    .input = "\n",
                                    .output = tOutputMode::Path,
                                    .output_path = "/dev/full"};
    EXPECT_EQ(RunTool(scratch, options).exit_status, 1);
    EXPECT_EQ(ListDirectory(scratch.WorkPath("_x.raw")), std::vector<std::string>{"_00040000"});
  }
}

TEST(CliPermissions, ReadOnlyInputIsSplitAndUnreadableInputRefused) {
  if (TargetIsWindows()) GTEST_SKIP() << "file modes and users are POSIX's";
  tScratch scratch;
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x0042);
  dump.WriteTo(scratch.WorkPath("ro.raw"));
  dump.WriteTo(scratch.WorkPath("locked.raw"));
  ASSERT_EQ(chmod(scratch.WorkPath("ro.raw").c_str(), 0444), 0);
  ASSERT_EQ(chmod(scratch.WorkPath("locked.raw").c_str(), 0000), 0);

  const tToolRun read_only =
      RunTool(scratch, {.arguments = {"ro.raw"}, .input = "\n", .unprivileged = true});
  EXPECT_EQ(read_only.exit_status, 0);
  EXPECT_EQ(read_only.output, WholeRun("ro.raw", 0x40000));
  EXPECT_EQ(ReadBytes(scratch.WorkPath("_ro.raw/0042")), dump.Block(0, 1));

  const tToolRun locked =
      RunTool(scratch, {.arguments = {"locked.raw"}, .input = "\n", .unprivileged = true});
  EXPECT_EQ(locked.exit_status, 1);
  EXPECT_EQ(MaskCodeLocation(locked.output),
            "Loading locked.raw header..." + ErrorReport("File access denied"));
}

TEST(CliLoad, InputOf2GiBOrMoreIsRefusedQuicklyInLittleMemory) {
  tScratch scratch;
  const std::string path = scratch.WorkPath("huge.raw");
  WriteFile(path, std::string("\x01\x02", 2));
  ASSERT_EQ(truncate(path.c_str(), 0x80000000LL), 0);  // sparse: takes no disk
  const tToolRun run = RunTool(scratch, {.arguments = {"huge.raw"}, .input = "\n"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(MaskCodeLocation(run.output),
            "Loading huge.raw header..." +
                ErrorReport("Input file too large: the tool reads dumps below 2 GiB"));
  EXPECT_LT(run.seconds, 5.0);
  EXPECT_LT(run.peak_memory_kib, 64 * 1024);
  EXPECT_EQ(ListDirectory(scratch.work()), std::vector<std::string>{"huge.raw"});
}

// Only a regular file is input. Anything else is refused at the probe,
// without blocking and before anything is read: no log, no output
// directory, no wait.
TEST(CliProbe, RefusesWhatIsNotARegularFile) {
  enum class tOn { Both, Posix, Windows };
  const auto link_to = [](const char* target) {
    return [=](const std::string& path) { std::filesystem::create_symlink(target, path); };
  };
  struct tCase {
    const char* what;
    std::string name;
    std::function<void(const std::string& path)> make;  // null: the name is the system's
    std::string message;
    tOn on;
  } const cases[] = {
      {"FIFO", "in.raw", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); },
       "Not a regular file", tOn::Posix},
      {"socket", "in.raw", MakeSocket, "Not a regular file", tOn::Posix},
      {"/dev/zero", "in.raw", link_to("/dev/zero"), "Not a regular file", tOn::Posix},
      {"/dev/null", "in.raw", link_to("/dev/null"), "Not a regular file", tOn::Posix},
      {"pipe on standard input", "in.raw", link_to("/dev/stdin"), "Not a regular file", tOn::Posix},
      {"the null device", "NUL", nullptr, "Not a regular file", tOn::Windows},
      {"directory", "in.raw", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0777), 0); },
       "File access denied", tOn::Both},
  };
  for (const tCase& c : cases) {
    if (c.on == (TargetIsWindows() ? tOn::Posix : tOn::Windows)) continue;
    SCOPED_TRACE(c.what);
    tScratch scratch;
    if (c.make) c.make(scratch.WorkPath(c.name));
    tToolProcess tool(scratch, {.arguments = {c.name}, .input_from_pipe = true});
    tool.SendInput("piped bytes\n");
    tool.CloseInput();
    if (!tool.ExitsWithin(10s)) {
      ADD_FAILURE() << "the tool blocks";
      continue;
    }
    const tToolRun run = tool.Wait();
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(MaskCodeLocation(run.output),
              "Loading " + c.name + " header..." + ErrorReport(c.message));
    EXPECT_EQ(ListDirectory(scratch.work()),
              c.make ? std::vector<std::string>{c.name} : std::vector<std::string>{});
  }
}

// A standard descriptor the tool is started without is taken by a stand-in,
// never by a file of the run: the log stays empty, a closed input is at its
// end, and a closed output ends the run with status 1 at its first flush.
TEST(CliStandardHandles, ClosedOnesTakeNoFileOfTheRun) {
  if (TargetIsWindows()) GTEST_SKIP() << "descriptor numbers are POSIX's";
  struct tCase {
    int closed;
    int status;
    bool transcript;  // else there is none to see
  } const cases[] = {{0, 0, true}, {1, 1, false}, {2, 0, true}};
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x0001);
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "descriptor " << c.closed << " closed");
    tScratch scratch;
    dump.WriteTo(scratch.WorkPath("x.raw"));
    const tToolRun run =
        RunTool(scratch, {.arguments = {"x.raw"}, .input = "\n", .closed_descriptors = {c.closed}});
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(run.output, c.transcript ? WholeRun("x.raw", 0x40000) : "");
    EXPECT_EQ(ReadFile(scratch.WorkPath("x.raw.log")), "");
  }
}

TEST(CliStandardHandles, ClosedErrorOutputHasAStandInThroughoutTheRun) {
  if (TargetIsWindows()) GTEST_SKIP() << "descriptor numbers are POSIX's";
  tScratch scratch;
  tDumpBuilder dump;
  dump.AddUnit();
  dump.WriteTo(scratch.WorkPath("x.raw"));
  tToolProcess tool(scratch, {.arguments = {"x.raw"},
                              .input_from_pipe = true,
                              .output = tOutputMode::Pipe,
                              .closed_descriptors = {2}});
  const std::string transcript = WholeRun("x.raw", 0x40000);
  ASSERT_EQ(tool.ReadOutput(transcript.size(), 10s), transcript);
  EXPECT_EQ(tool.DescriptorTarget(2), "/dev/null");
  tool.SendInput("\n");
  EXPECT_EQ(tool.Wait().exit_status, 0);
}

// Memory that runs out while the command line is copied gives the report,
// not an abort, and a location inside the program.
TEST(CliErrorReport, OutOfMemoryCopyingTheArguments) {
  if (BuildIsSanitized)
    GTEST_SKIP() << "the sanitizer runtime reserves more address space than any limit allows";
  if (TargetIsWindows()) GTEST_SKIP() << "address-space limits are POSIX's";
  tScratch scratch;
  long idle_kib = 0;
  {
    // Waiting for ENTER after the help screen, whose first buffer shows it
    // is past every allocation.
    tToolProcess idle(scratch, {.input_from_pipe = true, .output = tOutputMode::Pipe});
    ASSERT_GE(idle.ReadOutput(128, 10s).size(), 128u);
    idle_kib = idle.AddressSpaceKib();
  }
  // 1.6 MB of arguments: room for them on the stack and 512 KiB more, but
  // not for a copy.
  const std::vector<std::string> arguments(16, std::string(100000, 'x'));
  const rlim_t limit = static_cast<rlim_t>(idle_kib + 1600 + 512) * 1024;
  const tToolRun run =
      RunTool(scratch, {.arguments = arguments, .input = "\n", .address_space_limit = limit});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(MaskCodeLocation(run.output), ErrorReport("Out of memory", "EOutOfMemory"));
  const auto location = ReportedCodeLocation(run.output);
  ASSERT_TRUE(location.has_value());
  EXPECT_GT(*location, 0u);
  EXPECT_LT(*location, std::filesystem::file_size(ProgramCommand("quarnix3").back()));
  EXPECT_TRUE(ListDirectory(scratch.work()).empty());
}

// The code location tells the failing calls apart, and the same failure
// shows the same number on every run: an offset in the program, not the
// address it was loaded at.
TEST(CliErrorReport, CodeLocationTellsTheFailedCallAndRepeats) {
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x0001);
  struct tCase {
    const char* what;
    const char* input;
    std::function<void(const tScratch&)> prepare;
  } const cases[] = {
      {"input missing", "missing.raw", [](const tScratch&) {}},
      {"input missing, again", "missing.raw", [](const tScratch&) {}},
      {"log name taken by a directory", "x.raw",
       [](const tScratch& s) { mkdir(s.WorkPath("x.raw.log").c_str(), 0777); }},
      {"block name taken by a directory", "x.raw",
       [](const tScratch& s) {
         mkdir(s.WorkPath("_x.raw").c_str(), 0777);
         mkdir(s.WorkPath("_x.raw/_00000000").c_str(), 0777);
       }},
  };
  std::vector<std::uint32_t> locations;
  const auto program_size = std::filesystem::file_size(ProgramCommand("quarnix3").back());
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tScratch scratch;
    dump.WriteTo(scratch.WorkPath("x.raw"));
    c.prepare(scratch);
    const tToolRun run = RunTool(scratch, {.arguments = {c.input}, .input = "\n"});
    EXPECT_EQ(run.exit_status, 1);
    const auto location = ReportedCodeLocation(run.output);
    ASSERT_TRUE(location.has_value()) << run.output;
    EXPECT_GT(*location, 0u);
    EXPECT_LT(*location, program_size);
    locations.push_back(*location);
  }
  EXPECT_EQ(locations[0], locations[1]);
  EXPECT_NE(locations[1], locations[2]);
  EXPECT_NE(locations[1], locations[3]);
  EXPECT_NE(locations[2], locations[3]);
}

// ENTER on a console hands over CR LF when the console reads whole lines,
// and CR alone in any other mode: either way one ENTER ends the wait.
TEST(CliWait, OneEnterOnAConsoleEndsTheWaitInAnyInputMode) {
  if (!TargetIsWindows()) GTEST_SKIP() << "console input modes are Windows'";
  const std::string helper = HelperBeside(ProgramCommand("quarnix3"), "console_host.exe");
  ASSERT_TRUE(std::filesystem::exists(helper)) << helper;
  for (const char* mode : {"line", "raw"}) {
    SCOPED_TRACE(mode);
    tScratch scratch;
    // The host's standard output is a terminal, so that it has a console;
    // its input is that console, whatever the host is given.
    tToolProcess host(scratch, {.command = ThroughHelper(ProgramCommand("quarnix3"), scratch,
                                                         "console_host.exe", {mode}),
                                .input = "\n",
                                .output = tOutputMode::Terminal});
    EXPECT_TRUE(host.ExitsWithin(30s));
    const tToolRun run = host.Wait();
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(ScreenLines(run.output), ScreenLines(HelpScreen()));
  }
}

}  // namespace
