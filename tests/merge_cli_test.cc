// quarnix3-merge, the real binary, under valgrind where it is installed:
// reads of one dump, damaged as a flaky cable damages them, voted back
// into the dump; the report named block by block; bytes without a
// majority, with and without a preferred read; and refusals that write
// nothing.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "dump_builder.h"
#include "expected_text.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Two units and 3000 bytes of a third: the vote covers every 1 KiB block,
// headers and the cut last block included.
constexpr std::size_t SampleLength = 0x80000 + 3000;
// Rounds up, so the cut last block counts as one: 0x80000 bytes are 512 blocks and the remaining
// 3000 bytes reach into three more, which makes 515, the last holding 952 bytes.
constexpr std::size_t SampleBlocks = (SampleLength + 1023) / 1024;

// The third unit has to be there even though most of it is cut off, since SampleLength ends 3000
// bytes into it. Shorter lengths, down to 0, give dumps that end inside or at the edge of an
// earlier unit.
std::vector<std::uint8_t> SampleImage(std::size_t length = SampleLength) {
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x0010).SetEntry(2, 0x0011);
  dump.AddUnit().SetEntry(1, 0x0011).SetEntry(7, 0x01A7);
  dump.AddUnit().SetEntry(1, 0x0012);
  return Prefix(dump.bytes(), length);
}

// Runs quarnix3-merge in the scratch's work folder and checks that nothing
// there changed but the entry `output` (no temporary file either).
tToolRun RunMerge(const tScratch& scratch, std::vector<std::string> arguments,
                  const std::string& output = "out.raw", std::string input = "never read\n",
                  std::optional<rlim_t> file_size_limit = {}) {
  // Taken before the run, so that files a test prepared itself do not count as changes.
  std::map<std::string, std::string> before = Snapshot(scratch.work());
  const tToolRun run = RunTool(scratch, {.arguments = std::move(arguments),
                                         .command = ProgramCommand("quarnix3-merge", true),
                                         .input = std::move(input),
                                         .error_output = tErrorOutputMode::Captured,
                                         .file_size_limit = file_size_limit,
                                         .timeout = 60s});
  // These checks do not stop the test: the run is returned even after a failure, and the caller's
  // own expectations are still evaluated.
  EXPECT_FALSE(run.timed_out);
  std::map<std::string, std::string> after = Snapshot(scratch.work());
  // The entry is taken out of both snapshots, because it may exist before the run, after it, or
  // both times with other contents. Callers that expect nothing to be written pass "" as `output`;
  // no file has that name, so the whole folder must then be unchanged, a file already standing at
  // the output's place included.
  before.erase(output);
  after.erase(output);
  EXPECT_EQ(after, before) << "the run changed more than " << output;
  return run;
}

// Pads to at least four digits. Offsets within a block end at 1023, which gives "03FF", so ranges
// always have the same width.
std::string Hex4(std::size_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04zX", value);
  return text;
}

// "0010-0013, 0100-0100": the runs of `offsets`, ascending offsets within
// a block.
std::string RangesText(const std::set<std::size_t>& offsets) {
  std::string text;
  // The loop header has no increment, because the inner loop moves `at` past the run, onto the
  // first offset that does not continue it. For {1, 2, 5} the first pass takes 1 and 2 and leaves
  // `at` on 5, giving "0001-0002", and the second adds ", 0005-0005". An empty set gives "".
  for (auto at = offsets.begin(); at != offsets.end();) {
    const std::size_t first = *at;
    std::size_t last = first;
    while (++at != offsets.end() && *at == last + 1) last = *at;
    text += (text.empty() ? "" : ", ") + Hex4(first) + "-" + Hex4(last);
  }
  return text;
}

// The summary line that ends the report. The block total is the sum of the three counts, so a
// caller must count each block under exactly one of them: Summary(3, 514, 0, 1) reads "3 reads,
// 515 blocks: 514 agree, 0 by majority, 1 without a majority". Only a total of 1 takes the
// singular; 0 gives "0 blocks".
std::string Summary(std::size_t reads, std::size_t agree, std::size_t by_majority,
                    std::size_t without) {
  const std::size_t blocks = agree + by_majority + without;
  return std::to_string(reads) + " reads, " + std::to_string(blocks) +
         (blocks == 1 ? " block: " : " blocks: ") + std::to_string(agree) + " agree, " +
         std::to_string(by_majority) + " by majority, " + std::to_string(without) +
         " without a majority";
}

// Damage at `offsets` of one read: one bit of each byte flipped.
std::vector<std::uint8_t> Damaged(std::vector<std::uint8_t> image,
                                  const std::set<std::size_t>& offsets, std::mt19937& random) {
  // `%` binds tighter than `<<`, so this shifts by 0 to 7 and sets one bit. XOR with a single bit
  // always changes the byte, so every offset in the set is a real difference from the clean image.
  // The image came in by value and the caller's copy stays clean.
  for (const std::size_t at : offsets) image[at] ^= static_cast<std::uint8_t>(1u << random() % 8);
  return image;
}

// The report lines of reads damaged at `damage` (read number from 1, each
// with its offsets in the image), each outvoted, and the summary.
std::string ExpectedReport(std::size_t reads,
                           const std::map<std::size_t, std::set<std::size_t>>& damage) {
  // Regroups the damage from per read to per block, then per read, then by offset within the
  // block. The ordered maps yield the lines by ascending block and, within a block, by ascending
  // read number. Offset 0x40410 goes under block 0x40400 as 0x010.
  std::map<std::size_t, std::map<std::size_t, std::set<std::size_t>>> by_block;
  for (const auto& [read, offsets] : damage)
    for (const std::size_t at : offsets) by_block[at / 1024 * 1024][read].insert(at % 1024);
  std::vector<std::string> lines;
  for (const auto& [block, per_read] : by_block)
    for (const auto& [read, offsets] : per_read)
      lines.push_back(Hex8(static_cast<std::uint32_t>(block)) + ": read " + std::to_string(read) +
                      " outvoted at bytes " + RangesText(offsets));
  // A block damaged in several reads has one line for each of them but counts once here. The 0 for
  // blocks without a majority holds only if no byte is damaged in so many reads that the clean
  // value loses its majority; with three reads, at most one may be wrong at any byte.
  lines.push_back(Summary(reads, SampleBlocks - by_block.size(), by_block.size(), 0));
  return Lines(lines);
}

// Random bytes of the image, their count given, with a run of four and the
// last byte among them.
std::set<std::size_t> RandomOffsets(std::mt19937& random, std::size_t count) {
  // The four neighbours make a range longer than one byte certain to occur in the report, and the
  // last byte puts damage in the cut block.
  std::set<std::size_t> offsets = {0x40410, 0x40411, 0x40412, 0x40413, SampleLength - 1};
  // Both bounds are inclusive, hence the - 1. The set drops repeated draws, so the loop runs until
  // there are `count` different offsets; a count below five still returns the five fixed ones.
  std::uniform_int_distribution<std::size_t> anywhere(0, SampleLength - 1);
  while (offsets.size() < count) offsets.insert(anywhere(random));
  return offsets;
}

TEST(CliMergeVote, TwoCopiesOfADumpMergeIntoTheDump) {
  for (const std::size_t length : {SampleLength, std::size_t{0x40000}, std::size_t{1000},
                                   std::size_t{0}}) {
    SCOPED_TRACE(length);
    tScratch scratch;
    WriteBytes(scratch.WorkPath("d.raw"), SampleImage(length));
    WriteBytes(scratch.WorkPath("e.raw"), SampleImage(length));
    const tToolRun run = RunMerge(scratch, {"-o", "out.raw", "d.raw", "e.raw"});
    EXPECT_EQ(run.exit_status, 0) << run.error_output;
    EXPECT_EQ(run.output, Lines({Summary(2, (length + 1023) / 1024, 0, 0)}));
    EXPECT_EQ(run.error_output, "");
    EXPECT_TRUE(ReadBytes(scratch.WorkPath("out.raw")) == SampleImage(length));
  }
}

// Whichever read carries the damage, the first among them, whose storage
// becomes the output, or one given on standard input, the merge is the
// clean dump, and each damaged block is named once with that read.
TEST(CliMergeVote, FlippedBitsInOneOfThreeReadsAreOutvoted) {
  struct tCase {
    std::size_t damaged;  // from 1
    bool on_standard_input;
  } const cases[] = {{1, false}, {2, false}, {3, false}, {1, true}, {3, true}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "read " << c.damaged << (c.on_standard_input ? " on standard input" : ""));
    tScratch scratch;
    // A fixed seed for each case makes a failure repeatable. The offsets are drawn first and the
    // flipped bits after them from the same generator, so changing the order of the draws changes
    // the damage.
    std::mt19937 random(static_cast<unsigned>(c.damaged));
    const std::vector<std::uint8_t> clean = SampleImage();
    const std::set<std::size_t> offsets = RandomOffsets(random, 40);
    std::vector<std::string> arguments = {"-o", "out.raw"};
    std::string input = "never read\n";
    for (std::size_t read = 1; read <= 3; ++read) {
      const std::vector<std::uint8_t> bytes = read == c.damaged ? Damaged(clean, offsets, random) : clean;
      if (read == c.damaged && c.on_standard_input) {
        // The "-" takes the damaged read's place among the arguments and no file is written for
        // it. Reads are numbered by their position, so the report must still name it as c.damaged.
        arguments.push_back("-");
        input = AsText(bytes);
        continue;
      }
      const std::string name = "r" + std::to_string(read) + ".raw";
      WriteBytes(scratch.WorkPath(name), bytes);
      arguments.push_back(name);
    }
    const tToolRun run = RunMerge(scratch, arguments, "out.raw", input);
    EXPECT_EQ(run.exit_status, 1) << run.error_output;
    EXPECT_EQ(run.output, ExpectedReport(3, {{c.damaged, offsets}}));
    EXPECT_EQ(run.error_output, "");
    EXPECT_TRUE(ReadBytes(scratch.WorkPath("out.raw")) == clean);
  }
}

// Each read damaged where the others are not, three times in one block as
// well: no read holds that block, yet each of its bytes has a majority.
TEST(CliMergeVote, ThreeReadsDamagedAtDifferentPlacesGiveTheCleanDump) {
  tScratch scratch;
  std::mt19937 random(25);
  const std::vector<std::uint8_t> clean = SampleImage();
  const std::set<std::size_t> all = RandomOffsets(random, 60);
  // All four offsets lie in the block at 0x800, which ends at 0xBFF, so the report has three lines
  // for that block while the summary counts it once.
  std::map<std::size_t, std::set<std::size_t>> damage = {
      {1, {0x800, 0x801}}, {2, {0x9FF}}, {3, {0x850}}};
  std::size_t turn = 0;
  // Deals the ascending offsets out in turn, 20 to each read. The run 0x40410 to 0x40413 is
  // thereby split: neighbouring bytes are damaged in different reads, and the first and fourth in
  // the same one.
  for (const std::size_t at : all) damage[1 + turn++ % 3].insert(at);
  for (std::size_t read = 1; read <= 3; ++read)
    WriteBytes(scratch.WorkPath("r" + std::to_string(read) + ".raw"),
               Damaged(clean, damage[read], random));
  const tToolRun run = RunMerge(scratch, {"-o", "out.raw", "r1.raw", "r2.raw", "r3.raw"});
  EXPECT_EQ(run.exit_status, 1) << run.error_output;
  EXPECT_EQ(run.output, ExpectedReport(3, damage));
  EXPECT_EQ(run.error_output, "");
  EXPECT_TRUE(ReadBytes(scratch.WorkPath("out.raw")) == clean);
}

// A byte where every read holds another value has no majority: without
// --prefer the report says where to read again and OUT is as it was;
// with it, the byte comes from that read and the report says so. With two
// reads, every difference is such a byte.
TEST(CliMergeVote, AByteWithoutAMajorityIsFilledOnlyFromThePreferredRead) {
  constexpr std::size_t At = 0x4A401;
  const std::string block = "0004A400";
  const std::string not_written =
      "quarnix3-merge: out.raw: not written: bytes without a majority in 1 block; --prefer N "
      "fills them from read N\n";
  struct tCase {
    std::vector<std::string> arguments;
    int status;
    std::string output;
    std::string error_output;
    int filled_from_file;  // K of the file rK.raw whose byte OUT holds at At; 0: OUT as it was
  } const cases[] = {
      {{"--force", "-o", "out.raw", "r1.raw", "r2.raw", "r3.raw"}, 2,
       Lines({block + ": no majority at bytes 0001-0001", Summary(3, SampleBlocks - 1, 0, 1)}),
       not_written, 0},
      {{"--prefer", "2", "--force", "-o", "out.raw", "r1.raw", "r2.raw", "r3.raw"}, 1,
       Lines({block + ": no majority at bytes 0001-0001",
              block + ": bytes 0001-0001 taken from read 2", Summary(3, SampleBlocks - 1, 0, 1)}),
       "", 2},
      {{"--force", "-o", "out.raw", "r1.raw", "r3.raw"}, 2,
       Lines({block + ": no majority at bytes 0001-0001", Summary(2, SampleBlocks - 1, 0, 1)}),
       not_written, 0},
      {{"--prefer=02", "--force", "-o", "out.raw", "r1.raw", "r3.raw"}, 1,
       Lines({block + ": no majority at bytes 0001-0001",
              block + ": bytes 0001-0001 taken from read 2", Summary(2, SampleBlocks - 1, 0, 1)}),
       "", 3},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    tScratch scratch;
    std::vector<std::vector<std::uint8_t>> reads(3, SampleImage());
    for (std::size_t k = 0; k < 3; ++k) {
      reads[k][At] = static_cast<std::uint8_t>(0xA0 + k);
      WriteBytes(scratch.WorkPath("r" + std::to_string(k + 1) + ".raw"), reads[k]);
    }
    WriteFile(scratch.WorkPath("out.raw"), "old");
    const tToolRun run = RunMerge(scratch, c.arguments);
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.error_output, WithEol(c.error_output));
    if (c.filled_from_file == 0)
      EXPECT_EQ(ReadFile(scratch.WorkPath("out.raw")), "old");
    else
      EXPECT_TRUE(ReadBytes(scratch.WorkPath("out.raw")) == reads[c.filled_from_file - 1]);
  }
}

// Bytes without a majority and no --prefer: the temporary file is gone
// before the report that says so, so a reader that stops early leaves
// none behind, and OUT as it was. Its signal ends the run (status 141
// from a shell); where SIGPIPE is blocked, and on Windows, the run ends
// quietly with 2.
TEST(CliMergeVote, AReaderGoneBeforeTheReportOfNoMajorityLeavesNoTemporaryFile) {
  for (const bool blocked : {false, true}) {
    if (blocked && TargetIsWindows()) continue;
    SCOPED_TRACE(blocked ? "SIGPIPE blocked" : "SIGPIPE as a shell leaves it");
    tScratch scratch;
    std::vector<std::uint8_t> image = SampleImage();
    WriteBytes(scratch.WorkPath("r1.raw"), image);
    image[0x4A401] ^= 1;
    WriteBytes(scratch.WorkPath("r2.raw"), image);
    WriteFile(scratch.WorkPath("out.raw"), "old");
    const tToolRun run =
        RunTool(scratch, {.arguments = {"--force", "-o", "out.raw", "r1.raw", "r2.raw"},
                          .command = ProgramCommand("quarnix3-merge"),
                          .input = "never read\n",
                          .output = tOutputMode::ClosedPipe,
                          .error_output = tErrorOutputMode::Captured,
                          .sigpipe_blocked = blocked,
                          .timeout = 60s});
    EXPECT_EQ(run.exit_status, blocked || TargetIsWindows() ? 2 : 128 + SIGPIPE);
    EXPECT_EQ(run.error_output, "");
    EXPECT_EQ(ListDirectory(scratch.work()),
              (std::vector<std::string>{"out.raw", "r1.raw", "r2.raw"}));
    EXPECT_EQ(ReadFile(scratch.WorkPath("out.raw")), "old");
  }
}

TEST(CliMergeRefusal, NamesWhyAndWritesNothing) {
  struct tCase {
    const char* what;
    std::vector<std::string> arguments;
    std::function<void(const tScratch&)> prepare;
    std::string message;
    bool posix_only = false;
    bool windows_only = false;
    std::optional<rlim_t> file_size_limit = {};
  };
  const std::string length = std::to_string(SampleLength);
  const auto nothing = [](const tScratch&) {};
  const std::vector<tCase> cases = {
      {"reads of unequal length",
       {"-o", "out.raw", "a.raw", "short.raw", "b.raw"},
       [](const tScratch& s) { WriteBytes(s.WorkPath("short.raw"), SampleImage(SampleLength - 1024)); },
       "the reads differ in length: a.raw " + length + " bytes, short.raw " +
           std::to_string(SampleLength - 1024) + " bytes, b.raw " + length + " bytes"},
      {"a read in the BEBE form",
       {"-o", "out.raw", "a.raw", "bebe.raw"},
       [](const tScratch& s) {
         std::vector<std::uint8_t> image = SampleImage();
         image[0] = 0xBA;
         image[1] = 0xBE;
         WriteBytes(s.WorkPath("bebe.raw"), image);
       },
       "bebe.raw: Enrty file has BEBE format. Use tidewash tool first. Exiting..."},
      {"a read that is missing", {"-o", "out.raw", "a.raw", "missing.raw"}, nothing,
       "missing.raw: File not found"},
      {"the output is the first read", {"--force", "-o", "a.raw", "a.raw", "b.raw"}, nothing,
       "a.raw: the output would overwrite a.raw"},
      {"the output is a read by another spelling", {"--force", "-o", "./b.raw", "a.raw", "b.raw"},
       nothing, "./b.raw: the output would overwrite b.raw"},
      {"the output is a second link of a read",
       {"--force", "-o", "out.raw", "a.raw", "b.raw"},
       [](const tScratch& s) { link(s.WorkPath("b.raw").c_str(), s.WorkPath("out.raw").c_str()); },
       "out.raw: the output would overwrite b.raw"},
      {"the output is what a read that is a link leads to",
       {"--force", "-o", "b.raw", "a.raw", "l.raw"},
       [](const tScratch& s) { fs::create_symlink("b.raw", s.WorkPath("l.raw")); },
       "b.raw: the output would overwrite l.raw", true},
      // The name inside the message is printed as the names before it are.
      {"the output is a second link of a read whose name holds a line feed",
       {"--force", "-o", "out.raw", "a.raw", "b\nc.raw"},
       [](const tScratch& s) {
         fs::copy_file(s.WorkPath("b.raw"), s.WorkPath("b\nc.raw"));
         fs::create_hard_link(s.WorkPath("b\nc.raw"), s.WorkPath("out.raw"));
       },
       "out.raw: the output would overwrite b\\nc.raw", true},
      {"the output is a link that leads to a read",
       {"--force", "-o", "l.raw", "a.raw", "b.raw"},
       [](const tScratch& s) { fs::create_symlink("b.raw", s.WorkPath("l.raw")); },
       "l.raw: the output would overwrite b.raw", true},
      // wine gives a standard input handle no identity (doc/windows.md).
      {"the output is the file standard input reads",
       {"--force", "-o", "../stdin", "a.raw", "-"}, nothing,
       "../stdin: the output would overwrite standard input", true},
      {"the output is a read named in other letters", {"--force", "-o", "B.RAW", "a.raw", "b.raw"},
       nothing, "B.RAW: the output would overwrite b.raw", false, true},
      // One file counts once, whatever names lead to it.
      {"one read given twice", {"-o", "out.raw", "a.raw", "./a.raw", "b.raw"}, nothing,
       "./a.raw: the same file as read 1 (a.raw)"},
      {"one name given twice", {"-o", "out.raw", "a.raw", "b.raw", "a.raw"}, nothing,
       "a.raw: the same file as read 1 (a.raw)"},
      {"a second link of a read", {"-o", "out.raw", "a.raw", "b.raw", "c.raw"},
       [](const tScratch& s) { fs::create_hard_link(s.WorkPath("b.raw"), s.WorkPath("c.raw")); },
       "c.raw: the same file as read 2 (b.raw)"},
      {"a symbolic link to a read", {"-o", "out.raw", "l.raw", "a.raw", "b.raw"},
       [](const tScratch& s) { fs::create_symlink("a.raw", s.WorkPath("l.raw")); },
       "a.raw: the same file as read 1 (l.raw)", true},
      {"standard input read from a read", {"-o", "out.raw", "../stdin", "a.raw", "-"}, nothing,
       "standard input: the same file as read 1 (../stdin)", true},
      {"a read named in other letters", {"-o", "out.raw", "a.raw", "b.raw", "A.RAW"}, nothing,
       "A.RAW: the same file as read 1 (a.raw)", false, true},
      {"a read through the current folder", {"-o", "out.raw", "a.raw", ".\\a.raw", "b.raw"},
       nothing, ".\\a.raw: the same file as read 1 (a.raw)", false, true},
      {"the output exists", {"-o", "out.raw", "a.raw", "b.raw"},
       [](const tScratch& s) { WriteFile(s.WorkPath("out.raw"), "old"); },
       "out.raw: the file exists; --force replaces it"},
      {"the output is a folder", {"--force", "-o", "folder", "a.raw", "b.raw"},
       [](const tScratch& s) { fs::create_directory(s.WorkPath("folder")); },
       "folder: File access denied"},
      {"the output is a folder, without --force", {"-o", "folder", "a.raw", "b.raw"},
       [](const tScratch& s) { fs::create_directory(s.WorkPath("folder")); },
       "folder: File access denied"},
      {"the output is a device", {"--force", "-o", "nul", "a.raw", "b.raw"}, nothing,
       "nul: Not a regular file", false, true},
      {"the output beyond the file-size limit, the old one kept", {"--force", "-o", "out.raw", "a.raw", "b.raw"},
       [](const tScratch& s) { WriteFile(s.WorkPath("out.raw"), "old"); },
       "out.raw: Disk full", true, false, 100000},
  };
  for (const tCase& c : cases) {
    if ((c.posix_only && TargetIsWindows()) || (c.windows_only && !TargetIsWindows())) continue;
    SCOPED_TRACE(c.what);
    tScratch scratch;
    WriteBytes(scratch.WorkPath("a.raw"), SampleImage());
    WriteBytes(scratch.WorkPath("b.raw"), SampleImage());
    c.prepare(scratch);
    const tToolRun run =
        RunMerge(scratch, c.arguments, "", AsText(SampleImage()), c.file_size_limit);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error_output, "quarnix3-merge: " + c.message + Eol());
  }
}

TEST(CliMergeUsage, WrongUsageExitsWithTwo) {
  const std::string usage =
      "Usage: quarnix3-merge [--json] [--prefer N] [--force] -o OUT READ...\n"
      "Run with --help for more information.\n";
  const struct {
    std::vector<std::string> arguments;
    std::string reason;
  } cases[] = {
      {{"a.raw", "b.raw"}, "-o is required"},
      {{"-o", "out.raw"}, "READ is required"},
      {{"-o", "out.raw", "a.raw"}, "at least two READs are needed"},
      {{"-o", "-", "a.raw", "b.raw"},
       "-o -: the output is renamed into place, so it cannot be standard output (name a file "
       "\"-\" as ./-)"},
      {{"-o", "out.raw", "-", "a.raw", "-"}, "only one READ can be -, standard input"},
      {{"--prefer", "0", "-o", "out.raw", "a.raw", "b.raw"},
       "--prefer 0: there is no read of that number"},
      {{"--prefer", "3", "-o", "out.raw", "a.raw", "b.raw"},
       "--prefer 3: there is no read of that number"},
      // N is in decimal, whatever digits lead it: 010 is ten, not eight.
      {{"--prefer", "010", "-o", "out.raw", "a.raw", "b.raw"},
       "--prefer 010: there is no read of that number"},
      {{"--prefer", "08", "-o", "out.raw", "a.raw", "b.raw"},
       "--prefer 08: there is no read of that number"},
      {{"--prefer", "99999999999999999999999", "-o", "out.raw", "a.raw", "b.raw"},
       "--prefer 99999999999999999999999: there is no read of that number"},
      {{"--prefer", "0x2", "-o", "out.raw", "a.raw", "b.raw"},
       "--prefer 0x2: not a number in decimal digits"},
      {{"--prefer=+2", "-o", "out.raw", "a.raw", "b.raw"}, "--prefer +2: not a number in decimal digits"},
      {{"--prefer", " 2", "-o", "out.raw", "a.raw", "b.raw"},
       "--prefer  2: not a number in decimal digits"},
      {{"--prefer", "2.0", "-o", "out.raw", "a.raw", "b.raw"},
       "--prefer 2.0: not a number in decimal digits"},
      {{"--force=1", "-o", "out.raw", "a.raw", "b.raw"}, "--force: takes no value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    tScratch scratch;
    WriteBytes(scratch.WorkPath("a.raw"), SampleImage());
    WriteBytes(scratch.WorkPath("b.raw"), SampleImage());
    const tToolRun run = RunMerge(scratch, c.arguments, "");
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error_output, WithEol("quarnix3-merge: " + c.reason + "\n" + usage));
  }
}

}  // namespace
