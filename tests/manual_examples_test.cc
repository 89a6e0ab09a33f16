// The EXAMPLES of each program's manual page, run: in an example (.EX to
// .EE), a line that begins with "$ " is a command and the lines after it,
// up to the next command, are what it prints. Each page's commands run one
// after the other in a scratch folder that holds the page's fixture, with
// this build's programs first on PATH, and what each prints, standard
// output and error as a terminal shows them together, must be what the page
// shows, byte for byte.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_dumps.h"
#include "optional_tools.h"
#include "tool_runner.h"

namespace {

using namespace std::chrono_literals;

// What the scratch folder holds for a page's examples (the lines of
// MakeFixture).
const std::map<std::string, std::string> PageFixtures = {
    {"quarnix3", "dump two-units dump.raw"},
    {"quarnix3-map", "dump recurring dump.raw"},
    {"quarnix3-diff",
     "dump recurring dump.raw\ntree recurring _dump.raw\n"
     "dump recurring old.raw\ndump changed new.raw"},
    {"quarnix3-rebuild", "dump recurring dump.raw"},
    {"quarnix3-merge",
     "dump recurring read1.raw\ndump recurring read2.raw\ndump recurring read3.raw\n"
     "patch read2.raw 4A410 00 00 00 00"},
};

// Programs an example may use that a machine may lack.
const std::vector<std::string> OptionalTools = {"rsvg-convert"};

struct tExample {
  std::string command;
  std::string shown;  // what the page shows it printing
};

// A line of an example as the page shows it: the escapes that the pages
// use resolved, any other one a failure.
std::string Shown(const std::string& line) {
  static const std::map<std::string, std::string> escapes = {
      {"\\-", "-"},     {"\\e", "\\"},     {"\\&", ""},       {"\\ ", " "},
      {"\\(aq", "'"},   {"\\(dq", "\""},   {"\\(ga", "`"},    {"\\(ti", "~"},
      {"\\(ha", "^"},
  };
  std::string text;
  for (std::size_t at = 0; at < line.size();) {
    if (line[at] != '\\') {
      text += line[at++];
      continue;
    }
    bool known = false;
    for (const auto& [escape, character] : escapes)
      if (line.compare(at, escape.size(), escape) == 0) {
        text += character;
        at += escape.size();
        known = true;
        break;
      }
    if (!known) {
      ADD_FAILURE() << "an escape the test does not know in: " << line;
      text += line[at++];
    }
  }
  return text;
}

// The commands of the page's EXAMPLES section, with what it shows each
// printing.
std::vector<tExample> Examples(const std::string& page) {
  const std::string heading = "\n.SH EXAMPLES\n";
  const std::size_t start = page.find(heading);
  if (start == std::string::npos) {
    ADD_FAILURE() << "no EXAMPLES section";
    return {};
  }
  const std::size_t end = page.find("\n.SH ", start + 1);
  std::istringstream lines(page.substr(start + heading.size(), end - start - heading.size()));
  std::vector<tExample> examples;
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == ".EX" || line == ".EE") {
      EXPECT_NE(inside, line == ".EX") << line << " where it does not belong";
      inside = line == ".EX";
    } else if (!inside) {
      continue;
    } else if (line.starts_with(".") || line.starts_with("'")) {
      ADD_FAILURE() << "a request inside an example: " << line;
    } else if (const std::string text = Shown(line); text.starts_with("$ ")) {
      examples.push_back({text.substr(2), ""});
    } else if (examples.empty()) {
      ADD_FAILURE() << "output before any command: " << line;
    } else {
      examples.back().shown += text + "\n";
    }
  }
  EXPECT_FALSE(inside) << "an example without .EE";
  return examples;
}

// The optional tools that `examples` use.
std::vector<std::string> ToolsUsed(const std::vector<tExample>& examples) {
  std::vector<std::string> used;
  for (const std::string& tool : OptionalTools)
    for (const tExample& example : examples)
      if (example.command.find(tool) != std::string::npos) {
        used.push_back(tool);
        break;
      }
  return used;
}

class ManualPageExamples : public testing::TestWithParam<tListedProgram> {};

TEST_P(ManualPageExamples, ShowWhatTheCommandsPrint) {
  const std::string& program = GetParam().name;
  const auto fixture = PageFixtures.find(program);
  ASSERT_NE(fixture, PageFixtures.end()) << "no fixture for the examples of " << program;
  const std::vector<tExample> examples =
      Examples(ReadFile(QUARNIX3_SOURCE_DIR "/doc/" + program + ".1"));
  ASSERT_FALSE(examples.empty()) << "the page of " << program << " shows no command";
  SKIP_OR_FAIL_WITHOUT(ToolsUsed(examples));
  tScratch scratch;
  MakeFixture(scratch, fixture->second);
  const char* path = std::getenv("PATH");
  for (const tExample& example : examples) {
    SCOPED_TRACE(example.command);
    const tToolRun run = RunTool(
        scratch, {.arguments = {"/bin/sh", "-c", example.command},
                  .command = {"/usr/bin/env",
                              "PATH=" + BuildProgramFolder() + ":" + (path ? path : "/usr/bin:/bin"),
                              "LC_ALL=C"},
                  .input = "",
                  .error_output = tErrorOutputMode::AsOutput,
                  .timeout = 60s});
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.output, example.shown);
  }
}

INSTANTIATE_TEST_SUITE_P(, ManualPageExamples, testing::ValuesIn(ListedPrograms()),
                         [](const testing::TestParamInfo<tListedProgram>& info) {
                           return TestNameOf(info.param.name);
                         });

}  // namespace
