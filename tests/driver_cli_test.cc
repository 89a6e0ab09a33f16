// The console dialogue of the real binary: help screen, probe, load, the
// waits for ENTER and the error report, byte for byte.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dump_builder.h"
#include <filesystem>

#include "expected_text.h"
#include "scoped_tool_command.h"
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
  tScratch scratch;
  tToolProcess tool(scratch, {.output_to_terminal = true, .input_from_pipe = true});
  EXPECT_EQ(tool.ReadTerminal(HelpScreen().size(), 10s), HelpScreen());
  EXPECT_FALSE(tool.ExitsWithin(100ms));
  tool.SendInput("\n");
  const tToolRun run = tool.Wait();
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, HelpScreen());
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

TEST(CliErrorReport, OutputThatCannotBeWrittenGivesStatusOne) {
  struct tCase {
    const char* what;
    std::vector<std::string> arguments;
    bool closed_pipe;  // else the output refuses writes: /dev/full
  } const cases[] = {
      {"help screen, full device", {}, false},
      {"failed run, full device", {"missing.raw"}, false},
      {"help screen, pipe nobody reads", {}, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tScratch scratch;
    tRunOptions options{.arguments = c.arguments, .input = "\n"};
    if (c.closed_pipe)
      options.output_to_closed_pipe = true;
    else
      options.output_path = "/dev/full";
    EXPECT_EQ(RunTool(scratch, options).exit_status, 1);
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

// ENTER on a console hands over CR LF when the console reads whole lines,
// and CR alone in any other mode: either way one ENTER ends the wait.
TEST(CliWait, OneEnterOnAConsoleEndsTheWaitInAnyInputMode) {
  if (!TargetIsWindows()) GTEST_SKIP() << "console input modes are Windows'";
  std::vector<std::string> command = ToolCommand();
  const std::filesystem::path tool = command.back();
  command.back() = (tool.parent_path() / "console_host.exe").string();
  ASSERT_TRUE(std::filesystem::exists(command.back())) << command.back();
  for (const char* mode : {"line", "raw"}) {
    SCOPED_TRACE(mode);
    tScratch scratch;
    // Started from the working directory, by a name without a drive.
    std::filesystem::copy_file(tool, scratch.root() + "/" + tool.filename().string());
    std::vector<std::string> host_command = command;
    host_command.insert(host_command.end(), {mode, "..\\" + tool.filename().string()});
    const tScopedToolCommand as_host(host_command);
    // The host's standard output is a terminal, so that it has a console.
    tToolProcess host(scratch, {.output_to_terminal = true});
    EXPECT_TRUE(host.ExitsWithin(30s));
    const tToolRun run = host.Wait();
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(ScreenLines(run.output), ScreenLines(HelpScreen()));
  }
}

}  // namespace
