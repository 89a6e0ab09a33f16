// quarnix3-map, the real binary: the text and JSON reports byte for byte,
// the superseded and free blocks beside the split's output, and its
// failures and usage. The picture has tests of its own
// (map_svg_cli_test.cc).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "dump_builder.h"
#include "expected_text.h"
#include "map_model.h"
#include "map_sample.h"
#include "terminal_screen.h"
#include "tool_runner.h"

namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

TEST(CliMapReport, TextTellsUnitsTotalsAndRecurringNumbers) {
  struct tCase {
    const char* what;
    std::size_t length;
    std::string expected;
  } const cases[] = {
      {"three units, the last cut", SampleLength,
       "Dump: m.raw\n"
       "Length: 00080864 bytes (526436), 3 units\n"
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
       "Length: 00000000 bytes (0), 1 unit\n"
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
       "Length: 00000003 bytes (3), 1 unit\n"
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

// Two units whose headers are all zero name block 0000 510 times: the
// offsets go 8 to a line, each continuation under the first offset, so no
// line passes 94 characters.
TEST(CliMapReport, OffsetsOfARecurringNumberWrapEightToALine) {
  tDumpBuilder dump;
  for (int unit = 0; unit < 2; ++unit) {
    dump.AddUnit();
    for (std::uint32_t index = 0; index < 256; ++index) dump.SetEntry(index, 0);
  }
  tScratch scratch;
  dump.WriteTo(scratch.WorkPath("z.raw"));
  std::string offsets;
  for (std::uint32_t k = 0; k < 510; ++k) {
    const std::uint32_t offset = (k / 255) * 0x40000 + (k % 255 + 1) * 1024;
    if (k != 0 && k % 8 == 0) offsets += "\n              ";
    offsets += (k == 509 ? " *" : "  ") + Hex8(offset);
  }
  const std::string expected =
      "Dump: z.raw\n"
      "Length: 00080000 bytes (524288), 2 units\n"
      "\n"
      "Unit      Entry 0   Used  Free  Superseded  Absent\n"
      "00000000  00000000   255     0         255       0\n"
      "00040000  00000000   255     0         254       0\n"
      "\n"
      "Files the split writes:    3\n"
      "Distinct block numbers:    1\n"
      "Superseded occurrences:  509\n"
      "\n"
      "Numbers that recur: 1 (* marks the occurrence the split keeps)\n"
      "Number  Count  Offsets\n"
      "0000      510 " + offsets + "\n";
  ASSERT_EQ(expected.substr(expected.find("0000      510"), 2 * 95),
            "0000      510   00000400  00000800  00000C00  00001000"
            "  00001400  00001800  00001C00  00002000\n"
            "                00002400  00002800  00002C00  00003000"
            "  00003400  00003800  00003C00  00004000\n");
  const tToolRun run = RunMap(scratch, {"z.raw"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, WithEol(expected));
  std::size_t widest = 0;
  for (std::size_t start = 0, end; start < expected.size(); start = end + 1) {
    end = expected.find('\n', start);
    widest = std::max(widest, end - start);
  }
  EXPECT_EQ(widest, 94u);
}

// The expected document, block by block, from the sample's layout, with
// `sha256` the dump's digest as sha256sum gives it.
json ExpectedSampleJson(const std::string& sha256) {
  struct tBlock {
    std::uint32_t unit, index;
    const char* state;
    std::uint32_t entry;
  } const named[] = {
      {0, 1, "superseded", 0x10}, {0, 2, "superseded", 0x11}, {0, 3, "superseded", 0x10},
      {0, 4, "superseded", 0x12340040}, {1, 1, "kept", 0x11}, {1, 2, "superseded", 0x20},
      {1, 3, "kept", 0x10},       {1, 5, "kept", 0x40},       {2, 1, "kept", 0x20},
      {2, 2, "kept", 0x50},
  };
  const json entry0[] = {1, 0xFFFFFFFF, 0x5A5A0002};
  const int counts[3][4] = {{4, 251, 4, 0}, {4, 251, 1, 0}, {2, 0, 0, 253}};
  json units = json::array();
  for (std::uint32_t unit = 0; unit < 3; ++unit) {
    json blocks = json::array();
    for (std::uint32_t index = 0; index < 256; ++index) {
      const std::uint32_t offset = unit * 0x40000 + index * 1024;
      const std::uint32_t bytes =
          offset >= SampleLength ? 0 : std::min<std::uint32_t>(1024, SampleLength - offset);
      json block = {{"offset", offset}};
      if (index == 0) {
        block["state"] = "header";
      } else if (unit == 2) {
        block["state"] = "absent";
      } else {
        block["state"] = "free";
        block["number"] = 0xFFFF;
        block["entry"] = 0xFFFFFFFF;
      }
      for (const tBlock& b : named)
        if (b.unit == unit && b.index == index) {
          block["state"] = b.state;
          block["number"] = b.entry & 0xFFFF;
          block["entry"] = b.entry;
        }
      block["bytes"] = bytes;
      if (block["state"] == "free") block["erased"] = unit == 1 && index == 6;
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
  return {{"format", 1},
          {"dump", "m.raw"},
          {"length", SampleLength},
          {"sha256", sha256},
          {"units", units},
          {"totals", {{"files_written", 8}, {"distinct_numbers", 5}, {"superseded", 5}}},
          {"recurring",
           {{{"number", 0x10}, {"offsets", {0x400, 0xC00, 0x40C00}}, {"kept", 0x40C00}},
            {{"number", 0x11}, {"offsets", {0x800, 0x40400}}, {"kept", 0x40400}},
            {{"number", 0x20}, {"offsets", {0x40800, 0x80400}}, {"kept", 0x80400}},
            {{"number", 0x40}, {"offsets", {0x1000, 0x41400}}, {"kept", 0x41400}}}}};
}

// Every key, the new ones among them: the raw entry of each numbered block,
// each block's bytes in the image (the cut block's 100, none past the end),
// whether a free block is erased, and the dump's SHA-256, which is what
// the system's own sha256sum gives.
TEST(CliMapReport, JsonHoldsTheSameFactsAndEveryBlock) {
  tScratch scratch;
  SampleDump().WriteTo(scratch.WorkPath("m.raw"), SampleLength);
  const tToolRun run = RunMap(scratch, {"--json", "m.raw"});
  EXPECT_EQ(run.exit_status, 0);
  const std::string sha256 = Sha256Sum(scratch, {"m.raw"}).substr(0, 64);
  EXPECT_EQ(run.output, WithEol(ExpectedSampleJson(sha256).dump(2) + "\n"));
  EXPECT_EQ(run.error_output, "");
}

// Every kind of block: numbers that recur in one unit and across units,
// free blocks holding data and erased ones, a unit whose header is all zero
// (number 0000 in every block), and a last unit with a used block, a free
// one holding data and an erased one, for cuts inside each.
tDumpBuilder EveryKindOfBlock() {
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x0010).SetEntry(2, 0x0010).SetEntry(3, 0x0011).FillBlock(5, 0xFF);
  dump.AddUnit().SetEntry(1, 0x0011).SetEntry(2, 0x0010).SetEntry(4, 0x0012);
  dump.AddUnit();
  for (std::uint32_t index = 0; index < 256; ++index) dump.SetEntry(index, 0);
  dump.AddUnit().SetEntry(1, 0x0012).FillBlock(3, 0xFF);
  return dump;
}

// A name need not be UTF-8 on POSIX: in the document, as in the picture's
// title, each byte of it that is not part of a UTF-8 character is U+FFFD,
// and the rest is as for any name.
TEST(CliMapReport, NameThatIsNotUtf8HasAReplacementCharacterForEachBadByte) {
  if (TargetIsWindows()) GTEST_SKIP() << "Windows names are UTF-16";
  const struct {
    std::string name, shown;
  } cases[] = {
      {"a\xFF.raw", "a\xEF\xBF\xBD.raw"},
      {"a\xE2\x82.raw", "a\xEF\xBF\xBD\xEF\xBF\xBD.raw"},  // a character cut short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    tScratch scratch;
    SampleDump().WriteTo(scratch.WorkPath(c.name), SampleLength);
    const tToolRun run = RunMap(scratch, {"--json", "--svg", "m.svg", c.name});
    EXPECT_EQ(run.exit_status, 0);
    json expected = ExpectedSampleJson(Sha256Sum(scratch, {c.name}).substr(0, 64));
    expected["dump"] = c.shown;
    EXPECT_EQ(run.output, expected.dump(2) + "\n");
    EXPECT_EQ(run.error_output, "");
    const std::string svg = ReadFile(scratch.WorkPath("m.svg"));
    const std::size_t title = svg.find("<title>") + 7;
    EXPECT_EQ(svg.substr(title, svg.find(": ", title) - title), c.shown);
  }
}

// Inside one unit as across units, the earlier block of a number is the
// one superseded: the later one is what the split's file holds.
TEST(CliMapPlacedBlocks, InsideOneUnitTheEarlierBlockIsSuperseded) {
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

TEST(CliMapPlacedBlocks, WithTheSplitHoldEveryByteNotErasedExactlyOnce) {
  const tDumpBuilder dump = EveryKindOfBlock();
  constexpr std::size_t last = 3 * 0x40000;
  const struct {
    const char* what;
    std::size_t length;
  } cases[] = {
      {"whole units", 4 * 0x40000},
      {"cut inside the last header", last + 700},
      {"cut inside a used block", last + 1024 + 100},
      {"cut inside a free block holding data", last + 2 * 1024 + 100},
      {"cut inside an erased block", last + 3 * 1024 + 100},
      {"cut inside the first unit's used block", 1024 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tScratch scratch;
    dump.WriteTo(scratch.WorkPath("m.raw"), c.length);
    ASSERT_EQ(RunTool(scratch, {.arguments = {"m.raw"}, .input = "\n"}).exit_status, 0);
    const tToolRun run = RunMap(scratch, {"--superseded", "old", "--free", "free", "m.raw"});
    EXPECT_EQ(run.exit_status, 0) << run.error_output;
    const std::vector<std::uint8_t> image = Prefix(dump.bytes(), c.length);
    const tFileContents superseded = ReadTree(scratch.WorkPath("old"));
    const tFileContents free = ReadTree(scratch.WorkPath("free"));
    EXPECT_EQ(superseded, ExpectedSupersededFiles(image));
    EXPECT_EQ(free, ExpectedFreeFiles(image));
    EXPECT_EQ(CheckEveryNonErasedByteHeldOnce(
                  image, {ReadTree(scratch.WorkPath("_m.raw")), superseded, free}),
              "");
  }
}

TEST(CliMapPlacedBlocks, RewriteFilesOfTheSameNamesAndLeaveOthers) {
  const tDumpBuilder dump = SampleDump();
  const struct {
    const char* option;
    const char* old_file;  // a name the run writes
    tFileContents expected;
  } cases[] = {
      {"--superseded", "0010@00000400", ExpectedSupersededFiles(dump.bytes())},
      {"--free", "FFFF@00001400", ExpectedFreeFiles(dump.bytes())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    tScratch scratch;
    dump.WriteTo(scratch.WorkPath("m.raw"));
    mkdir(scratch.WorkPath("dir").c_str(), 0777);
    WriteFile(scratch.WorkPath("dir/") + c.old_file, std::string(3000, 'x'));
    WriteFile(scratch.WorkPath("dir/other"), "other");
    ASSERT_EQ(RunMap(scratch, {c.option, "dir", "m.raw"}).exit_status, 0);
    tFileContents expected = c.expected;
    expected["other"] = {'o', 't', 'h', 'e', 'r'};
    EXPECT_EQ(expected.count(c.old_file), 1u);
    EXPECT_EQ(ReadTree(scratch.WorkPath("dir")), expected);
  }
}

// No output goes over the dump, even where its name is one that an output
// takes; the refusal comes before anything is written.
TEST(CliMapFailure, NoOutputIsWrittenOverTheDump) {
  const std::string here = std::string(".") + (TargetIsWindows() ? "\\" : "/");
  const struct {
    const char* dump;
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {"m.raw", {"--svg", "m.raw"}, "m.raw: the picture would overwrite the dump"},
      {"m.raw", {"--manifest", "m.raw"}, "m.raw: the manifest would overwrite the dump"},
      {"0010@00000400", {"--svg", "m.svg", "--superseded", "."},
       here + "0010@00000400: the superseded block would overwrite the dump"},
      {"FFFF@00001400", {"--svg", "m.svg", "--free", "."},
       here + "FFFF@00001400: the free block would overwrite the dump"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dump);
    tScratch scratch;
    SampleDump().WriteTo(scratch.WorkPath(c.dump));
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(c.dump);
    const tToolRun run = RunMap(scratch, arguments);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error_output, "quarnix3-map: " + c.message + Eol());
    EXPECT_EQ(ListDirectory(scratch.work()), std::vector<std::string>{c.dump});
    EXPECT_EQ(ReadBytes(scratch.WorkPath(c.dump)), SampleDump().bytes());
  }
}

// A manifest named as the picture by another name is refused before
// anything is written, whether a picture stands there or not.
TEST(CliMapFailure, ManifestIsNotWrittenOverThePicture) {
  const std::string here = std::string(".") + (TargetIsWindows() ? "\\" : "/");
  for (const bool picture_stands : {false, true}) {
    SCOPED_TRACE(picture_stands ? "over an old picture" : "no picture before");
    tScratch scratch;
    SampleDump().WriteTo(scratch.WorkPath("m.raw"));
    if (picture_stands) WriteFile(scratch.WorkPath("m.svg"), "old");
    const auto before = Snapshot(scratch.work());
    const tToolRun run = RunMap(scratch, {"--svg", "m.svg", "--manifest", here + "m.svg", "m.raw"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error_output,
              "quarnix3-map: " + here + "m.svg: the manifest would overwrite the picture" + Eol());
    EXPECT_EQ(Snapshot(scratch.work()), before);
  }
}

// No output of a run is written over another: a file that two of them
// name, by one name or by two (the folder's by its identity, the file's by
// its own), is refused before anything is written, named as the one that
// would be written later.
TEST(CliMapFailure, NoOutputIsWrittenOverAnother) {
  const std::string block = "0010@00000400";
  struct tCase {
    const char* what;
    std::vector<std::string> arguments;
    std::string message;
    bool windows_only = false;
  };
  const std::vector<tCase> cases = {
      {"a superseded block at the manifest's name", {"--superseded", "old", "--manifest", "old/" + block},
       InFolder("old", block) + ": the superseded block would overwrite the manifest"},
      {"a superseded block at the picture's name", {"--superseded", "old", "--svg", "old/" + block},
       InFolder("old", block) + ": the superseded block would overwrite the picture"},
      {"a folder not there yet is not made",
       {"--free", "new", "--superseded", "old", "--manifest", "old/" + block},
       InFolder("old", block) + ": the superseded block would overwrite the manifest"},
      {"the folder by another name", {"--superseded", "./old", "--manifest", "old/" + block},
       InFolder("./old", block) + ": the superseded block would overwrite the manifest"},
      {"a free block at the picture's name", {"--free", ".", "--svg", "FFFF@00001400"},
       InFolder(".", "FFFF@00001400") + ": the free block would overwrite the picture"},
      {"the manifest at a second link of the picture", {"--svg", "p.svg", "--manifest", "q.sha256"},
       "q.sha256: the manifest would overwrite the picture"},
      {"the folder in other letters", {"--superseded", "old", "--manifest", "OLD\\" + block},
       InFolder("old", block) + ": the superseded block would overwrite the manifest", true},
      {"the block's name in other letters", {"--free", "old", "--manifest", "old\\ffff@00001400"},
       InFolder("old", "FFFF@00001400") + ": the free block would overwrite the manifest", true},
  };
  for (const tCase& c : cases) {
    if (c.windows_only && !TargetIsWindows()) continue;
    SCOPED_TRACE(c.what);
    tScratch scratch;
    SampleDump().WriteTo(scratch.WorkPath("m.raw"));
    ASSERT_TRUE(std::filesystem::create_directory(scratch.WorkPath("old")));
    WriteFile(scratch.WorkPath("p.svg"), "old picture");
    std::filesystem::create_hard_link(scratch.WorkPath("p.svg"), scratch.WorkPath("q.sha256"));
    const auto before = Snapshot(scratch.work());
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("m.raw");
    const tToolRun run = RunMap(scratch, arguments);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error_output, "quarnix3-map: " + c.message + Eol());
    EXPECT_EQ(Snapshot(scratch.work()), before);
  }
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
      {"dump is a socket", {"socket"}, [](const tScratch& s) { MakeSocket(s.WorkPath("socket")); },
       "quarnix3-map: socket: Not a regular file", true},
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
      {"free directory below a missing one", {"--free", "nodir/free", "d.raw"}, make_dump,
       "quarnix3-map: nodir/free: Invalid filename"},
      {"free directory name taken by a file", {"--free", "free", "d.raw"},
       [&](const tScratch& s) {
         make_dump(s);
         WriteFile(s.WorkPath("free"), "file");
       },
       "quarnix3-map: free: Invalid filename"},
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

// Every output's place is made and checked before any is written: a bad
// folder leaves no picture, no manifest and no block behind, a folder at
// the manifest's name no picture, and a folder where a block goes none of
// them. A folder given with its separator is joined to its files with no
// second one.
TEST(CliMapFailure, EveryOutputsPlaceIsCheckedBeforeAnyIsWritten) {
  tScratch scratch;
  SampleDump().WriteTo(scratch.WorkPath("d.raw"), SampleLength);
  const tToolRun bad_folder = RunMap(scratch, {"--svg", "p.svg", "--manifest", "m.sha256",
                                               "--superseded", "s1", "--free", "no/sub", "d.raw"});
  EXPECT_EQ(bad_folder.exit_status, 1);
  EXPECT_EQ(bad_folder.output, "");
  EXPECT_EQ(bad_folder.error_output, "quarnix3-map: no/sub: Invalid filename" + Eol());
  EXPECT_EQ(ListDirectory(scratch.work()), (std::vector<std::string>{"d.raw", "s1"}));
  EXPECT_EQ(ListDirectory(scratch.WorkPath("s1")), std::vector<std::string>{});

  ASSERT_TRUE(std::filesystem::create_directory(scratch.WorkPath("m.dir")));
  const tToolRun bad_manifest = RunMap(scratch, {"--svg", "p.svg", "--manifest", "m.dir", "d.raw"});
  EXPECT_EQ(bad_manifest.exit_status, 1);
  EXPECT_EQ(bad_manifest.error_output, "quarnix3-map: m.dir: File access denied" + Eol());
  EXPECT_EQ(ListDirectory(scratch.work()), (std::vector<std::string>{"d.raw", "m.dir", "s1"}));

  ASSERT_TRUE(std::filesystem::create_directories(scratch.WorkPath("old/0010@00000400")));
  const auto before = Snapshot(scratch.work());
  const tToolRun taken = RunMap(scratch, {"--svg", "p.svg", "--manifest", "m.sha256",
                                          "--superseded", "old/", "d.raw"});
  EXPECT_EQ(taken.exit_status, 1);
  EXPECT_EQ(taken.error_output, "quarnix3-map: old/0010@00000400: File access denied" + Eol());
  EXPECT_EQ(Snapshot(scratch.work()), before);
}

// On a console a message shows the name as typed, whatever the console's
// code page.
TEST(CliMapFailure, ConsoleShowsTheNameInTheMessageAsTyped) {
  if (const std::string why = PseudoTerminalUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const std::string name = "\xD0\xB4\xD0\xB0\xD0\xBC\xD0\xBF.raw";  // Cyrillic "dump"
  tScratch scratch;
  tToolProcess map(scratch, {.arguments = {name},
                             .command = ProgramCommand("quarnix3-map"),
                             .input = "never read\n",
                             .output = tOutputMode::Terminal,
                             .error_output = tErrorOutputMode::AsOutput});
  EXPECT_TRUE(map.ExitsWithin(30s));
  const tToolRun run = map.Wait();
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(ScreenLines(run.output),
            ScreenLines("quarnix3-map: " + name + ": File not found" + Eol()));
}

// The system's message for the Windows error `code`, as the helper beside
// the program gets it, without its closing full stop and line end: what
// the program must show after the number, on Windows and wine alike.
std::string WindowsSystemWords(int code) {
  std::vector<std::string> command = ProgramCommand("quarnix3-map");
  command.back() = HelperBeside(command, "system_message.exe");
  tScratch scratch;
  const tToolRun run =
      RunTool(scratch, {.arguments = {std::to_string(code)}, .command = command, .input = ""});
  EXPECT_EQ(run.exit_status, 0) << command.back();
  std::string words = run.output;
  if (words.size() >= 2 && words.compare(words.size() - 2, 2, "\r\n") == 0)
    words.resize(words.size() - 2);
  if (!words.empty() && words.back() == '.') words.pop_back();
  return words;
}

// Half of a surrogate pair alone has no UTF-8 form, so the command line
// names no file, not even the one with U+FFFD in its place; the message
// tells that it was the command line that failed.
TEST(CliMapFailure, CommandLineHoldingHalfASurrogatePairNamesNothing) {
  if (!TargetIsWindows()) GTEST_SKIP() << "only a UTF-16 command line can hold one";
  const std::string helper = HelperBeside(ProgramCommand("quarnix3-map"), "wide_arguments.exe");
  ASSERT_TRUE(std::filesystem::exists(helper)) << helper;
  tScratch scratch;
  const std::vector<std::string> command = ThroughHelper(ProgramCommand("quarnix3-map"), scratch, "wide_arguments.exe");
  SampleDump().WriteTo(scratch.WorkPath("a\xEF\xBF\xBD.raw"));
  const tToolRun run = RunTool(scratch, {.arguments = {"a%D800.raw"},
                                         .command = command,
                                         .input = "never read\n",
                                         .error_output = tErrorOutputMode::Captured});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.error_output, "quarnix3-map: command line: I/O error 1113 (" +
                                  WindowsSystemWords(1113) + ")" + Eol());
}

// A failed operation gives the system's words after its number. A
// file-size limit of 0 refuses the picture's first byte; standard error
// goes to a terminal, which the limit does not bind.
TEST(CliMapFailure, SystemsWordsFollowTheErrorNumber) {
  if (TargetIsWindows()) GTEST_SKIP() << "file-size limits are POSIX's";
  if (const std::string why = PseudoTerminalUnavailable(); !why.empty()) GTEST_SKIP() << why;
  tScratch scratch;
  SampleDump().WriteTo(scratch.WorkPath("m.raw"));
  tToolProcess map(scratch, {.arguments = {"--svg", "m.svg", "m.raw"},
                             .command = ProgramCommand("quarnix3-map"),
                             .input = "never read\n",
                             .output = tOutputMode::Terminal,
                             .error_output = tErrorOutputMode::AsOutput,
                             .file_size_limit = 0});
  EXPECT_TRUE(map.ExitsWithin(30s));
  const tToolRun run = map.Wait();
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output, "quarnix3-map: m.svg: I/O error 27 (File too large)\n");
  EXPECT_EQ(ListDirectory(scratch.work()), std::vector<std::string>{"m.raw"});
}

// A reader that has stopped reading ends the program at once and quietly,
// as it ends the standard filters: by SIGPIPE on POSIX (status 141 from a
// shell), with status 1 on Windows, which has no such signal.
TEST(CliMapFailure, PipeWhoseReaderHasGoneEndsTheRunQuietly) {
  const std::vector<std::string> runs[] = {{"m.raw"}, {"--json", "m.raw"}, {"--svg", "-", "m.raw"}};
  for (const std::vector<std::string>& arguments : runs) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    tScratch scratch;
    SampleDump().WriteTo(scratch.WorkPath("m.raw"));
    const tToolRun run = RunTool(scratch, {.arguments = arguments,
                                           .command = ProgramCommand("quarnix3-map"),
                                           .input = "never read\n",
                                           .output = tOutputMode::ClosedPipe,
                                           .error_output = tErrorOutputMode::Captured});
    EXPECT_EQ(run.exit_status, TargetIsWindows() ? 1 : 128 + SIGPIPE);
    EXPECT_EQ(run.error_output, "");
    EXPECT_EQ(ListDirectory(scratch.work()), std::vector<std::string>{"m.raw"});
  }
}

const std::string UsageLines =
    "Usage: quarnix3-map [--json] [--svg FILE] [--manifest FILE] [--superseded DIR] [--free DIR] "
    "DUMP\n"
    "Run with --help for more information.\n";

// The help screen's lines that are the program's own: its description and
// each option with its text, once each. How the option parser lays them
// out is its own affair.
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
      {"--svg FILE", "Also draw the dump as an SVG picture to FILE; - is standard output"},
      {"--manifest FILE",
       "Also write the SHA-256 of the dump and of each file the split writes to FILE, as "
       "sha256sum does; - is standard output"},
      {"--superseded DIR", "Also write each superseded block to DIR as NUMBER@OFFSET"},
      {"--free DIR", "Also write each free block that holds data to DIR as FFFF@OFFSET"},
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
  struct tCase {
    std::vector<std::string> arguments;
    int status;
    std::string output, error_output;
    bool help = false;  // the output is the help screen
  } const cases[] = {
      {{}, 2, "", "quarnix3-map: DUMP is required\n" + UsageLines},
      {{"--frobnicate", "d.raw"}, 2, "",
       "quarnix3-map: unknown option: --frobnicate\n" + UsageLines},
      {{"-V", "d.raw"}, 2, "", "quarnix3-map: unknown option: -V\n" + UsageLines},
      {{"d.raw", "e.raw"}, 2, "",
       "quarnix3-map: The following argument was not expected: e.raw\n" + UsageLines},
      // Not an option in Windows' style: a path like any other.
      {{"/superseded:old", "d.raw"}, 2, "",
       "quarnix3-map: The following argument was not expected: d.raw\n" + UsageLines},
      {{"--svg"}, 2, "", "quarnix3-map: --svg: 1 required FILE missing\n" + UsageLines},
      {{"--svg", "-", "--json", "d.raw"}, 2, "",
       "quarnix3-map: --json and --svg - would both write standard output\n" + UsageLines},
      {{"--manifest", "-", "--json", "d.raw"}, 2, "",
       "quarnix3-map: --json and --manifest - would both write standard output\n" + UsageLines},
      {{"--svg", "-", "--manifest=-", "d.raw"}, 2, "",
       "quarnix3-map: --svg - and --manifest - would both write standard output\n" + UsageLines},
      {{"--svg", "out.txt", "--manifest", "out.txt", "d.raw"}, 2, "",
       "quarnix3-map: --svg and --manifest name the same file\n" + UsageLines},
      // The parser would take a flag's value for a truth, "0x1" as false.
      {{"--json=0x1", "d.raw"}, 2, "", "quarnix3-map: --json: takes no value\n" + UsageLines},
      {{"--version"}, 0, "quarnix3-map 3.1.0\n", ""},
      {{"--help"}, 0, "", "", true},
      // "/?" asks a Windows program for help; elsewhere it is a path.
      TargetIsWindows() ? tCase{{"/?"}, 0, "", "", true}
                        : tCase{{"/?"}, 1, "", "quarnix3-map: /?: File not found\n"},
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

// A path that begins with "/" is a path on every platform, though Windows'
// own habit makes such words options. Wine's drive Z: is the Unix root, so
// the scratch's absolute paths are paths in "/" form there too.
TEST(CliMapUsage, PathsBeginningWithASlashAreNoOptions) {
  tScratch scratch;
  SampleDump().WriteTo(scratch.WorkPath("m.raw"));
  const std::string work = scratch.work();
  const tToolRun reference = RunMap(scratch, {"m.raw"});
  ASSERT_EQ(reference.exit_status, 0) << reference.error_output;
  ASSERT_EQ(reference.output.substr(0, 11), "Dump: m.raw") << reference.output;
  std::string expected = reference.output;
  expected.replace(0, std::string("Dump: m.raw").size(), "Dump: " + work + "/m.raw");
  const tToolRun run =
      RunMap(scratch, {"--svg", work + "/m.svg", "--superseded", work + "/old", work + "/m.raw"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(run.error_output, "");
  EXPECT_EQ(ListDirectory(work), (std::vector<std::string>{"m.raw", "m.svg", "old"}));
  EXPECT_EQ(ReadTree(work + "/old"), ExpectedSupersededFiles(SampleDump().bytes()));
}

// An empty word is skipped, as quarnix3 skips it, but not where an option's
// value belongs: there it is wrong usage, and nothing is read or written.
TEST(CliMapUsage, EmptyWordsAreSkippedExceptAsAnOptionsValue) {
  struct tCase {
    std::vector<std::string> arguments;
    std::vector<std::string> same_as;  // the run it must equal; none: wrong usage
    std::string error_output;
  } const cases[] = {
      {{"", "ex.raw"}, {"ex.raw"}, ""},
      {{"--json", "", "ex.raw", ""}, {"--json", "ex.raw"}, ""},
      {{"--json", "--svg=", "other.raw", "ex.raw"}, {},
       "quarnix3-map: --svg: the value is empty\n"},
      {{"--svg", "", "--json", "ex.raw"}, {}, "quarnix3-map: --svg: the value is empty\n"},
      {{"--superseded", "", "ex.raw"}, {}, "quarnix3-map: --superseded: the value is empty\n"},
      {{"--free=", "ex.raw"}, {}, "quarnix3-map: --free: the value is empty\n"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    tScratch scratch;
    SampleDump().WriteTo(scratch.WorkPath("ex.raw"));
    SampleDump().WriteTo(scratch.WorkPath("other.raw"));
    const tToolRun run = RunMap(scratch, c.arguments);
    if (c.same_as.empty()) {
      EXPECT_EQ(run.exit_status, 2);
      EXPECT_EQ(run.output, "");
      EXPECT_EQ(run.error_output, WithEol(c.error_output + UsageLines));
    } else {
      const tToolRun reference = RunMap(scratch, c.same_as);
      EXPECT_EQ(run.exit_status, 0);
      EXPECT_EQ(run.output, reference.output);
      EXPECT_EQ(run.error_output, "");
    }
    EXPECT_EQ(ListDirectory(scratch.work()), (std::vector<std::string>{"ex.raw", "other.raw"}));
    EXPECT_EQ(ReadBytes(scratch.WorkPath("other.raw")), SampleDump().bytes());
  }
}

}  // namespace
