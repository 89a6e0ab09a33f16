// The main transcripts of the real binary against the files in
// tests/golden/, byte for byte, with the report's code location masked.
// They show what a user sees; the models in expected_text.h cover every
// length and name.

#include <gtest/gtest.h>

#include <sstream>

#include "dump_builder.h"
#include "expected_text.h"
#include "tool_runner.h"

namespace {

// A golden file as the build under test writes it. The files hold the
// POSIX program's text; the Windows one ends its lines with CR LF, except
// the break inside the error report, and is called quarnix3.exe.
std::string AsTheBuildWritesIt(const std::string& golden) {
  if (!TargetIsWindows()) return golden;
  std::string text;
  std::istringstream lines(golden);
  for (std::string line; std::getline(lines, line);) {
    const std::string module = " in module quarnix3 at ";
    if (const auto at = line.find(module); at != std::string::npos)
      line.replace(at, module.size(), " in module quarnix3.exe at ");
    const bool report_head = line.ends_with(" at ########.");
    text += line + (report_head ? "\n" : Eol());
  }
  return text;
}

TEST(CliGolden, TranscriptsMatchTheGoldenFiles) {
  struct tCase {
    const char* golden;  // in tests/golden/
    std::vector<std::string> arguments;
    std::string input;
    int status;
  } const cases[] = {
      {"help_screen.txt", {}, "\n", 0},
      {"two_units.txt", {"example.raw"}, "\n", 0},
      {"bebe_refused.txt", {"bebe.raw"}, "\n", 1},
      {"missing_input.txt", {"missing.raw"}, "\n", 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.golden);
    tScratch scratch;
    tDumpBuilder two_units;
    two_units.AddUnit().SetEntry(1, 0x0001).AddUnit().SetEntry(1, 0x0002);
    two_units.WriteTo(scratch.WorkPath("example.raw"));
    WriteFile(scratch.WorkPath("bebe.raw"), std::string("\xBA\xBE\x01\x02", 4));
    const tToolRun run = RunTool(scratch, {.arguments = c.arguments, .input = c.input});
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(MaskCodeLocation(run.output),
              AsTheBuildWritesIt(ReadFile(std::string(QUARNIX3_GOLDEN_DIR) + "/" + c.golden)));
  }
}

}  // namespace
