// The main transcripts of every program, the real binaries against the
// cases in tests/golden/<program>/ (the layout is in tests/golden/README.md),
// byte for byte, with quarnix3's code location masked. They show what a
// user sees; the models in expected_text.h and the other tests cover every
// length and name. QUARNIX3_REWRITE_GOLDEN=1 writes the expected files anew
// from the programs' output instead.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "expected_text.h"
#include "fixture_dumps.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string GoldenFolder = QUARNIX3_SOURCE_DIR "/tests/golden";

// The parts of a case, each a file NAME.<part>.
const std::set<std::string> CaseParts = {".args", ".stdin", ".fixture",
                                         ".stdout", ".stderr", ".status"};

bool Rewriting() {
  const char* value = std::getenv("QUARNIX3_REWRITE_GOLDEN");
  return value != nullptr && std::string(value) == "1";
}

// A golden file as the build under test writes it. The files hold the
// POSIX programs' text; the Windows ones end their lines with CR LF, except
// the break inside quarnix3's error report, call quarnix3 quarnix3.exe, and
// put "\" between a folder and a name (no case gives a path with "/").
std::string AsTheBuildWritesIt(const std::string& golden) {
  if (!TargetIsWindows()) return golden;
  std::string text;
  std::istringstream lines(golden);
  for (std::string line; std::getline(lines, line);) {
    const std::string module = " in module quarnix3 at ";
    if (const auto at = line.find(module); at != std::string::npos)
      line.replace(at, module.size(), " in module quarnix3.exe at ");
    for (char& c : line)
      if (c == '/') c = '\\';
    const bool report_head = line.ends_with(" at ########.");
    const bool ended = !lines.eof();
    text += line + (!ended ? "" : report_head ? "\n" : Eol());
  }
  return text;
}

// The case names in `folder`: the names its files share before their part.
std::vector<std::string> CaseNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const fs::path file = entry.path().filename();
    EXPECT_EQ(CaseParts.count(file.extension().string()), 1u)
        << folder << "/" << file.string() << " is no part of a case";
    names.insert(file.stem().string());
  }
  return {names.begin(), names.end()};
}

// The part's file, or `absent` when the case has none.
std::string PartOr(const std::string& stem, const std::string& part, const std::string& absent) {
  return fs::exists(stem + part) ? ReadFile(stem + part) : absent;
}

// The arguments of an .args file: one a line, an empty line an empty one.
std::vector<std::string> Arguments(const std::string& text) {
  std::vector<std::string> arguments;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) arguments.push_back(line);
  return arguments;
}

// Writes the expected part anew, or removes it where its absence says the
// same.
void Rewrite(const std::string& stem, const std::string& part, const std::string& content,
             const std::string& absent) {
  if (content == absent)
    fs::remove(stem + part);
  else
    WriteFile(stem + part, content);
}

class CliGolden : public testing::TestWithParam<tListedProgram> {};

TEST_P(CliGolden, TranscriptsMatchTheGoldenFiles) {
  const std::string& program = GetParam().name;
  if (Rewriting() && TargetIsWindows()) FAIL() << "the goldens hold the POSIX programs' text";
  const std::string folder = GoldenFolder + "/" + program;
  ASSERT_TRUE(fs::is_directory(folder)) << "no golden transcripts for " << program;
  const std::vector<std::string> cases = CaseNames(folder);
  ASSERT_FALSE(cases.empty());
  for (const std::string& name : cases) {
    SCOPED_TRACE(program + "/" + name);
    const std::string stem = folder + "/" + name;
    tScratch scratch;
    MakeFixture(scratch, PartOr(stem, ".fixture", ""));
    const std::vector<std::string> arguments = Arguments(PartOr(stem, ".args", ""));
    for (const std::string& argument : arguments)
      EXPECT_EQ(argument.find('/'), std::string::npos) << "a path with /: " << argument;
    const tToolRun run = RunTool(scratch, {.arguments = arguments,
                                           .command = ProgramCommand(program),
                                           .input = PartOr(stem, ".stdin", ""),
                                           .error_output = tErrorOutputMode::Captured,
                                           .timeout = 60s});
    ASSERT_FALSE(run.timed_out);
    const std::string output = MaskCodeLocation(run.output);
    const std::string error_output = MaskCodeLocation(run.error_output);
    const std::string status = std::to_string(run.exit_status) + "\n";
    if (Rewriting()) {
      Rewrite(stem, ".stdout", output, "");
      Rewrite(stem, ".stderr", error_output, "");
      Rewrite(stem, ".status", status, "0\n");
      continue;
    }
    EXPECT_EQ(status, PartOr(stem, ".status", "0\n"));
    EXPECT_EQ(output, AsTheBuildWritesIt(PartOr(stem, ".stdout", "")));
    EXPECT_EQ(error_output, AsTheBuildWritesIt(PartOr(stem, ".stderr", "")));
  }
  if (Rewriting()) GTEST_SKIP() << "written anew, not compared";
}

INSTANTIATE_TEST_SUITE_P(, CliGolden, testing::ValuesIn(ListedPrograms()),
                         [](const testing::TestParamInfo<tListedProgram>& info) {
                           return TestNameOf(info.param.name);
                         });

TEST(CliGoldenLayout, OneFolderForEachListedProgramAndNothingElse) {
  std::set<std::string> listed, folders;
  for (const tListedProgram& program : ListedPrograms()) listed.insert(program.name);
  for (const auto& entry : fs::directory_iterator(GoldenFolder))
    if (entry.is_directory()) folders.insert(entry.path().filename().string());
  EXPECT_EQ(folders, listed);
}

}  // namespace
