// quarnix3-rebuild, the real binary, over trees the real split makes: the
// dump back from its own tree, edits that land where the split took the
// bytes from, files left out and files refused, and an output that is put
// in place whole or not at all, with every input left as it was.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "dump_builder.h"
#include "expected_text.h"
#include "map_model.h"
#include "split_model.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t LastUnit = 0xC0000;
constexpr std::size_t WholeLength = 0x100000;
constexpr std::size_t CutInsideHeader = LastUnit + 700;
constexpr std::size_t CutInsideUsedBlock = LastUnit + 2 * 1024 + 100;  // block 2: 0050
constexpr std::size_t CutInsideFreeBlock = LastUnit + 3 * 1024 + 10;

// Four units: a number that recurs inside the first unit and across units,
// a header entry whose high bits are set, free blocks holding data and one
// erased (unit 0, block 6), an all-zero header (unit 1: 255 blocks of
// number 0000), and a last unit with a used block 2 and a free block 3 that
// the shorter lengths cut.
std::vector<std::uint8_t> SampleImage(std::size_t length = WholeLength) {
  tDumpBuilder dump;
  dump.AddUnit()
      .SetEntry(0, 0x00000001)
      .SetEntry(1, 0x0010)
      .SetEntry(2, 0x0011)
      .SetEntry(3, 0x0010)
      .SetEntry(4, 0x12340040);
  dump.AddUnit();
  for (std::uint32_t index = 0; index < 256; ++index) dump.SetEntry(index, 0);
  dump.AddUnit().SetEntry(1, 0x0011).SetEntry(2, 0x0020).SetEntry(3, 0x0010).SetEntry(5, 0x0040);
  dump.AddUnit().SetEntry(1, 0x0020).SetEntry(2, 0x0050).SetEntry(4, 0x0060);
  std::vector<std::uint8_t> image = dump.bytes();
  std::fill_n(image.begin() + 6 * 1024, 1024, 0xFF);
  image.resize(length);
  return image;
}

const std::size_t SampleLengths[] = {WholeLength, CutInsideHeader, CutInsideUsedBlock,
                                     CutInsideFreeBlock};

// Runs quarnix3-rebuild in the scratch's work folder and checks that
// nothing there changed but the entry `output` (no temporary file either),
// and that no input was read.
tToolRun RunRebuildWith(const tScratch& scratch, tRunOptions options,
                        const std::string& output = "out.raw") {
  options.command = ProgramCommand("quarnix3-rebuild");
  options.error_output = tErrorOutputMode::Captured;
  options.input = "never read\n";
  std::map<std::string, std::string> before = Snapshot(scratch.work());
  const tToolRun run = RunTool(scratch, options);
  std::map<std::string, std::string> after = Snapshot(scratch.work());
  before.erase(output);
  after.erase(output);
  EXPECT_EQ(after, before) << "the run changed more than " << output;
  EXPECT_EQ(run.input_consumed, 0u);
  return run;
}

tToolRun RunRebuild(const tScratch& scratch, std::vector<std::string> arguments) {
  return RunRebuildWith(scratch, {.arguments = std::move(arguments)});
}

// Writes `image` as `name` in the work folder and splits it there with
// quarnix3, into "_" + name.
void WriteAndSplit(const tScratch& scratch, const std::vector<std::uint8_t>& image,
                   const std::string& name = "d.raw") {
  WriteBytes(scratch.WorkPath(name), image);
  const tToolRun split = RunTool(scratch, {.arguments = {name}, .input = "\n"});
  ASSERT_EQ(split.exit_status, 0) << split.output;
  fs::remove(scratch.WorkPath(name + ".log"));
}

std::string Hex(const char* format, std::size_t value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The file of the split's tree, or of a placed-block folder, that holds the
// block of `image` at `start`.
std::string HolderOf(const std::vector<std::uint8_t>& image, std::size_t start) {
  const std::size_t unit = start - start % 0x40000;
  if (start == unit) return Hex("_%08zX", unit);
  const std::size_t entry = unit + (start - unit) / 1024 * 4;
  const unsigned number = image[entry] | image[entry + 1] << 8;
  if (number == 0xFFFF) return Hex("FFFF@%08zX", start);
  std::size_t kept = 0;
  for (const tUsedBlock& block : UsedBlocks(image))
    if (block.number == number) kept = block.offset;
  return kept == start ? Hex("%04zX", number) : Hex("%04zX@", number) + Hex("%08zX", start);
}

std::string CountLine(std::size_t count, const std::string& dump) {
  return std::to_string(count) + (count == 1 ? " block differs from " : " blocks differ from ") +
         dump;
}

TEST(CliRebuildRoundTrip, TheSplitOfADumpGivesItBackByteForByte) {
  for (const std::size_t length : SampleLengths) {
    SCOPED_TRACE(testing::Message() << "length 0x" << std::hex << length);
    tScratch scratch;
    const std::vector<std::uint8_t> image = SampleImage(length);
    WriteAndSplit(scratch, image);
    const tToolRun run = RunRebuild(scratch, {"-o", "out.raw", "d.raw"});
    EXPECT_EQ(run.exit_status, 0) << run.error_output;
    EXPECT_EQ(run.output, Lines({CountLine(0, "d.raw")}));
    EXPECT_EQ(run.error_output, "");
    EXPECT_TRUE(ReadBytes(scratch.WorkPath("out.raw")) == image);
  }
}

// Over a dump of the same length holding nothing but FF, the tree and the
// superseded and free blocks that quarnix3-map writes give every byte of
// the dump back, and each block is named with the file that gave it.
TEST(CliRebuildRoundTrip, TreeAndPlacedBlocksFillAnErasedDump) {
  for (const std::size_t length : SampleLengths) {
    SCOPED_TRACE(testing::Message() << "length 0x" << std::hex << length);
    tScratch scratch;
    const std::vector<std::uint8_t> image = SampleImage(length);
    WriteAndSplit(scratch, image);
    WriteBytes(scratch.WorkPath("erased.raw"), std::vector<std::uint8_t>(length, 0xFF));
    const tToolRun map =
        RunTool(scratch, {.arguments = {"--superseded", "old", "--free", "free", "d.raw"},
                          .command = ProgramCommand("quarnix3-map"),
                          .input = ""});
    ASSERT_EQ(map.exit_status, 0);
    const tToolRun run = RunRebuild(scratch, {"--tree", "_d.raw", "--blocks", "old", "--blocks",
                                              "free", "-o", "out.raw", "erased.raw"});
    EXPECT_EQ(run.exit_status, 0) << run.error_output;
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < length; start += 1024) {
      const std::vector<std::uint8_t> block(
          image.begin() + static_cast<std::ptrdiff_t>(start),
          image.begin() + static_cast<std::ptrdiff_t>(std::min(start + 1024, length)));
      if (!IsErased(block)) lines.push_back(HolderOf(image, start) + " at " + Hex("%08zX", start));
    }
    lines.push_back(CountLine(lines.size(), "erased.raw"));
    EXPECT_EQ(run.output, Lines(lines));
    EXPECT_EQ(run.error_output, "");
    EXPECT_TRUE(ReadBytes(scratch.WorkPath("out.raw")) == image);
  }
}

TEST(CliRebuildEdits, AnEditedBlockChangesOnlyTheOccurrenceTheSplitKept) {
  struct tCase {
    std::size_t length;
    const char* file;
    std::size_t byte;  // within the file
    std::size_t kept;  // where the split took it from
  } const cases[] = {
      {WholeLength, "0010", 5, 0x80C00},          // recurs in unit 0 and across units
      {WholeLength, "0000", 1023, 0x7FC00},       // 255 times in the all-zero header's unit
      {CutInsideUsedBlock, "0050", 99, 0xC0800},  // cut by the end of the dump
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.file);
    tScratch scratch;
    const std::vector<std::uint8_t> image = SampleImage(c.length);
    WriteAndSplit(scratch, image);
    const std::string edited = scratch.WorkPath(std::string("_d.raw/") + c.file);
    std::vector<std::uint8_t> bytes = ReadBytes(edited);
    bytes[c.byte] ^= 0x5A;
    WriteBytes(edited, bytes);
    const tToolRun run = RunRebuild(scratch, {"-o", "out.raw", "d.raw"});
    EXPECT_EQ(run.exit_status, 0) << run.error_output;
    EXPECT_EQ(run.output,
              Lines({std::string(c.file) + " at " + Hex("%08zX", c.kept), CountLine(1, "d.raw")}));
    EXPECT_EQ(run.error_output, "");
    std::vector<std::uint8_t> expected = image;
    expected[c.kept + c.byte] ^= 0x5A;
    EXPECT_TRUE(ReadBytes(scratch.WorkPath("out.raw")) == expected);
  }
}

// Swapping two entries of unit 2's header swaps where 0011 and 0040 are
// kept, so their files go to each other's block; the split of the result
// gives back every file of the edited tree.
TEST(CliRebuildEdits, AnEditedHeaderMovesWhereTheBlockFilesGo) {
  tScratch scratch;
  const std::vector<std::uint8_t> image = SampleImage();
  WriteAndSplit(scratch, image);
  const std::string header = scratch.WorkPath("_d.raw/_00080000");
  std::vector<std::uint8_t> edited_header = ReadBytes(header);
  std::swap_ranges(edited_header.begin() + 4, edited_header.begin() + 8,
                   edited_header.begin() + 20);
  WriteBytes(header, edited_header);
  const tFileContents tree = ReadTree(scratch.WorkPath("_d.raw"));

  const tToolRun run = RunRebuild(scratch, {"-o", "out.raw", "d.raw"});
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  EXPECT_EQ(run.output, Lines({"_00080000 at 00080000", "0040 at 00080400", "0011 at 00081400",
                               CountLine(3, "d.raw")}));
  EXPECT_EQ(run.error_output, "");
  std::vector<std::uint8_t> expected = image;
  std::copy(edited_header.begin(), edited_header.end(), expected.begin() + 0x80000);
  std::swap_ranges(expected.begin() + 0x80400, expected.begin() + 0x80800,
                   expected.begin() + 0x81400);
  EXPECT_TRUE(ReadBytes(scratch.WorkPath("out.raw")) == expected);

  const tToolRun split = RunTool(scratch, {.arguments = {"out.raw"}, .input = "\n"});
  ASSERT_EQ(split.exit_status, 0);
  const tFileContents resplit = ReadTree(scratch.WorkPath("_out.raw"));
  for (const auto& [name, bytes] : tree) {
    SCOPED_TRACE(name);
    ASSERT_EQ(resplit.count(name), 1u);
    EXPECT_TRUE(resplit.at(name) == bytes);
  }
}

// Every kind of file left out, at once: each is named on standard error,
// the folder's in name order, none is read (each would be refused for its
// length), and the rest is rebuilt; a file missing from the tree is no
// file left out.
TEST(CliRebuildLeftOut, NamesEachFileItDoesNotTakeAndRebuildsTheRest) {
  tScratch scratch;
  const std::vector<std::uint8_t> image = SampleImage();
  WriteAndSplit(scratch, image);
  const std::string tree = scratch.WorkPath("_d.raw") + "/";
  for (const char* name : {"_00100000", "_00000400", "01A8", "FFFF", "0010@00000400", "notes.txt"})
    WriteFile(tree + name, "short");
  fs::create_directory(tree + "sub");
  // A number the headers name but the tree lacks keeps the dump's bytes,
  // and a folder of its name is no file of it.
  fs::remove(tree + "0011");
  fs::create_directory(tree + "0011");
  // Unit 3's block 2 made free: no header names 0050 any more.
  std::vector<std::uint8_t> header = ReadBytes(tree + "_000C0000");
  header[8] = header[9] = 0xFF;
  WriteBytes(tree + "_000C0000", header);
  fs::create_directory(scratch.WorkPath("more"));
  for (const char* name : {"0010", "_00000000", "README"})
    WriteFile(scratch.WorkPath("more/") + name, "short");
  fs::create_directory(scratch.WorkPath("more/0010@00000400"));

  const tToolRun run = RunRebuild(scratch, {"--blocks", "more", "-o", "out.raw", "d.raw"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, Lines({"_000C0000 at 000C0000", CountLine(1, "d.raw")}));
  const std::string t = "quarnix3-rebuild: _d.raw" + Separator(), m = "quarnix3-rebuild: more" + Separator();
  EXPECT_EQ(
      run.error_output,
      Lines({t + "0010@00000400: left out: placed blocks are taken from --blocks folders only",
             t + "0011: left out: not a split file",
             t + "0050: left out: no header names 0050", t + "01A8: left out: no header names 01A8",
             t + "FFFF: left out: FFFF marks free blocks, which the split writes no file of",
             t + "_00000400: left out: the dump has no unit there",
             t + "_00100000: left out: the dump has no unit there",
             t + "notes.txt: left out: not a split file", t + "sub: left out: not a split file",
             m + "0010: left out: header and block files are taken from the tree only",
             m + "0010@00000400: left out: not a split file",
             m + "README: left out: not a split file",
             m + "_00000000: left out: header and block files are taken from the tree only"}));
  std::vector<std::uint8_t> expected = image;
  expected[LastUnit + 8] = expected[LastUnit + 9] = 0xFF;
  EXPECT_TRUE(ReadBytes(scratch.WorkPath("out.raw")) == expected);
}

TEST(CliRebuildRefusal, NamesTheFileAndWhyAndWritesNothing) {
  struct tCase {
    const char* what;
    std::vector<std::string> arguments;
    std::function<void(const tScratch&)> prepare;
    std::string message;
    std::size_t length = WholeLength;
    tRunOptions limits = {};
    bool posix_only = false;
    bool windows_only = false;
  };
  const auto write = [](const char* name, std::size_t size) {
    return [=](const tScratch& s) {
      fs::create_directories(fs::path(s.WorkPath(name)).parent_path());
      WriteFile(s.WorkPath(name), std::string(size, 'x'));
    };
  };
  const auto placed = [&](const char* name) { return write(name, 1024); };
  const std::vector<std::string> with_blocks = {"--blocks", "b", "-o", "out.raw", "d.raw"};
  const std::vector<std::string> forced = {"--force", "-o", "out.raw", "d.raw"};
  const std::vector<tCase> cases = {
      {"header of another length",
       {"-o", "out.raw", "d.raw"},
       write("_d.raw/_00000000", 1000),
       "_d.raw" + Separator() +
           "_00000000: wrong length: 1000 bytes where the dump holds 1024 at 00000000"},
      {"block longer than the cut unit holds",
       {"-o", "out.raw", "d.raw"},
       write("_d.raw/0050", 1024),
       "_d.raw" + Separator() +
           "0050: wrong length: more than 100 bytes where the dump holds 100 at 000C0800",
       CutInsideUsedBlock},
      {"the first in name order of two files of another length",
       {"-o", "out.raw", "d.raw"},
       [&](const tScratch& s) {
         write("_d.raw/0060", 1)(s);
         write("_d.raw/0010", 2)(s);
       },
       "_d.raw" + Separator() + "0010: wrong length: 2 bytes where the dump holds 1024 at 00080C00"},
      {"placed block of another length", with_blocks, write("b/0010@00000400", 10),
       "b" + Separator() + "0010@00000400: wrong length: 10 bytes where the dump holds 1024 at 00000400"},
      {"placed block off a block's start", with_blocks, placed("b/0010@00000401"),
       "b" + Separator() + "0010@00000401: 00000401 is not the offset of a block 1 to 255 of the dump"},
      {"placed block on a header", with_blocks, placed("b/FFFF@00040000"),
       "b" + Separator() + "FFFF@00040000: 00040000 is not the offset of a block 1 to 255 of the dump"},
      {"placed block past the end", with_blocks, placed("b/FFFF@00100000"),
       "b" + Separator() + "FFFF@00100000: 00100000 is not the offset of a block 1 to 255 of the dump"},
      {"placed block the header names otherwise", with_blocks, placed("b/0011@00000400"),
       "b" + Separator() + "0011@00000400: the header names 0010 at 00000400, not 0011"},
      {"placed block where the tree's file goes", with_blocks, placed("b/0010@00080C00"),
       "b" + Separator() + "0010@00080C00: _d.raw" + Separator() + "0010 also fills 00080C00"},
      {"one placed block in two folders",
       {"--blocks", "a", "--blocks", "b", "-o", "out.raw", "d.raw"},
       [&](const tScratch& s) {
         placed("a/0010@00000400")(s);
         placed("b/0010@00000400")(s);
       },
       "b" + Separator() + "0010@00000400: a" + Separator() + "0010@00000400 also fills 00000400"},
      {"dump in the BEBE form",
       {"-o", "out.raw", "d.raw"},
       [](const tScratch& s) {
         std::vector<std::uint8_t> image = SampleImage();
         image[0] = 0xBA;
         image[1] = 0xBE;
         WriteBytes(s.WorkPath("d.raw"), image);
       },
       "d.raw: Enrty file has BEBE format. Use tidewash tool first. Exiting..."},
      {"no tree",
       {"--tree", "missing", "-o", "out.raw", "d.raw"},
       [](const tScratch&) {},
       "missing: no folder of that name"},
      {"a file where a placed-block folder should be", with_blocks, write("b", 10),
       "b: no folder of that name"},
      {"output exists",
       {"-o", "out.raw", "d.raw"},
       write("out.raw", 10),
       "out.raw: the file exists; --force replaces it"},
      // Something stands there, even where it leads nowhere.
      {"output is a link that leads nowhere",
       {"-o", "out.raw", "d.raw"},
       [](const tScratch& s) { fs::create_symlink("missing.raw", s.WorkPath("out.raw")); },
       "out.raw: the file exists; --force replaces it",
       WholeLength,
       {},
       true},
      {"output is the dump",
       {"-o", "d.raw", "d.raw"},
       [](const tScratch&) {},
       "d.raw: the output would overwrite the dump"},
      {"output is the dump, forced",
       {"--force", "-o", "d.raw", "d.raw"},
       [](const tScratch&) {},
       "d.raw: the output would overwrite the dump"},
      {"output is a second link of the dump",
       {"--force", "-o", "out.raw", "d.raw"},
       [](const tScratch& s) { link(s.WorkPath("d.raw").c_str(), s.WorkPath("out.raw").c_str()); },
       "out.raw: the output would overwrite the dump"},
      {"output is the dump named in other case",
       {"--force", "-o", "D.RAW", "d.raw"},
       [](const tScratch&) {},
       "D.RAW: the output would overwrite the dump",
       WholeLength,
       {},
       false,
       true},
      {"output is a file of the tree",
       {"--force", "-o", "_d.raw/0010", "d.raw"},
       [](const tScratch&) {},
       "_d.raw/0010: the output would overwrite _d.raw" + Separator() + "0010"},
      {"output is a second link of a placed block",
       {"--blocks", "b", "--force", "-o", "out.raw", "d.raw"},
       [&](const tScratch& s) {
         placed("b/0010@00000400")(s);
         link(s.WorkPath("b/0010@00000400").c_str(), s.WorkPath("out.raw").c_str());
       },
       "out.raw: the output would overwrite b" + Separator() + "0010@00000400"},
      // What is read through a link is the file the link leads to.
      {"a tree file that is a link to the output",
       {"--force", "-o", "keep.bin", "d.raw"},
       [&](const tScratch& s) {
         write("keep.bin", 1024)(s);
         fs::remove(s.WorkPath("_d.raw/0010"));
         fs::create_symlink("../keep.bin", s.WorkPath("_d.raw/0010"));
       },
       "keep.bin: the output would overwrite _d.raw" + Separator() + "0010"},
      {"a placed block that is a link to the output",
       {"--blocks", "b", "--force", "-o", "keep.bin", "d.raw"},
       [&](const tScratch& s) {
         write("keep.bin", 1024)(s);
         fs::create_directory(s.WorkPath("b"));
         fs::create_symlink("../keep.bin", s.WorkPath("b/0010@00000400"));
       },
       "keep.bin: the output would overwrite b" + Separator() + "0010@00000400"},
      {"the dump is a link and the output its name",
       {"--force", "-o", "l.raw", "l.raw"},
       [](const tScratch& s) {
         fs::create_directory(s.WorkPath("a"));
         fs::rename(s.WorkPath("d.raw"), s.WorkPath("a/e.raw"));
         fs::create_symlink("a/e.raw", s.WorkPath("l.raw"));
       },
       "l.raw: the output would overwrite the dump"},
      {"a socket as the dump",
       {"--tree", "_d.raw", "-o", "out.raw", "socket"},
       [](const tScratch& s) { MakeSocket(s.WorkPath("socket")); },
       "socket: Not a regular file",
       WholeLength,
       {},
       true},
      {"output in a folder nobody may write",
       {"-o", "ro/out.raw", "d.raw"},
       [](const tScratch& s) { mkdir(s.WorkPath("ro").c_str(), 0555); },
       "ro/out.raw: File access denied",
       WholeLength,
       {.unprivileged = true},
       true},
      {"output beyond the file-size limit",
       {"-o", "out.raw", "d.raw"},
       [](const tScratch&) {},
       "out.raw: Disk full",
       WholeLength,
       {.file_size_limit = 100000},
       true},
      {"old output beyond the file-size limit",
       forced,
       write("out.raw", 10),
       "out.raw: Disk full",
       WholeLength,
       {.file_size_limit = 100000},
       true},
  };
  for (const tCase& c : cases) {
    if ((c.posix_only && TargetIsWindows()) || (c.windows_only && !TargetIsWindows())) continue;
    SCOPED_TRACE(c.what);
    tScratch scratch;
    WriteAndSplit(scratch, SampleImage(c.length));
    c.prepare(scratch);
    tRunOptions options = c.limits;
    options.arguments = c.arguments;
    const tToolRun run = RunRebuildWith(scratch, options, "");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error_output, "quarnix3-rebuild: " + c.message + Eol());
  }
}

TEST(CliRebuildOutput, ForceReplacesALongerOldFileWhole) {
  tScratch scratch;
  const std::vector<std::uint8_t> image = SampleImage(CutInsideFreeBlock);
  WriteAndSplit(scratch, image);
  WriteFile(scratch.WorkPath("out.raw"), std::string(3 << 20, 'o'));
  const tToolRun run = RunRebuild(scratch, {"--force", "-o", "out.raw", "d.raw"});
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  EXPECT_EQ(run.output, Lines({CountLine(0, "d.raw")}));
  EXPECT_TRUE(ReadBytes(scratch.WorkPath("out.raw")) == image);
}

// The temporary file beside a name near the longest a name may be (255
// bytes) has a short name of its own, so any name that can be written can
// be rebuilt into.
TEST(CliRebuildOutput, ANameNearTheLongestIsWrittenAsAnyOther) {
  for (const std::size_t length : {239u, 242u, 255u}) {
    SCOPED_TRACE(length);
    tScratch scratch;
    const std::vector<std::uint8_t> image = SampleImage(CutInsideHeader);
    WriteAndSplit(scratch, image);
    const std::string output = std::string(length - 4, 'o') + ".raw";
    const tToolRun run = RunRebuildWith(scratch, {.arguments = {"-o", output, "d.raw"}}, output);
    EXPECT_EQ(run.exit_status, 0) << run.error_output;
    EXPECT_EQ(run.output, Lines({CountLine(0, "d.raw")}));
    EXPECT_TRUE(fs::exists(scratch.WorkPath(output)) && ReadBytes(scratch.WorkPath(output)) == image);
  }
}

// What the output would take the place of is checked before anything is
// read or written: a device, which the rename would swap for a file, is
// refused, and so is a folder, for what it is with --force or without;
// the device stays as it was.
TEST(CliRebuildRefusal, ADeviceOrAFolderAtTheOutputIsNeverReplaced) {
  std::vector<std::pair<std::string, std::string>> cases = {{"folder", "File access denied"}};
  if (TargetIsWindows()) {
    for (const char* device : {"nul", "aux", "com1", "nul.raw", "nul .raw"})
      cases.emplace_back(device, "Not a regular file");
  } else {
    cases.emplace_back("null", "Not a regular file");
  }
  for (const auto& [output, message] : cases)
  for (const bool force : {true, false}) {
    SCOPED_TRACE(output + (force ? " with --force" : " without --force"));
    tScratch scratch;
    WriteAndSplit(scratch, SampleImage(CutInsideHeader));
    fs::create_directory(scratch.WorkPath("folder"));
    if (!TargetIsWindows() && mknod(scratch.WorkPath("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
      GTEST_SKIP() << "no device can be made here: " << std::strerror(errno);
    std::vector<std::string> arguments = {"-o", output, "d.raw"};
    if (force) arguments.insert(arguments.begin(), "--force");
    const tToolRun run = RunRebuildWith(scratch, {.arguments = arguments}, output);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error_output, WithEol("quarnix3-rebuild: " + output + ": " + message + "\n"));
    if (!TargetIsWindows() && output == "null") {
      struct stat status;
      ASSERT_EQ(lstat(scratch.WorkPath("null").c_str(), &status), 0);
      EXPECT_TRUE(S_ISCHR(status.st_mode));
    }
  }
}

// The report comes after the output is in place: a reader that stops
// early loses the report, never the output.
TEST(CliRebuildOutput, AClosedPipeEndsItQuietlyWithTheOutputInPlace) {
  tScratch scratch;
  const std::vector<std::uint8_t> image = SampleImage();
  WriteAndSplit(scratch, image);
  WriteFile(scratch.WorkPath("_d.raw/0011"), std::string(1024, 'e'));
  const tToolRun run = RunRebuildWith(
      scratch, {.arguments = {"-o", "out.raw", "d.raw"}, .output = tOutputMode::ClosedPipe});
  EXPECT_EQ(run.exit_status, TargetIsWindows() ? 3 : 128 + SIGPIPE);
  EXPECT_EQ(run.error_output, "");
  std::vector<std::uint8_t> expected = image;
  std::fill_n(expected.begin() + 0x80400, 1024, 'e');
  EXPECT_TRUE(ReadBytes(scratch.WorkPath("out.raw")) == expected);
}

// The rebuild and the diff read a tree a few files at a time; under a low
// limit of open files the threads that meet it stop and the others go on,
// so a run works whenever one file can be open beside the standard
// handles, and gives the same output as without a limit.
TEST(CliTreeReading, FewOpenFilesMeanFewerThreadsNotAFailure) {
  if (TargetIsWindows()) GTEST_SKIP() << "resource limits are POSIX's";
  // Its type checks read /proc/self/maps, which the limit refuses them.
  if (BuildIsSanitized) GTEST_SKIP() << "the sanitizers' runtime opens files of its own";
  // Enough files for every thread to meet the limit, most runs, before
  // threads stopped for it.
  tDumpBuilder dump;
  for (std::uint16_t unit = 0; unit < 16; ++unit)
    dump.AddUnit().NameAllBlocks(static_cast<std::uint16_t>(unit * 0x100 + 1));
  tScratch scratch;
  WriteAndSplit(scratch, dump.bytes());
  const std::string edited = scratch.WorkPath("_d.raw/0105");
  std::vector<std::uint8_t> bytes = ReadBytes(edited);
  bytes[16] ^= 0x5A;
  WriteBytes(edited, bytes);
  std::vector<std::uint8_t> expected = dump.bytes();
  expected[0x41400 + 16] ^= 0x5A;
  for (rlim_t limit = 5; limit <= 16; ++limit) {
    SCOPED_TRACE(testing::Message() << "ulimit -n " << limit);
    fs::remove(scratch.WorkPath("out.raw"));
    const tToolRun rebuild = RunRebuildWith(
        scratch, {.arguments = {"-o", "out.raw", "d.raw"}, .open_files_limit = limit});
    EXPECT_EQ(rebuild.exit_status, 0);
    EXPECT_EQ(rebuild.output, Lines({"0105 at 00041400", CountLine(1, "d.raw")}));
    EXPECT_EQ(rebuild.error_output, "");
    EXPECT_TRUE(fs::exists(scratch.WorkPath("out.raw")) &&
                ReadBytes(scratch.WorkPath("out.raw")) == expected);
    const tToolRun diff = RunTool(scratch, {.arguments = {"d.raw", "_d.raw"},
                                            .command = ProgramCommand("quarnix3-diff"),
                                            .input = "never read\n",
                                            .error_output = tErrorOutputMode::Captured,
                                            .open_files_limit = limit});
    EXPECT_EQ(diff.exit_status, 1);
    EXPECT_EQ(diff.output, Lines({"changed 0105: bytes 0010-0010"}));
    EXPECT_EQ(diff.error_output, "");
  }
}

// "-" is no stream here, but a file of that name can be given as "./-".
TEST(CliRebuildUsage, AFileNamedDashIsGivenAsDotSlashDash) {
  tScratch scratch;
  const std::vector<std::uint8_t> image = SampleImage(CutInsideHeader);
  WriteAndSplit(scratch, image);
  WriteBytes(scratch.WorkPath("-"), image);
  tToolRun run = RunRebuild(scratch, {"--tree", "_d.raw", "-o", "out.raw", "./-"});
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  EXPECT_EQ(run.output, Lines({CountLine(0, "./-")}));
  fs::remove(scratch.WorkPath("-"));
  run = RunRebuildWith(scratch, {.arguments = {"-o", "./-", "d.raw"}}, "-");
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  EXPECT_TRUE(ReadBytes(scratch.WorkPath("-")) == image);
}

// As getopt has it, a short option's attached value is everything after
// its letter, "=" included.
TEST(CliRebuildUsage, AShortOptionsAttachedValueIsEverythingAfterItsLetter) {
  const std::pair<std::string, std::string> cases[] = {
      {"-oout.raw", "out.raw"}, {"-o=y.raw", "=y.raw"}, {"-o=", "="}};
  for (const auto& [word, output] : cases) {
    SCOPED_TRACE(word);
    tScratch scratch;
    const std::vector<std::uint8_t> image = SampleImage(CutInsideHeader);
    WriteAndSplit(scratch, image);
    const tToolRun run = RunRebuildWith(scratch, {.arguments = {word, "d.raw"}}, output);
    EXPECT_EQ(run.exit_status, 0) << run.error_output;
    EXPECT_EQ(run.output, Lines({CountLine(0, "d.raw")}));
    EXPECT_TRUE(fs::exists(scratch.WorkPath(output)) && ReadBytes(scratch.WorkPath(output)) == image);
  }
}

TEST(CliRebuildUsage, WrongUsageExitsWithTwoHelpAndVersionWithZero) {
  const std::string usage =
      "Usage: quarnix3-rebuild [--tree DIR] [--blocks DIR]... [--force] -o OUT DUMP\n"
      "Run with --help for more information.\n";
  struct tCase {
    std::vector<std::string> arguments;
    int status;
    std::string output, error_output;
  } const cases[] = {
      {{"d.raw"}, 2, "", "quarnix3-rebuild: -o is required\n" + usage},
      {{"-o", "out.raw"}, 2, "", "quarnix3-rebuild: DUMP is required\n" + usage},
      {{"-o", "-", "d.raw"},
       2,
       "",
       "quarnix3-rebuild: -o -: the output is renamed into place, so it cannot be standard "
       "output (name a file \"-\" as ./-)\n" +
           usage},
      {{"-o", "out.raw", "-"},
       2,
       "",
       "quarnix3-rebuild: DUMP -: the dump must be a file, not standard input (name a file \"-\" "
       "as ./-)\n" +
           usage},
      {{"-o", "out.raw", "--blocks", "", "d.raw"},
       2,
       "",
       "quarnix3-rebuild: --blocks: the value is empty\n" + usage},
      {{"--version"}, 0, "quarnix3-rebuild 3.1.0\n", ""},
      {{"--help"},
       0,
       "Writes a dump with the files of its split tree, and of folders of placed blocks, "
       "written back in.\n"
       "Usage: quarnix3-rebuild [OPTIONS] DUMP\n"
       "\n"
       "Positionals:\n"
       "  DUMP TEXT REQUIRED          The dump the tree was split from\n"
       "\n"
       "Options:\n"
       "  -h,--help                   Print this help message and exit\n"
       "  --tree DIR                  The folder of header and block files (default: _ and the "
       "dump's name)\n"
       "  --blocks DIR                Also a folder of placed blocks NUMBER@OFFSET; may be given "
       "again\n"
       "  --force                     Replace OUT if it exists\n"
       "  -o OUT REQUIRED             The dump to write\n"
       "  --version                   Show the version and exit\n"
       "\n",
       ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    tScratch scratch;
    const tToolRun run = RunRebuild(scratch, c.arguments);
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(run.output, WithEol(c.output));
    EXPECT_EQ(run.error_output, WithEol(c.error_output));
    EXPECT_TRUE(ListDirectory(scratch.work()).empty());
  }
}

}  // namespace
