// Names of the real binary's files: every name reaches the system exactly
// as given, whatever its characters or its length, and shows on the
// console as given.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "dump_builder.h"
#include "expected_text.h"
#include "split_model.h"
#include "terminal_screen.h"
#include "tool_runner.h"

namespace {

using namespace std::chrono_literals;

// A dump of one unit with two used blocks.
tDumpBuilder SmallDump() {
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x0042).SetEntry(2, 0x0007);
  return dump;
}

// A relative path of `length` characters: a directory of `directory_length`
// characters, "/", and a file name ending in ".raw". Every part stays within
// any system's limit for one name.
std::string LongPath(std::size_t directory_length, std::size_t length) {
  const std::string directory(directory_length, 'd');
  return directory + "/" + std::string(length - directory_length - 5, 'f') + ".raw";
}

// Splits a small dump saved under `name` and expects every name of the run,
// on the console and on disk, to be made of exactly the bytes of `name`.
void ExpectSplitUnderItsOwnName(const std::string& name) {
  tScratch scratch;
  const tDumpBuilder dump = SmallDump();
  dump.WriteTo(scratch.WorkPath(name));
  const tToolRun run = RunTool(scratch, {.arguments = {name}, .input = "\n"});
  EXPECT_EQ(run.exit_status, 0);
  // Standard output is a file: the name is its bytes, unchanged.
  EXPECT_EQ(run.output, WholeRun(name, 0x40000));
  EXPECT_EQ(ListDirectory(scratch.work()),
            (std::vector<std::string>{"_" + name, name, name + ".log"}));
  EXPECT_EQ(ReadFile(scratch.WorkPath(name + ".log")), "");
  EXPECT_EQ(ReadTree(scratch.WorkPath("_" + name)), ExpectedBlockFiles(dump.bytes()));
}

TEST(CliNames, NonAsciiNameIsSplitUnderItsOwnName) {
  ExpectSplitUnderItsOwnName("\xD0\xB4\xD0\xB0\xD0\xBC\xD0\xBF.raw");  // Cyrillic "dump"
}

// A character that a code page lacks must not be taken for one that looks
// like it: S with a circumflex is not S, a fullwidth quote is no quote.
TEST(CliNames, LookAlikeOfAnExistingNameIsNotFound) {
  const std::string names[] = {
      "\xC5\x9C.raw",                   // U+015C
      "\xEF\xBC\x82S.raw\xEF\xBC\x82",  // U+FF02 on both sides
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    tScratch scratch;
    SmallDump().WriteTo(scratch.WorkPath("S.raw"));
    const tToolRun run = RunTool(scratch, {.arguments = {name}, .input = "\n"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(MaskCodeLocation(run.output),
              "Loading " + name + " header..." + ErrorReport("File not found"));
    EXPECT_EQ(ListDirectory(scratch.work()), std::vector<std::string>{"S.raw"});
  }
}

// The Cyrillic letter "d" `count` times.
std::string CyrillicLetters(std::size_t count) {
  std::string letters;
  for (std::size_t k = 0; k < count; ++k) letters += "\xD0\xB4";
  return letters;
}

// On a console the name shows as typed, whatever the console's code page.
TEST(CliNames, ConsoleShowsTheNameAsTyped) {
  const std::string names[] = {
      "d\xC3\xBCmp.raw",                       // in the ANSI code page, not in the OEM one
      "\xD0\xB4\xD0\xB0\xD0\xBC\xD0\xBF.raw",  // in neither
      // "Loading " and "x" put a letter across the 128-byte buffer's end.
      "x" + CyrillicLetters(60) + ".raw",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    tScratch scratch;
    SmallDump().WriteTo(scratch.WorkPath(name));
    tToolProcess tool(scratch,
                      {.arguments = {name}, .input = "\n", .output = tOutputMode::Terminal});
    EXPECT_TRUE(tool.ExitsWithin(30s));
    const tToolRun run = tool.Wait();
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(ScreenLines(run.output), ScreenLines(WholeRun(name, 0x40000)));
  }
}

// Paths whose full form is past the classic limit of 260 characters: the
// input, the log, the output directory and every block file.
TEST(CliNames, LongPathsAreUsedWhole) {
  struct tCase {
    std::string name;
    bool output_parent_exists;  // "_" + the directory part
  } const cases[] = {
      // Short enough itself, but the block files are past the limit.
      {LongPath(100, 220), true},
      {LongPath(130, 278), true},
      // A name of 300 characters, which Windows takes with long paths
      // enabled since the programs' manifest declares them aware of them.
      {LongPath(150, 300), true},
      // The output directory cannot be made: the first block fails as it
      // would for a short name.
      {LongPath(130, 278), false},
  };
  const tDumpBuilder dump = SmallDump();
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name.size() << " characters");
    tScratch scratch;
    const std::string directory = c.name.substr(0, c.name.find('/'));
    ASSERT_EQ(mkdir(scratch.WorkPath(directory).c_str(), 0777), 0);
    if (c.output_parent_exists) {
      ASSERT_EQ(mkdir(scratch.WorkPath("_" + directory).c_str(), 0777), 0);
    }
    dump.WriteTo(scratch.WorkPath(c.name));
    const tToolRun run = RunTool(scratch, {.arguments = {c.name}, .input = "\n"});
    EXPECT_EQ(ReadFile(scratch.WorkPath(c.name + ".log")), "");
    if (c.output_parent_exists) {
      EXPECT_EQ(run.exit_status, 0);
      EXPECT_EQ(run.output, WholeRun(c.name, 0x40000));
      EXPECT_EQ(ReadTree(scratch.WorkPath("_" + c.name)), ExpectedBlockFiles(dump.bytes()));
    } else {
      EXPECT_EQ(run.exit_status, 1);
      EXPECT_EQ(MaskCodeLocation(run.output), RunStart(c.name, 0x40000) +
                                                  UnitRow(0, 0x40000, 1) +
                                                  ErrorReport("Invalid filename"));
      EXPECT_EQ(ListDirectory(scratch.work()), std::vector<std::string>{directory});
    }
  }
}

TEST(CliNames, ErrorReportNamesTheModuleFromADeepDirectory) {
  tScratch scratch;
  std::vector<std::string> command = ProgramCommand("quarnix3");
  command.back() = CopyProgram(command.back(), scratch.root() + "/" + std::string(200, 'p') +
                                                   "/" + std::string(100, 'q'));
  const tToolRun run =
      RunTool(scratch, {.arguments = {"missing.raw"}, .command = command, .input = "\n"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(MaskCodeLocation(run.output),
            "Loading missing.raw header..." + ErrorReport("File not found"));
}

// Half of a surrogate pair without its other half is no character, so a
// command line holding one names no file: not even the one with U+FFFD in
// its place. The run fails with the system's error for text it cannot map
// before it opens anything.
TEST(CliNames, NameHoldingHalfASurrogatePairOpensNothing) {
  if (!TargetIsWindows()) GTEST_SKIP() << "only a UTF-16 command line can hold one";
  const std::string helper = HelperBeside(ProgramCommand("quarnix3"), "wide_arguments.exe");
  ASSERT_TRUE(std::filesystem::exists(helper)) << helper;
  tScratch scratch;
  const std::string replaced = "a\xEF\xBF\xBD.raw";
  SmallDump().WriteTo(scratch.WorkPath(replaced));
  const tToolRun run =
      RunTool(scratch, {.arguments = {"a%D800.raw"},
                        .command = ThroughHelper(ProgramCommand("quarnix3"), scratch, "wide_arguments.exe"),
                        .input = "\n"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(MaskCodeLocation(run.output), ErrorReport("I/O error 1113"));
  EXPECT_EQ(ListDirectory(scratch.work()), std::vector<std::string>{replaced});
}

// A name holding a control character or a backslash is printed with C
// escapes in every program's text, so that no name forges a line or reads
// as another name; JSON has escapes of its own.
TEST(CliNames, ControlCharactersAndBackslashesInNamesArePrintedEscaped) {
  if (TargetIsWindows()) GTEST_SKIP() << "Windows names hold neither";
  tScratch scratch;
  SmallDump().WriteTo(scratch.WorkPath("d.raw"));
  ASSERT_EQ(RunTool(scratch, {.arguments = {"d.raw"}, .input = "\n"}).exit_status, 0);
  for (const char* name : {"x\nquarnix3-diff: forged", "tab\there", "back\\slash", "bell\x07\x7F", "cr\r"})
    WriteFile(scratch.WorkPath("_d.raw/") + name, "");
  SmallDump().WriteTo(scratch.WorkPath("e\nf.raw"));
  const std::vector<std::string> escaped = {"back\\\\slash", "bell\\x07\\x7F", "cr\\r",
                                            "tab\\there", "x\\nquarnix3-diff: forged"};
  const auto notes = [&](const std::string& program, const std::string& text) {
    std::string lines;
    for (const std::string& name : escaped) lines += program + ": _d.raw/" + name + ": " + text + "\n";
    return lines;
  };
  struct tCase {
    const char* program;
    std::vector<std::string> arguments;
    int status;
    std::string output, error_output;
  } const cases[] = {
      {"quarnix3-diff", {"d.raw", "_d.raw"}, 0, "", notes("quarnix3-diff", "not a split file")},
      {"quarnix3-rebuild", {"--tree", "_d.raw", "-o", "out.raw", "e\nf.raw"}, 0,
       "0 blocks differ from e\\nf.raw\n", notes("quarnix3-rebuild", "left out: not a split file")},
      {"quarnix3-map", {"e\nf.raw"}, 0,
       "Dump: e\\nf.raw\n"
       "Length: 00040000 bytes (262144), 1 unit\n"
       "\n"
       "Unit      Entry 0   Used  Free  Superseded  Absent\n"
       "00000000  FFFFFFFF     2   253           0       0\n"
       "\n"
       "Files the split writes:  3\n"
       "Distinct block numbers:  2\n"
       "Superseded occurrences:  0\n"
       "\n"
       "Numbers that recur: none\n",
       ""},
      {"quarnix3-map", {"mis\tsing\\.raw"}, 1, "", "quarnix3-map: mis\\tsing\\\\.raw: File not found\n"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const tToolRun run = RunCompanion(scratch, c.program, c.arguments);
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.error_output, c.error_output);
  }
}

// A folder given as a drive alone ("z:", that drive's current folder) or
// in the long form with a trailing separator is joined to its files as
// the system reads such a folder, when it is listed too. Under wine the
// working folder is on drive Z:.
TEST(CliNames, WindowsFoldersAreJoinedAsTheSystemReadsThem) {
  if (!TargetIsWindows()) GTEST_SKIP() << "drives are Windows'";
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x0007).SetEntry(2, 0x0007).SetEntry(3, 0x0042);
  tScratch split;
  dump.WriteTo(split.WorkPath("d.raw"));
  ASSERT_EQ(RunTool(split, {.arguments = {"d.raw"}, .input = "\n"}).exit_status, 0);
  std::string long_form = "\\\\?\\Z:";
  struct tCase {
    const char* program;
    std::vector<std::string> arguments;
    std::string output;
  };
  tScratch scratch;
  for (const std::string& name : ListDirectory(split.WorkPath("_d.raw")))
    std::filesystem::copy_file(split.WorkPath("_d.raw/" + name), scratch.WorkPath(name));
  dump.WriteTo(scratch.root() + "/d.raw");
  for (const char c : scratch.work()) long_form += c == '/' ? '\\' : c;
  const std::vector<tCase> cases = {
      {"quarnix3-diff", {"..\\d.raw", "z:"}, ""},
      {"quarnix3-diff", {"..\\d.raw", long_form + "\\"}, ""},
      {"quarnix3-rebuild", {"--tree", "z:", "-o", "..\\out.raw", "..\\d.raw"},
       "0 blocks differ from ..\\d.raw\r\n"},
  };
  const auto tree = Snapshot(scratch.work());
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const tToolRun run = RunCompanion(scratch, c.program, c.arguments);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.error_output, "");
    EXPECT_EQ(Snapshot(scratch.work()), tree);
  }
  EXPECT_EQ(ReadFile(scratch.root() + "/out.raw"), ReadFile(scratch.root() + "/d.raw"));
  const tToolRun map = RunCompanion(scratch, "quarnix3-map", {"--superseded", "z:", "..\\d.raw"});
  EXPECT_EQ(map.exit_status, 0);
  EXPECT_EQ(map.error_output, "");
  EXPECT_EQ(ReadBytes(scratch.WorkPath("0007@00000400")), dump.Block(0, 1));
}

// A tree's names match in the case the platform's names do: on Windows a
// block file "000a" is 000A's, which the split itself writes over when it
// finds it; where two entries match one name, neither is taken: the diff
// names both and the rebuild refuses the tree. On POSIX "000a" is no split
// file.
TEST(CliNames, TreeNamesMatchInTheCaseThePlatformsNamesDo) {
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x000A).SetEntry(2, 0x0042);
  const bool windows = TargetIsWindows();
  const std::string d = "_d.raw" + Separator();
  for (const bool both : {false, true}) {
    SCOPED_TRACE(both ? "000A and 000a" : "000a alone");
    tScratch scratch;
    dump.WriteTo(scratch.WorkPath("d.raw"));
    ASSERT_EQ(RunTool(scratch, {.arguments = {"d.raw"}, .input = "\n"}).exit_status, 0);
    std::vector<std::uint8_t> edited = dump.Block(0, 1);
    edited[16] ^= 0x5A;
    WriteBytes(scratch.WorkPath("_d.raw/000a"), edited);
    if (!both) std::filesystem::remove(scratch.WorkPath("_d.raw/000A"));
    const tToolRun diff = RunCompanion(scratch, "quarnix3-diff", {"d.raw", "_d.raw"});
    const tToolRun rebuild = RunCompanion(scratch, "quarnix3-rebuild", {"-o", "out.raw", "d.raw"});
    const std::string ambiguous = " has the same name in other letters";
    if (!windows) {
      EXPECT_EQ(diff.output, both ? "" : "only in A: 000A\n");
      EXPECT_EQ(diff.error_output, "quarnix3-diff: _d.raw/000a: not a split file\n");
      EXPECT_EQ(rebuild.exit_status, 0);
      EXPECT_EQ(rebuild.output, "0 blocks differ from d.raw\n");
      EXPECT_EQ(rebuild.error_output, "quarnix3-rebuild: _d.raw/000a: left out: not a split file\n");
    } else if (!both) {
      EXPECT_EQ(diff.output, Lines({"changed 000A: bytes 0010-0010"}));
      EXPECT_EQ(diff.error_output, "");
      EXPECT_EQ(rebuild.exit_status, 0);
      EXPECT_EQ(rebuild.output, Lines({"000A at 00000400", "1 block differs from d.raw"}));
      EXPECT_EQ(rebuild.error_output, "");
    } else {
      EXPECT_EQ(diff.output, Lines({"only in A: 000A"}));
      EXPECT_EQ(diff.error_output,
                Lines({"quarnix3-diff: " + d + "000A: ambiguous: " + d + "000a" + ambiguous,
                       "quarnix3-diff: " + d + "000a: ambiguous: " + d + "000A" + ambiguous}));
      EXPECT_EQ(rebuild.exit_status, 1);
      EXPECT_EQ(rebuild.output, "");
      EXPECT_EQ(rebuild.error_output,
                Lines({"quarnix3-rebuild: " + d + "000a: ambiguous: " + d + "000A" + ambiguous}));
    }
    EXPECT_EQ(diff.exit_status, windows || !both ? 1 : 0);
  }
}

// On POSIX a name is bytes, whatever they are.
TEST(CliNames, PosixNameThatIsNotUtf8IsSplitUnderItsOwnBytes) {
  if (TargetIsWindows()) GTEST_SKIP() << "Windows names are UTF-16";
  ExpectSplitUnderItsOwnName("\xFF\xFE\x80.raw");
}

}  // namespace
