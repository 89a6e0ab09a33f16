// The split stage of the real binary: the console transcript, the output
// tree and each file's bytes, and the failures that end a split.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <thread>

#include "dump_builder.h"
#include "expected_text.h"
#include "split_model.h"
#include "tool_runner.h"

namespace {

// Compares two trees by names, then file by file, so that a failure names
// the file that differs instead of printing every byte of both trees.
void ExpectSameTree(const tFileContents& actual, const tFileContents& expected) {
  std::vector<std::string> actual_names, expected_names;
  for (const auto& [name, bytes] : actual) actual_names.push_back(name);
  for (const auto& [name, bytes] : expected) expected_names.push_back(name);
  ASSERT_EQ(actual_names, expected_names);
  for (const auto& [name, bytes] : expected) {
    const std::vector<std::uint8_t>& got = actual.at(name);
    const auto differ = std::mismatch(got.begin(), got.end(), bytes.begin(), bytes.end());
    EXPECT_TRUE(got == bytes) << "file " << name << ": " << got.size() << " bytes, expected "
                              << bytes.size() << "; first difference at byte "
                              << (differ.first - got.begin());
  }
}

TEST(CliSplit, TwoUnitsGiveTheirHeadersAndUsedBlocks) {
  tScratch scratch;
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x01A7).SetEntry(2, 0x0002).SetEntry(255, 0x7FFE);
  dump.AddUnit().SetEntry(3, 0x0003);
  dump.WriteTo(scratch.WorkPath("dump.raw"));

  const tToolRun run = RunTool(scratch, {.arguments = {"dump.raw"}, .input = "\n"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, RunStart("dump.raw", 0x80000) + UnitRow(0, 0x80000, 52) +
                            UnitRow(0x40000, 0x80000, 52) + FinishLines());
  EXPECT_EQ(run.input_consumed, 1u);
  EXPECT_EQ(ListDirectory(scratch.work()),
            (std::vector<std::string>{"_dump.raw", "dump.raw", "dump.raw.log"}));
  EXPECT_EQ(ReadFile(scratch.WorkPath("dump.raw.log")), "");
  const tFileContents expected = {
      {"0002", dump.Block(0, 2)},      {"0003", dump.Block(1, 3)},
      {"01A7", dump.Block(0, 1)},      {"7FFE", dump.Block(0, 255)},
      {"_00000000", dump.Block(0, 0)}, {"_00040000", dump.Block(1, 0)},
  };
  ExpectSameTree(ReadTree(scratch.WorkPath("_dump.raw")), expected);
}

TEST(CliSplit, DotRowsRunOnAcrossUnits) {
  tScratch scratch;
  tDumpBuilder dump;
  for (int unit = 0; unit < 6; ++unit) dump.AddUnit();
  dump.WriteTo(scratch.WorkPath("six.raw"));
  const tToolRun run = RunTool(scratch, {.arguments = {"six.raw"}, .input = "\n"});
  EXPECT_EQ(run.exit_status, 0);
  const int dots[] = {52, 52, 52, 52, 53, 52};
  std::string expected = RunStart("six.raw", 0x180000);
  for (std::uint32_t unit = 0; unit < 6; ++unit)
    expected += UnitRow(unit * 0x40000, 0x180000, dots[unit]);
  EXPECT_EQ(run.output, expected + FinishLines());
}

TEST(CliSplit, NamesBlocksByTheLow16BitsOfTheirEntry) {
  struct tNamingCase {
    std::uint32_t index;
    std::uint32_t entry;
    const char* file;  // nullptr: the block is free and not written
  } const cases[] = {
      {0, 0xFFFFFFFF, "_00000000"},  // the header is saved whatever entry 0 says
      {1, 0xABCD1234, "1234"},       // high bytes play no part
      {2, 0x1234FFFF, nullptr},      // FF FF is free whatever follows
      {3, 0x00000000, "0000"},
      {4, 0xFFFF00AB, "00AB"},
      {5, 0x0000FFFF, nullptr},
      {6, 0x0000BEEF, "BEEF"},
  };
  tScratch scratch;
  tDumpBuilder dump;
  dump.AddUnit();
  for (const tNamingCase& c : cases) dump.SetEntry(c.index, c.entry);
  dump.WriteTo(scratch.WorkPath("n.raw"));
  ASSERT_EQ(RunTool(scratch, {.arguments = {"n.raw"}, .input = "\n"}).exit_status, 0);

  const tFileContents written = ReadTree(scratch.WorkPath("_n.raw"));
  std::size_t named = 0;
  for (const tNamingCase& c : cases) {
    if (c.file == nullptr) continue;
    ++named;
    SCOPED_TRACE(testing::Message() << "entry " << c.index << " = 0x" << std::hex << c.entry);
    ASSERT_EQ(written.count(c.file), 1u);
    EXPECT_EQ(written.at(c.file), dump.Block(0, c.index));
  }
  EXPECT_EQ(written.size(), named);
}

TEST(CliSplit, RecurringNumberKeepsTheBlockLatestInTheImage) {
  tScratch scratch;
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(2, 0x0999).SetEntry(7, 0x0999).SetEntry(1, 0x0777).SetEntry(9, 0x0888);
  dump.AddUnit().SetEntry(3, 0x0777).SetEntry(4, 0x0888).SetEntry(5, 0x0777);
  dump.WriteTo(scratch.WorkPath("r.raw"));
  ASSERT_EQ(RunTool(scratch, {.arguments = {"r.raw"}, .input = "\n"}).exit_status, 0);
  const tFileContents expected = {
      {"0777", dump.Block(1, 5)},      {"0888", dump.Block(1, 4)},
      {"0999", dump.Block(0, 7)},      {"_00000000", dump.Block(0, 0)},
      {"_00040000", dump.Block(1, 0)},
  };
  ExpectSameTree(ReadTree(scratch.WorkPath("_r.raw")), expected);
}

TEST(CliSplit, SecondRunEmptiesTheLogRewritesBlocksAndKeepsStaleFiles) {
  tScratch scratch;
  tDumpBuilder dump;
  dump.AddUnit().NameAllBlocks(0x0100);
  dump.WriteTo(scratch.WorkPath("d.raw"));
  ASSERT_EQ(RunTool(scratch, {.arguments = {"d.raw"}, .input = "\n"}).exit_status, 0);

  const std::string directory = scratch.WorkPath("_d.raw");
  for (const std::string& name : ListDirectory(directory)) WriteFile(directory + "/" + name, "junk");
  WriteFile(directory + "/STALE", "stale");
  WriteFile(scratch.WorkPath("d.raw.log"), "old log");

  const tToolRun run = RunTool(scratch, {.arguments = {"d.raw"}, .input = "\n"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, WholeRun("d.raw", 0x40000));
  EXPECT_EQ(ReadFile(scratch.WorkPath("d.raw.log")), "");
  tFileContents expected = ExpectedBlockFiles(dump.bytes());
  expected["STALE"] = {'s', 't', 'a', 'l', 'e'};
  EXPECT_EQ(expected.size(), 257u);
  ExpectSameTree(ReadTree(directory), expected);
}

// A rerun writes over the old files in place: whatever an old file held,
// longer or shorter than the new block, it ends holding exactly the new
// bytes, as if it had been emptied first.
TEST(CliSplit, RerunLeavesExactlyTheNewBytesWhateverTheOldFilesHeld) {
  tScratch scratch;
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x0001).SetEntry(2, 0x0002).SetEntry(3, 0x0003).SetEntry(4, 0x0004);
  const std::size_t length = 4 * 1024 + 100;  // block 4 holds 100 bytes
  dump.WriteTo(scratch.WorkPath("o.raw"), length);
  const std::string directory = scratch.WorkPath("_o.raw");
  mkdir(directory.c_str(), 0777);
  const struct {
    const char* name;
    std::size_t old_size;
  } old_files[] = {
      {"_00000000", 5000},  // longer than a block
      {"0001", 1025},       // one byte longer
      {"0002", 10},         // shorter
      {"0003", 1024},       // as long
      {"0004", 1024},       // longer than the cut block that replaces it
  };
  for (const auto& old : old_files)
    WriteFile(directory + "/" + old.name, std::string(old.old_size, 'o'));

  const tToolRun run = RunTool(scratch, {.arguments = {"o.raw"}, .input = "\n"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, WholeRun("o.raw", length));
  ExpectSameTree(ReadTree(directory), ExpectedBlockFiles(Prefix(dump.bytes(), length)));
}

// A dump cut short: whatever lies inside the image is written, as far as
// it goes, and nothing outside the image is read. Run under valgrind where
// it is installed, so that a read past the image fails the run.
TEST(CliSplit, CutImagesAreWrittenAsFarAsTheyGo) {
  tDumpBuilder dump;
  dump.AddUnit().NameAllBlocks(0x1000);
  dump.AddUnit().NameAllBlocks(0x2000).SetEntry(2, 0x1005);
  const std::size_t lengths[] = {
      0x60000,                   // one and a half units
      0x40000 + 3 * 1024 + 100,  // cut inside block 3 of the second unit
      0x40000 + 1,               // one byte of the second unit's header
      1,                         // one byte
      0,                         // empty
  };
  for (const std::size_t length : lengths) {
    SCOPED_TRACE(testing::Message() << "length 0x" << std::hex << length);
    tScratch scratch;
    dump.WriteTo(scratch.WorkPath("cut.raw"), length);
    const tToolRun run =
        RunTool(scratch, {.arguments = {"cut.raw"}, .input = "\n", .under_valgrind = true});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, WholeRun("cut.raw", static_cast<std::uint32_t>(length)));
    ExpectSameTree(ReadTree(scratch.WorkPath("_cut.raw")), ExpectedBlockFiles(Prefix(dump.bytes(), length)));
  }
}

TEST(CliSplit, TailNoticeNamesTheCutUnit) {
  tScratch scratch;
  tDumpBuilder dump;
  dump.AddUnit().AddUnit();
  dump.WriteTo(scratch.WorkPath("t.raw"), 0x60000);
  const tToolRun run = RunTool(scratch, {.arguments = {"t.raw"}, .input = "\n"});
  EXPECT_EQ(run.output,
            RunStart("t.raw", 0x60000) + UnitRow(0, 0x60000, 52) + UnitRow(0x40000, 0x60000, 52) +
                Eol() +
                "The dump ends inside the unit at 00040000: 00020000 of its 00040000 bytes "
                "are present; blocks past the end are not written." +
                Eol() + "Task finished! Press ENTER to quit." + Eol());
}

TEST(CliSplitFailure, EndsTheRunWithTheReportAndKeepsWhatWasWritten) {
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x0001).SetEntry(2, 0x0002);
  const tFileContents header_only = {{"_00000000", dump.Block(0, 0)}};
  const std::string at_header = UnitRow(0, 0x40000, 1);
  const auto write_old_header = [](const tScratch& s) {
    mkdir(s.WorkPath("_x.raw").c_str(), 0777);
    WriteFile(s.WorkPath("_x.raw/_00000000"), std::string(5000, 'o'));
  };

  struct tCase {
    const char* what;
    std::string input_name;
    std::function<void(const tScratch&)> prepare;
    tRunOptions limits;  // POSIX resource limits, for the POSIX build alone
    std::string message;
    tFileContents left;  // the output directory's files afterwards
  };
  const std::vector<tCase> cases = {
      {"output directory below a missing one", "dumps/x.raw",
       [](const tScratch& s) { mkdir(s.WorkPath("dumps").c_str(), 0777); },
       {}, "Invalid filename", {}},
      {"output directory name taken by a file", "x.raw",
       [](const tScratch& s) { WriteFile(s.WorkPath("_x.raw"), "file"); },
       {}, "Invalid filename", {}},
      {"block name taken by a directory", "x.raw",
       [](const tScratch& s) {
         mkdir(s.WorkPath("_x.raw").c_str(), 0777);
         mkdir(s.WorkPath("_x.raw/0001").c_str(), 0777);
       },
       {}, "File access denied", header_only},
      {"short write", "x.raw", [](const tScratch&) {},
       {.file_size_limit = 1000}, "Disk full",
       {{"_00000000", Prefix(dump.bytes(), 1000)}}},
      // Standard output goes to a pipe, which the limit does not bind.
      {"write at the file-size limit", "x.raw", [](const tScratch&) {},
       {.output = tOutputMode::Pipe, .file_size_limit = 0}, "I/O error 27",
       {{"_00000000", {}}}},
      // Over an old file, a failed write leaves what an emptied file would:
      // the bytes it stored and no old tail.
      {"short write over a longer file", "x.raw", write_old_header,
       {.file_size_limit = 1000}, "Disk full",
       {{"_00000000", Prefix(dump.bytes(), 1000)}}},
      {"write refused over an old file", "x.raw", write_old_header,
       {.output = tOutputMode::Pipe, .file_size_limit = 0}, "I/O error 27",
       {{"_00000000", {}}}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.limits.file_size_limit && TargetIsWindows()) continue;
    tScratch scratch;
    c.prepare(scratch);
    dump.WriteTo(scratch.WorkPath(c.input_name));
    tRunOptions options = c.limits;
    options.arguments = {c.input_name};
    options.input = "\n";
    const tToolRun run = RunTool(scratch, options);
    EXPECT_EQ(run.exit_status, 1);
    // The block that failed is the header, or block 1 after it: either way
    // the row holds its first dot only.
    EXPECT_EQ(MaskCodeLocation(run.output),
              RunStart(c.input_name, 0x40000) + at_header + ErrorReport(c.message));
    EXPECT_EQ(run.input_consumed, 0u);
    EXPECT_EQ(ReadFile(scratch.WorkPath(c.input_name + ".log")), "");
    const std::string output_directory = scratch.WorkPath("_" + c.input_name);
    if (std::filesystem::is_directory(output_directory)) {
      ExpectSameTree(ReadTree(output_directory), c.left);
    } else {
      EXPECT_TRUE(c.left.empty());
    }
  }
}

// With four descriptors, the log file takes the one left after the standard
// streams, and the first block file cannot be opened.
TEST(CliSplitFailure, NoMoreOpenFilesEndsTheRunAtTheFirstBlock) {
  if (BuildIsSanitized) GTEST_SKIP() << "the sanitizer runtime needs descriptors of its own";
  if (TargetIsWindows()) GTEST_SKIP() << "descriptor limits are POSIX's";
  tScratch scratch;
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x0001);
  dump.WriteTo(scratch.WorkPath("x.raw"));
  const tToolRun run =
      RunTool(scratch, {.arguments = {"x.raw"}, .input = "\n", .open_files_limit = 4});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(MaskCodeLocation(run.output), RunStart("x.raw", 0x40000) + UnitRow(0, 0x40000, 1) +
                                              ErrorReport("Too many open files"));
  EXPECT_EQ(ReadFile(scratch.WorkPath("x.raw.log")), "");
  EXPECT_TRUE(ListDirectory(scratch.WorkPath("_x.raw")).empty());
}

// Another program holds block 0042 open and shares nothing: its creation
// fails with the system's own number for a sharing violation, and what was
// written before stays.
TEST(CliSplitFailure, BlockFileHeldByAnotherProgramEndsTheRun) {
  if (!TargetIsWindows()) GTEST_SKIP() << "sharing modes are Windows'";
  using namespace std::chrono_literals;
  std::vector<std::string> holder_command = ProgramCommand("quarnix3");
  holder_command.back() = HelperBeside(holder_command, "hold_file.exe");
  ASSERT_TRUE(std::filesystem::exists(holder_command.back())) << holder_command.back();
  tScratch scratch;
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x0042).SetEntry(2, 0x0043);
  dump.WriteTo(scratch.WorkPath("x.raw"));
  ASSERT_EQ(mkdir(scratch.WorkPath("_x.raw").c_str(), 0777), 0);
  WriteFile(scratch.WorkPath("_x.raw/0042"), "held");

  tToolProcess holder(scratch, {.arguments = {"_x.raw\\0042", "../held"},
                               .command = holder_command,
                               .input_from_pipe = true});
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!std::filesystem::exists(scratch.root() + "/held") &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(std::filesystem::exists(scratch.root() + "/held"));

  const tToolRun run = RunTool(scratch, {.arguments = {"x.raw"}, .input = "\n"});
  holder.CloseInput();
  EXPECT_EQ(holder.Wait().exit_status, 0);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(MaskCodeLocation(run.output),
            RunStart("x.raw", 0x40000) + UnitRow(0, 0x40000, 1) + ErrorReport("I/O error 32"));
  const tFileContents expected = {{"0042", {'h', 'e', 'l', 'd'}}, {"_00000000", dump.Block(0, 0)}};
  ExpectSameTree(ReadTree(scratch.WorkPath("_x.raw")), expected);
}

}  // namespace
