// quarnix3-map, the real binary: the text and JSON reports byte for byte,
// the picture as an XML parser and a renderer see it, the superseded blocks
// beside the split's output, and its failures and usage.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "dump_builder.h"
#include "expected_text.h"
#include "map_model.h"
#include "png_pixels.h"
#include "terminal_screen.h"
#include "tool_runner.h"

namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// Three units: numbers that recur inside the first unit and across units,
// free blocks, and a last unit cut inside block 2, whose block 3 names a
// number again but lies past the end.
tDumpBuilder SampleDump() {
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(0, 0x00000001).SetEntry(1, 0x0010).SetEntry(2, 0x0011)
      .SetEntry(3, 0x0010).SetEntry(4, 0x12340040);
  dump.AddUnit().SetEntry(1, 0x0011).SetEntry(2, 0x0020).SetEntry(3, 0x0010).SetEntry(5, 0x0040);
  dump.AddUnit().SetEntry(0, 0x5A5A0002).SetEntry(1, 0x0020).SetEntry(2, 0x0050)
      .SetEntry(3, 0x0010);
  return dump;
}
constexpr std::size_t SampleLength = 0x80000 + 2 * 1024 + 100;

std::vector<std::uint8_t> Prefix(const tDumpBuilder& dump, std::size_t length) {
  return {dump.bytes().begin(), dump.bytes().begin() + static_cast<std::ptrdiff_t>(length)};
}

tToolRun RunMap(const tScratch& scratch, std::vector<std::string> arguments,
                bool unprivileged = false) {
  return RunTool(scratch, {.arguments = std::move(arguments),
                           .command = MapCommand(),
                           .input = "never read\n",
                           .error_output = tErrorOutputMode::Captured,
                           .unprivileged = unprivileged});
}

// `text` with the build's line ends in place of "\n".
std::string WithEol(const std::string& text) {
  std::string converted;
  for (const char c : text) converted += c == '\n' ? Eol() : std::string(1, c);
  return converted;
}

TEST(CliMapReport, TextTellsUnitsTotalsAndRecurringNumbers) {
  struct tCase {
    const char* what;
    std::size_t length;
    std::string expected;
  } const cases[] = {
      {"three units, the last cut", SampleLength,
       "Dump: m.raw\n"
       "Length: 00080864 bytes, 3 units\n"
       "\n"
       "Unit      Entry 0   Used  Free  Superseded  Absent\n"
       "00000000  00000001     4   251           4       0\n"
       "00040000  FFFFFFFF     4   251           1       0\n"
       "00080000  5A5A0002     2     0           0     253\n"
       "\n"
       "Files the split writes:  8\n"
       "Distinct block numbers:  5\n"
       "Superseded occurrences:  5\n"
       "\n"
       "Numbers that recur: 4 (* marks the occurrence the split keeps)\n"
       "Number  Count  Offsets\n"
       "0010        3   00000400  00000C00 *00040C00\n"
       "0011        2   00000800 *00040400\n"
       "0020        2   00040800 *00080400\n"
       "0040        2   00001000 *00041400\n"},
      {"empty", 0,
       "Dump: m.raw\n"
       "Length: 00000000 bytes, 1 unit\n"
       "\n"
       "Unit      Entry 0   Used  Free  Superseded  Absent\n"
       "00000000  --------     0     0           0     256\n"
       "\n"
       "Files the split writes:  0\n"
       "Distinct block numbers:  0\n"
       "Superseded occurrences:  0\n"
       "\n"
       "Numbers that recur: none\n"},
      {"a header cut before entry 0 ends", 3,
       "Dump: m.raw\n"
       "Length: 00000003 bytes, 1 unit\n"
       "\n"
       "Unit      Entry 0   Used  Free  Superseded  Absent\n"
       "00000000  --------     0     0           0     255\n"
       "\n"
       "Files the split writes:  1\n"
       "Distinct block numbers:  0\n"
       "Superseded occurrences:  0\n"
       "\n"
       "Numbers that recur: none\n"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tScratch scratch;
    SampleDump().WriteTo(scratch.WorkPath("m.raw"), c.length);
    const tToolRun run = RunMap(scratch, {"m.raw"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, WithEol(c.expected));
    EXPECT_EQ(run.error_output, "");
    EXPECT_EQ(run.input_consumed, 0u);
    EXPECT_EQ(ListDirectory(scratch.work()), std::vector<std::string>{"m.raw"});
  }
}

// The expected document, block by block, from the sample's layout.
json ExpectedSampleJson() {
  struct tBlock {
    std::uint32_t unit, index;
    const char* state;
    int number;
  } const named[] = {
      {0, 1, "superseded", 0x10}, {0, 2, "superseded", 0x11}, {0, 3, "superseded", 0x10},
      {0, 4, "superseded", 0x40}, {1, 1, "kept", 0x11},       {1, 2, "superseded", 0x20},
      {1, 3, "kept", 0x10},       {1, 5, "kept", 0x40},       {2, 1, "kept", 0x20},
      {2, 2, "kept", 0x50},
  };
  const json entry0[] = {1, 0xFFFFFFFF, 0x5A5A0002};
  const int counts[3][4] = {{4, 251, 4, 0}, {4, 251, 1, 0}, {2, 0, 0, 253}};
  json units = json::array();
  for (std::uint32_t unit = 0; unit < 3; ++unit) {
    json blocks = json::array();
    for (std::uint32_t index = 0; index < 256; ++index) {
      json block = {{"offset", unit * 0x40000 + index * 1024}};
      if (index == 0) {
        block["state"] = "header";
      } else if (unit == 2) {
        block["state"] = "absent";
      } else {
        block["state"] = "free";
        block["number"] = 0xFFFF;
      }
      for (const tBlock& b : named)
        if (b.unit == unit && b.index == index) {
          block["state"] = b.state;
          block["number"] = b.number;
        }
      blocks.push_back(block);
    }
    units.push_back({{"offset", unit * 0x40000},
                     {"entry0", entry0[unit]},
                     {"used", counts[unit][0]},
                     {"free", counts[unit][1]},
                     {"superseded", counts[unit][2]},
                     {"absent", counts[unit][3]},
                     {"blocks", blocks}});
  }
  return {{"dump", "m.raw"},
          {"length", SampleLength},
          {"units", units},
          {"totals", {{"files_written", 8}, {"distinct_numbers", 5}, {"superseded", 5}}},
          {"recurring",
           {{{"number", 0x10}, {"offsets", {0x400, 0xC00, 0x40C00}}, {"kept", 0x40C00}},
            {{"number", 0x11}, {"offsets", {0x800, 0x40400}}, {"kept", 0x40400}},
            {{"number", 0x20}, {"offsets", {0x40800, 0x80400}}, {"kept", 0x80400}},
            {{"number", 0x40}, {"offsets", {0x1000, 0x41400}}, {"kept", 0x41400}}}}};
}

TEST(CliMapReport, JsonHoldsTheSameFactsAndEveryBlock) {
  tScratch scratch;
  SampleDump().WriteTo(scratch.WorkPath("m.raw"), SampleLength);
  const tToolRun run = RunMap(scratch, {"--json", "m.raw"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, WithEol(ExpectedSampleJson().dump(2) + "\n"));
  EXPECT_EQ(run.error_output, "");
}

// A name need not be UTF-8 on POSIX; in the document its bad byte is
// U+FFFD, and the rest is as for any name.
TEST(CliMapReport, JsonNameThatIsNotUtf8HasTheReplacementCharacter) {
  if (TargetIsWindows()) GTEST_SKIP() << "Windows names are UTF-16";
  tScratch scratch;
  SampleDump().WriteTo(scratch.WorkPath("a\xFF.raw"), SampleLength);
  const tToolRun run = RunMap(scratch, {"--json", "a\xFF.raw"});
  EXPECT_EQ(run.exit_status, 0);
  json expected = ExpectedSampleJson();
  expected["dump"] = "a\xEF\xBF\xBD.raw";
  EXPECT_EQ(run.output, expected.dump(2) + "\n");
  EXPECT_EQ(run.error_output, "");
}

// Runs `command` through the shell and says whether it exited with 0.
bool Succeeds(const std::string& command) { return std::system(command.c_str()) == 0; }

TEST(CliMapSvg, ParsesAsXmlAndRendersEachStateInItsColour) {
  for (const char* tool : {"xmllint", "rsvg-convert"}) {
    if (Succeeds(std::string("command -v ") + tool + " >/dev/null")) continue;
    // CI installs both; there a missing one must not pass unnoticed.
    if (std::getenv("CI") != nullptr) FAIL() << tool << " is not installed";
    GTEST_SKIP() << tool << " is not installed";
  }
  tScratch scratch;
  // A name with markup characters (and, where names may hold one, a byte
  // that is not UTF-8) must still give a well-formed document.
  const std::string name = TargetIsWindows() ? "a&b'.raw" : "a&b<\xFF>.raw";
  SampleDump().WriteTo(scratch.WorkPath(name), SampleLength);
  const tToolRun run = RunMap(scratch, {"--svg", "map.svg", name});
  ASSERT_EQ(run.exit_status, 0) << run.error_output;
  const std::string svg = scratch.WorkPath("map.svg");
  ASSERT_TRUE(Succeeds("xmllint --noout '" + svg + "'"));
  ASSERT_TRUE(Succeeds("rsvg-convert -o '" + scratch.WorkPath("map.png") + "' '" + svg + "'"));

  // The cells: 4 by 10 pixels from (72, 70), a row of 12 pixels per unit.
  struct tCell {
    const char* state;
    std::uint32_t unit, index, colour;
  } const cells[] = {
      {"header", 2, 0, 0x3060C0}, {"kept", 1, 1, 0x2E9E4E}, {"superseded", 0, 1, 0xD83A2A},
      {"free", 0, 10, 0xD8D8D8},  {"absent", 2, 100, 0xF0D890},
  };
  const tPixels pixels = ReadPng(scratch.WorkPath("map.png"));
  for (const tCell& cell : cells) {
    SCOPED_TRACE(cell.state);
    const std::uint32_t x = 72 + cell.index * 4 + 2, y = 70 + cell.unit * 12 + 5;
    EXPECT_EQ(pixels.At(x, y), cell.colour) << std::hex << pixels.At(x, y);
  }
  EXPECT_EQ(pixels.At(72 + 2, 70 + 3 * 12 + 5), 0xFFFFFFu & 0xFFFFFF) << "no fourth row";
}

TEST(CliMapSuperseded, WithTheSplitHoldsEveryUsedBlockExactlyOnce) {
  const tDumpBuilder dump = SampleDump();
  const std::size_t lengths[] = {SampleLength, 3 * 0x40000, 0x40000 + 3 * 1024 + 1, 700};
  for (const std::size_t length : lengths) {
    SCOPED_TRACE(testing::Message() << "length 0x" << std::hex << length);
    tScratch scratch;
    dump.WriteTo(scratch.WorkPath("m.raw"), length);
    ASSERT_EQ(RunTool(scratch, {.arguments = {"m.raw"}, .input = "\n"}).exit_status, 0);
    const tToolRun run = RunMap(scratch, {"--superseded", "old", "m.raw"});
    EXPECT_EQ(run.exit_status, 0) << run.error_output;
    const std::vector<std::uint8_t> image = Prefix(dump, length);
    const tFileContents superseded = ReadTree(scratch.WorkPath("old"));
    EXPECT_EQ(superseded, ExpectedSupersededFiles(image));
    EXPECT_TRUE(HoldEveryUsedBlockOnce(image, ReadTree(scratch.WorkPath("_m.raw")), superseded));
  }
}

// Inside one unit too the later block of a number is the one kept.
TEST(CliMapSuperseded, InsideOneUnitTheEarlierBlockIsWritten) {
  tScratch scratch;
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x0010).SetEntry(3, 0x0010);
  dump.WriteTo(scratch.WorkPath("one.raw"));
  const tToolRun run = RunMap(scratch, {"--superseded", "old", "one.raw"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.error_output, "");
  const tFileContents expected = {{"0010@00000400", dump.Block(0, 1)}};
  EXPECT_EQ(ReadTree(scratch.WorkPath("old")), expected);
}

TEST(CliMapSuperseded, RewritesFilesOfTheSameNamesAndLeavesOthers) {
  tScratch scratch;
  const tDumpBuilder dump = SampleDump();
  dump.WriteTo(scratch.WorkPath("m.raw"));
  mkdir(scratch.WorkPath("old").c_str(), 0777);
  WriteFile(scratch.WorkPath("old/0010@00000400"), std::string(3000, 'x'));
  WriteFile(scratch.WorkPath("old/other"), "other");
  ASSERT_EQ(RunMap(scratch, {"--superseded", "old", "m.raw"}).exit_status, 0);
  tFileContents expected = ExpectedSupersededFiles(dump.bytes());
  expected["other"] = {'o', 't', 'h', 'e', 'r'};
  EXPECT_EQ(expected.count("0010@00000400"), 1u);
  EXPECT_EQ(ReadTree(scratch.WorkPath("old")), expected);
}

TEST(CliMapFailure, NamesThePathThatFailedAndExitsWithOne) {
  struct tCase {
    const char* what;
    std::vector<std::string> arguments;
    std::function<void(const tScratch&)> prepare;
    std::string message;
    bool posix_only = false;  // and, where the tests run as root, as nobody
  };
  const auto make_dump = [](const tScratch& s) {
    tDumpBuilder dump;
    dump.AddUnit().SetEntry(1, 0x0001);  // nothing superseded
    dump.WriteTo(s.WorkPath("d.raw"));
  };
  const std::vector<tCase> cases = {
      {"missing dump", {"missing.raw"}, [](const tScratch&) {},
       "quarnix3-map: missing.raw: File not found"},
      {"dump below a missing directory", {"nodir/d.raw"}, [](const tScratch&) {},
       "quarnix3-map: nodir/d.raw: Invalid filename"},
      {"dump is a directory", {"dir"}, [](const tScratch& s) { mkdir(s.WorkPath("dir").c_str(), 0777); },
       "quarnix3-map: dir: File access denied"},
      {"dump is a FIFO", {"fifo"}, [](const tScratch& s) { mkfifo(s.WorkPath("fifo").c_str(), 0666); },
       "quarnix3-map: fifo: Not a regular file", true},
      {"dump of 2 GiB", {"huge.raw"},
       [](const tScratch& s) {
         WriteFile(s.WorkPath("huge.raw"), "x");
         ASSERT_EQ(truncate(s.WorkPath("huge.raw").c_str(), 0x80000000LL), 0);
       },
       "quarnix3-map: huge.raw: Input file too large: the tool reads dumps below 2 GiB"},
      {"picture below a missing directory", {"--svg", "nodir/m.svg", "d.raw"}, make_dump,
       "quarnix3-map: nodir/m.svg: Invalid filename"},
      {"picture in a directory nobody may write", {"--svg", "ro/m.svg", "d.raw"},
       [&](const tScratch& s) {
         make_dump(s);
         mkdir(s.WorkPath("ro").c_str(), 0555);
       },
       "quarnix3-map: ro/m.svg: File access denied", true},
      {"picture path is a directory", {"--svg", "dir", "d.raw"},
       [&](const tScratch& s) {
         make_dump(s);
         mkdir(s.WorkPath("dir").c_str(), 0777);
       },
       "quarnix3-map: dir: File access denied"},
      {"superseded directory below a missing one", {"--superseded", "nodir/old", "d.raw"},
       make_dump, "quarnix3-map: nodir/old: Invalid filename"},
      {"superseded directory name taken by a file", {"--superseded", "old", "d.raw"},
       [&](const tScratch& s) {
         make_dump(s);
         WriteFile(s.WorkPath("old"), "file");
       },
       "quarnix3-map: old: Invalid filename"},
  };
  for (const tCase& c : cases) {
    if (c.posix_only && TargetIsWindows()) continue;
    SCOPED_TRACE(c.what);
    tScratch scratch;
    c.prepare(scratch);
    const tToolRun run = RunMap(scratch, c.arguments, c.posix_only);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error_output, c.message + Eol());
    EXPECT_EQ(run.input_consumed, 0u);
  }
}

// On a console a message shows the name as typed, whatever the console's
// code page.
TEST(CliMapFailure, ConsoleShowsTheNameInTheMessageAsTyped) {
  if (const std::string why = PseudoTerminalUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const std::string name = "\xD0\xB4\xD0\xB0\xD0\xBC\xD0\xBF.raw";  // Cyrillic "dump"
  tScratch scratch;
  tToolProcess map(scratch, {.arguments = {name},
                             .command = MapCommand(),
                             .input = "never read\n",
                             .output = tOutputMode::Terminal,
                             .error_output = tErrorOutputMode::AsOutput});
  EXPECT_TRUE(map.ExitsWithin(30s));
  const tToolRun run = map.Wait();
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(ScreenLines(run.output),
            ScreenLines("quarnix3-map: " + name + ": File not found" + Eol()));
}

// Half of a surrogate pair alone has no UTF-8 form, so the command line
// names no file, not even the one with U+FFFD in its place; the message
// tells that it was the command line that failed.
TEST(CliMapFailure, CommandLineHoldingHalfASurrogatePairNamesNothing) {
  if (!TargetIsWindows()) GTEST_SKIP() << "only a UTF-16 command line can hold one";
  const std::string helper = HelperBeside(MapCommand(), "wide_arguments.exe");
  ASSERT_TRUE(std::filesystem::exists(helper)) << helper;
  tScratch scratch;
  const std::vector<std::string> command =
      ThroughHelper(MapCommand(), scratch, "wide_arguments.exe");
  SampleDump().WriteTo(scratch.WorkPath("a\xEF\xBF\xBD.raw"));
  const tToolRun run = RunTool(scratch, {.arguments = {"a%D800.raw"},
                                         .command = command,
                                         .input = "never read\n",
                                         .error_output = tErrorOutputMode::Captured});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output, "");
  // The system's words for the number as wine gives them.
  EXPECT_EQ(run.error_output, "quarnix3-map: command line: I/O error 1113 (No Unicode translation)" + Eol());
}

// The help screen's layout is the option parser's; what it must show is
// ours: the program's description on a line of its own, and each option's
// name and text on one line, in whatever columns the parser puts them.
void ExpectTheProgramsOwnHelpLines(const std::string& help) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < help.size();) {
    const std::size_t end = help.find(Eol(), start);
    lines.push_back(help.substr(start, end - start));
    start = end == std::string::npos ? help.size() : end + Eol().size();
  }
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "Shows what a flash dump holds, block by block, and what the split keeps "
                       "and drops."),
            1);
  const struct {
    std::string name, text;
  } options[] = {
      {"DUMP", "The dump file"},
      {"--json", "The report as one JSON document"},
      {"--svg FILE", "Also draw the dump as an SVG picture to FILE"},
      {"--superseded DIR", "Also write each superseded block to DIR as NUMBER@OFFSET"},
      {"--version", "Show the version and exit"},
  };
  for (const auto& option : options) {
    SCOPED_TRACE(option.name);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) {
                              const std::size_t first = line.find_first_not_of(' ');
                              return first != std::string::npos &&
                                     line.compare(first, option.name.size() + 1,
                                                  option.name + " ") == 0 &&
                                     line.ends_with(" " + option.text);
                            }),
              1);
  }
}

TEST(CliMapUsage, WrongUsageExitsWithTwoHelpAndVersionWithZero) {
  const std::string usage =
      "Usage: quarnix3-map [--json] [--svg FILE] [--superseded DIR] DUMP\n"
      "Run with --help for more information.\n";
  struct tCase {
    std::vector<std::string> arguments;
    int status;
    std::string output, error_output;
    bool help = false;  // the output is the help screen
  } const cases[] = {
      {{}, 2, "", "quarnix3-map: DUMP is required\n" + usage},
      {{"--frobnicate", "d.raw"}, 2, "",
       "quarnix3-map: unknown option: --frobnicate\n" + usage},
      {{"d.raw", "e.raw"}, 2, "",
       "quarnix3-map: The following argument was not expected: e.raw\n" + usage},
      {{"--svg"}, 2, "", "quarnix3-map: --svg: 1 required FILE missing\n" + usage},
      {{"--version"}, 0, "quarnix3-map 3.0.0\n", ""},
      {{"--help"}, 0, "", "", true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    tScratch scratch;
    const tToolRun run = RunMap(scratch, c.arguments);
    EXPECT_EQ(run.exit_status, c.status);
    if (c.help)
      ExpectTheProgramsOwnHelpLines(run.output);
    else
      EXPECT_EQ(run.output, WithEol(c.output));
    EXPECT_EQ(run.error_output, WithEol(c.error_output));
    EXPECT_EQ(run.input_consumed, 0u);
    EXPECT_TRUE(ListDirectory(scratch.work()).empty());
  }
}

}  // namespace
