// How every program ends: standard output closed and its failure told, and
// a status that never says an output is as it was once it has changed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "dump_builder.h"
#include "expected_text.h"
#include "tool_runner.h"

namespace {

// Two units, a number recurring across them, as d.raw and as its copy
// e.raw, a second read for the merge.
void WriteDump(const tScratch& scratch) {
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x0007).AddUnit().SetEntry(1, 0x0007);
  dump.WriteTo(scratch.WorkPath("d.raw"));
  dump.WriteTo(scratch.WorkPath("e.raw"));
}

// A failure that only the close of standard output shows (a file system
// that writes at close) is told as any failed write, with each program's
// failure status; an output renamed into place (the rebuild's, the
// merge's, the map's manifest) is in place by then, and the status says
// so.
TEST(CliFinish, AFailureOnlyTheCloseShowsIsTold) {
  if (TargetIsWindows()) GTEST_SKIP() << "the failure is preloaded into a POSIX program";
  if (BuildIsSanitized) GTEST_SKIP() << "the sanitizer runtime must be loaded first";
  const std::string told = ": standard output: I/O error 5 (Input/output error)\n";
  struct tCase {
    std::vector<std::string> command;
    std::vector<std::string> arguments;
    int status;
    std::string error_output;
  } const cases[] = {
      {ProgramCommand("quarnix3-map"), {"d.raw"}, 1, "quarnix3-map" + told},
      {ProgramCommand("quarnix3-map"), {"--manifest", "m.sha256", "d.raw"}, 3,
       "quarnix3-map" + told + "quarnix3-map: m.sha256: was written before the failure\n"},
      {ProgramCommand("quarnix3-diff"), {"d.raw", "d.raw"}, 2, "quarnix3-diff" + told},
      {ProgramCommand("quarnix3-rebuild"), {"-o", "out.raw", "d.raw"}, 3,
       "quarnix3-rebuild" + told + "quarnix3-rebuild: out.raw: was written before the failure\n"},
      {ProgramCommand("quarnix3-merge"), {"-o", "out.raw", "d.raw", "e.raw"}, 3,
       "quarnix3-merge" + told + "quarnix3-merge: out.raw: was written before the failure\n"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.command.back());
    tScratch scratch;
    WriteDump(scratch);
    std::filesystem::create_directory(scratch.WorkPath("_d.raw"));
    const tToolRun run =
        RunTool(scratch, {.arguments = c.arguments,
                          .command = WithFailingCalls(c.command, {"QUARNIX3_FAIL_OUTPUT_CLOSE=5"}),
                          .input = "never read\n",
                          .error_output = tErrorOutputMode::Captured});
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(run.error_output, c.error_output);
  }
  // quarnix3's report goes to standard output, which is gone: the status
  // alone tells.
  tScratch scratch;
  WriteDump(scratch);
  const tToolRun split = RunTool(
      scratch, {.arguments = {"d.raw"},
                .command = WithFailingCalls(ProgramCommand("quarnix3"), {"QUARNIX3_FAIL_OUTPUT_CLOSE=5"}),
                .input = "\n"});
  EXPECT_EQ(split.exit_status, 1);
  EXPECT_TRUE(split.output.ends_with("Task finished! Press ENTER to quit.\n")) << split.output;
}

// What an output written by `program` with `arguments` holds, where the
// run puts `output` in place: the rebuild's and the merge's the dump, the
// map's what the map writes to standard output given "-" in its place.
std::string ExpectedOutput(const tScratch& scratch, const std::string& program,
                           std::vector<std::string> arguments, const std::string& output) {
  if (program != "quarnix3-map") return ReadFile(scratch.WorkPath("d.raw"));
  for (std::string& word : arguments) word = word == output ? "-" : word;
  for (const char* option : {"--svg", "--manifest"}) {
    const auto at = std::find(arguments.begin(), arguments.end(), option);
    if (at != arguments.end() && at[1] != "-") arguments.erase(at, at + 2);
  }
  return RunCompanion(scratch, program, arguments).output;
}

// Once an output is in place (the rebuild's or the merge's OUT, the map's
// picture or manifest), a report that cannot be written ends the run with
// status 3 and a line for each output that says it was written: never the
// status that says the outputs are as they were (1 for the rebuild and
// the map, 2 for the merge).
TEST(CliFinish, TheStatusTellsTheOutputWasWrittenWhenOnlyTheReportFailed) {
  if (TargetIsWindows()) GTEST_SKIP() << "no /dev/full, no closed descriptor to start with";
  struct tCase {
    const char* what;
    tOutputMode output;
    std::string output_path;
    std::vector<int> closed;
    std::string message;
  } const cases[] = {
      {"a full device", tOutputMode::Path, "/dev/full", {}, "I/O error 28 (No space left on device)"},
      {"no standard output", tOutputMode::Captured, "", {1}, "I/O error 9 (Bad file descriptor)"},
  };
  const struct {
    std::string program;
    std::vector<std::string> arguments;
    std::vector<std::string> written;
  } programs[] = {
      {"quarnix3-rebuild", {"--force", "-o", "out.raw", "d.raw"}, {"out.raw"}},
      {"quarnix3-merge", {"--force", "-o", "out.raw", "d.raw", "e.raw"}, {"out.raw"}},
      {"quarnix3-map", {"--svg", "m.svg", "d.raw"}, {"m.svg"}},
      {"quarnix3-map", {"--svg", "m.svg", "--manifest", "m.sha256", "d.raw"}, {"m.svg", "m.sha256"}},
  };
  for (const auto& program : programs) {
    for (const tCase& c : cases) {
      SCOPED_TRACE(testing::PrintToString(program.arguments) + ", " + c.what);
      tScratch scratch;
      WriteDump(scratch);
      std::filesystem::create_directory(scratch.WorkPath("_d.raw"));
      for (const std::string& output : program.written) WriteFile(scratch.WorkPath(output), "old");
      const tToolRun run = RunTool(scratch, {.arguments = program.arguments,
                                             .command = ProgramCommand(program.program),
                                             .input = "never read\n",
                                             .output = c.output,
                                             .output_path = c.output_path,
                                             .error_output = tErrorOutputMode::Captured,
                                             .closed_descriptors = c.closed});
      const std::string& name = program.program;
      std::string told = name + ": standard output: " + c.message + "\n";
      for (const std::string& output : program.written)
        told += name + ": " + output + ": was written before the failure\n";
      EXPECT_EQ(run.exit_status, 3);
      EXPECT_EQ(run.error_output, told);
      for (const std::string& output : program.written)
        EXPECT_EQ(ReadFile(scratch.WorkPath(output)),
                  ExpectedOutput(scratch, name, program.arguments, output));
    }
  }
}

// A reader gone from standard output is told nothing, an output in place
// or not: on POSIX its signal ends the program (status 141 from a shell);
// where SIGPIPE is blocked, and on Windows, which has no such signal, the
// status alone, 3, says that the output was written.
TEST(CliFinish, AReaderGoneIsToldNothingOnceTheOutputIsInPlace) {
  const struct {
    const char* program;
    std::vector<std::string> arguments;
    const char* output;
  } programs[] = {
      {"quarnix3-rebuild", {"-o", "out.raw", "d.raw"}, "out.raw"},
      {"quarnix3-map", {"--svg", "m.svg", "d.raw"}, "m.svg"},
  };
  for (const auto& program : programs) {
    for (const bool blocked : {false, true}) {
      if (blocked && TargetIsWindows()) continue;
      SCOPED_TRACE(std::string(program.program) + (blocked ? ", SIGPIPE blocked" : ""));
      tScratch scratch;
      WriteDump(scratch);
      std::filesystem::create_directory(scratch.WorkPath("_d.raw"));
      const tToolRun run = RunTool(scratch, {.arguments = program.arguments,
                                             .command = ProgramCommand(program.program),
                                             .input = "never read\n",
                                             .output = tOutputMode::ClosedPipe,
                                             .error_output = tErrorOutputMode::Captured,
                                             .sigpipe_blocked = blocked});
      EXPECT_EQ(run.exit_status, blocked || TargetIsWindows() ? 3 : 128 + SIGPIPE);
      EXPECT_EQ(run.error_output, "");
      EXPECT_EQ(ListDirectory(scratch.work()),
                (std::vector<std::string>{"_d.raw", "d.raw", "e.raw", program.output}));
    }
  }
}

}  // namespace
