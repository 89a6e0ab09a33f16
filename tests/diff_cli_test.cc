// quarnix3-diff, the real binary, against trees the real split writes:
// a dump and its own tree agree, every planted change is named exactly,
// the two operands swap cleanly, every form of operand gives the same
// answer, and nothing is ever written.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dump_builder.h"
#include "expected_text.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

using tBytes = std::vector<std::uint8_t>;

// Three units: numbers that recur inside the first unit and across units,
// free blocks that hold data and one erased to FF, and a last unit whose
// header is all zeros, so that all its blocks are number 0000.
tBytes SampleImage() {
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x0010).SetEntry(2, 0x0011).SetEntry(3, 0x0010)
      .SetEntry(4, 0x12340040);
  dump.AddUnit().SetEntry(1, 0x0011).SetEntry(2, 0x0020).SetEntry(3, 0x0010);
  dump.AddUnit();
  for (std::uint32_t index = 0; index < 256; ++index) dump.SetEntry(index, 0);
  tBytes image = dump.bytes();
  std::fill_n(image.begin() + 7 * 1024, 1024, 0xFF);  // unit 0, block 7: free and erased
  return image;
}

tToolRun RunDiff(const tScratch& scratch, std::vector<std::string> arguments,
                 std::string input = "never read\n", bool unprivileged = false) {
  return RunCompanion(scratch, "quarnix3-diff", std::move(arguments), unprivileged,
                      std::move(input));
}

// Splits `name` in the scratch's work folder with the real quarnix3.
void Split(const tScratch& scratch, const std::string& name) {
  const tToolRun run = RunTool(scratch, {.arguments = {name}, .input = "\n"});
  ASSERT_EQ(run.exit_status, 0) << name;
}

// What the program must find for a name, worked out by the test.
struct tExpected {
  std::string name;
  char kind;  // 'c' changed, 'a' only in A, 'b' only in B
  std::uint32_t length_a = 0, length_b = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges = {};
};

// The same differences seen from the other side.
std::vector<tExpected> Mirrored(std::vector<tExpected> differences) {
  for (tExpected& d : differences) {
    if (d.kind != 'c') d.kind = d.kind == 'a' ? 'b' : 'a';
    std::swap(d.length_a, d.length_b);
  }
  return differences;
}

std::string Hex4(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

std::string ExpectedText(const std::vector<tExpected>& differences) {
  std::string text;
  for (const tExpected& d : differences) {
    if (d.kind != 'c') {
      text += std::string("only in ") + (d.kind == 'a' ? "A: " : "B: ") + d.name + "\n";
      continue;
    }
    text += "changed " + d.name + ": ";
    if (d.length_a != d.length_b)
      text += "lengths " + std::to_string(d.length_a) + " and " + std::to_string(d.length_b) + "; ";
    text += "bytes ";
    for (std::size_t k = 0; k < d.ranges.size(); ++k)
      text += (k == 0 ? "" : ", ") + Hex4(d.ranges[k].first) + "-" + Hex4(d.ranges[k].second);
    text += "\n";
  }
  return WithEol(text);
}

std::string ExpectedJson(const std::string& a, bool a_is_dump, const std::string& b,
                         bool b_is_dump, const std::vector<tExpected>& differences) {
  const auto operand = [](const std::string& path, bool is_dump) {
    return json{{"path", path}, {"form", is_dump ? "dump" : "tree"}}.dump();
  };
  std::string text = "{\n  \"format\": 1,\n  \"a\": " + operand(a, a_is_dump) +
                     ",\n  \"b\": " + operand(b, b_is_dump) + ",\n  \"differences\": [";
  for (std::size_t k = 0; k < differences.size(); ++k) {
    const tExpected& d = differences[k];
    json entry = {{"name", d.name},
                  {"kind", d.kind == 'c' ? "changed" : d.kind == 'a' ? "only_in_a" : "only_in_b"}};
    if (d.kind == 'c') {
      if (d.length_a != d.length_b) entry["lengths"] = {d.length_a, d.length_b};
      entry["bytes"] = json::array();
      for (const auto& [first, last] : d.ranges) entry["bytes"].push_back({first, last});
    }
    text += (k == 0 ? "\n    " : ",\n    ") + entry.dump();
  }
  text += differences.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return WithEol(text);
}

// For every dump the split handles, whatever it holds and wherever it is
// cut, the dump and the tree the split wrote for it agree: read from the
// file or from standard input, with nothing written anywhere.
TEST(CliDiffAgreement, EveryDumpAgreesWithItsOwnSplit) {
  const tBytes image = SampleImage();
  struct tCase {
    const char* what;
    std::size_t length;
  } const cases[] = {
      {"whole: recurring numbers, free data, an erased block, a zero header", image.size()},
      {"cut inside the last unit's header", 0x80000 + 100},
      {"cut inside a used block", 0x80000 + 2 * 1024 + 10},
      {"cut inside a free block", 0x40000 + 5 * 1024 + 10},
      {"cut inside entry 0", 3},
      {"empty", 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tScratch scratch;
    const std::string dump = AsText(Prefix(image, c.length));
    WriteFile(scratch.WorkPath("d.raw"), dump);
    Split(scratch, "d.raw");
    const auto before = Snapshot(scratch.work());
    for (const std::string a : {"d.raw", "-"}) {
      SCOPED_TRACE(a);
      const tToolRun run = RunDiff(scratch, {a, "_d.raw"}, a == "-" ? dump : "never read\n");
      EXPECT_EQ(run.exit_status, 0);
      EXPECT_EQ(run.output, "");
      EXPECT_EQ(run.error_output, "");
      EXPECT_EQ(run.input_consumed, a == "-" ? dump.size() : 0u);
    }
    EXPECT_EQ(Snapshot(scratch.work()), before);
  }
}

// The sample's tree with one change of each kind planted: bytes flipped in
// place, a file deleted, stale split files added, a file cut short and
// one made longer, and files of other names.
struct tPlantedTree {
  tScratch scratch;
  std::vector<tExpected> differences;

  tPlantedTree() {
    WriteFile(scratch.WorkPath("d.raw"), AsText(SampleImage()));
    Split(scratch, "d.raw");
    const auto tree = [&](const std::string& name) { return scratch.WorkPath("_d.raw/" + name); };
    std::string block = ReadFile(tree("0010"));
    block[0x10] ^= 0x01;
    for (std::size_t at = 0x200; at <= 0x203; ++at) block[at] ^= 0x80;
    WriteFile(tree("0010"), block);
    fs::remove(tree("0011"));
    WriteFile(tree("0020"), ReadFile(tree("0020")).substr(0, 952));
    std::string header = ReadFile(tree("_00040000"));
    header[0] ^= 0x55;
    WriteFile(tree("_00040000"), header + "8 bytes!");
    WriteFile(tree("7777"), std::string(1024, 'x'));
    WriteFile(tree("_00C00000"), std::string(1024, 'y'));
    WriteFile(tree("notes.txt"), "what I changed");
    WriteFile(tree("0010@00000400"), std::string(1024, 'z'));
    differences = {
        {"0010", 'c', 1024, 1024, {{0x10, 0x10}, {0x200, 0x203}}},
        {"0011", 'a'},
        {"0020", 'c', 1024, 952, {{952, 1023}}},
        {"7777", 'b'},
        {"_00040000", 'c', 1024, 1032, {{0, 0}, {1024, 1031}}},
        {"_00C00000", 'b'},
    };
  }

  // What standard error holds for the tree's files of other names.
  std::string Notes(const std::string& folder = "_d.raw") const {
    return WithEol("quarnix3-diff: " + InFolder(folder, "0010@00000400") + ": not a split file\n" +
                   "quarnix3-diff: " + InFolder(folder, "notes.txt") + ": not a split file\n");
  }
};

TEST(CliDiffChanges, NamesEveryPlantedChangeFromEitherSide) {
  tPlantedTree planted;
  const tScratch& scratch = planted.scratch;
  const auto before = Snapshot(scratch.work());

  const tToolRun forward = RunDiff(scratch, {"d.raw", "_d.raw"});
  EXPECT_EQ(forward.exit_status, 1);
  EXPECT_EQ(forward.output, ExpectedText(planted.differences));
  EXPECT_EQ(forward.error_output, planted.Notes());

  const tToolRun backward = RunDiff(scratch, {"_d.raw", "d.raw"});
  EXPECT_EQ(backward.exit_status, 1);
  EXPECT_EQ(backward.output, ExpectedText(Mirrored(planted.differences)));
  EXPECT_EQ(backward.error_output, planted.Notes());

  // The same folder twice: it agrees with itself, and its other files are
  // named once.
  const tToolRun itself = RunDiff(scratch, {"_d.raw", "_d.raw"});
  EXPECT_EQ(itself.exit_status, 0);
  EXPECT_EQ(itself.output, "");
  EXPECT_EQ(itself.error_output, planted.Notes());

  EXPECT_EQ(forward.input_consumed + backward.input_consumed + itself.input_consumed, 0u);
  EXPECT_EQ(Snapshot(scratch.work()), before);
}

TEST(CliDiffChanges, JsonHoldsTheSameDifferences) {
  tPlantedTree planted;
  const tScratch& scratch = planted.scratch;
  const tToolRun run = RunDiff(scratch, {"--json", "_d.raw", "d.raw"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output,
            ExpectedJson("_d.raw", false, "d.raw", true, Mirrored(planted.differences)));
  EXPECT_EQ(run.error_output, planted.Notes());

  WriteFile(scratch.WorkPath("e.raw"), AsText(SampleImage()));
  Split(scratch, "e.raw");
  const tToolRun same = RunDiff(scratch, {"--json", "e.raw", "_e.raw"});
  EXPECT_EQ(same.exit_status, 0);
  EXPECT_EQ(same.output, ExpectedJson("e.raw", true, "_e.raw", false, {}));
  EXPECT_EQ(same.error_output, "");
}

// A tree left by an earlier dump of the same name: split a two-unit x.raw,
// put a one-unit dump in its place and split again. Only the files of the
// second unit are stale, and each of them shows.
TEST(CliDiffChanges, StaleFilesOfAnEarlierDumpShowAsOnlyInTheTree) {
  tScratch scratch;
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x0010);
  dump.AddUnit().NameAllBlocks(0x0100);
  dump.WriteTo(scratch.WorkPath("x.raw"));
  Split(scratch, "x.raw");
  dump.WriteTo(scratch.WorkPath("x.raw"), 0x40000);
  Split(scratch, "x.raw");
  std::vector<tExpected> stale;
  for (std::uint32_t number = 0x0100; number <= 0x01FE; ++number) stale.push_back({Hex4(number), 'b'});
  stale.push_back({"_00040000", 'b'});
  const tToolRun run = RunDiff(scratch, {"x.raw", "_x.raw"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output, ExpectedText(stale));
  EXPECT_EQ(run.error_output, "");
}

// A folder in a tree is no split file, whatever its name: it is named on
// standard error and its name stands for no file.
TEST(CliDiffChanges, AFolderNamedLikeASplitFileIsNamedNotRead) {
  tScratch scratch;
  WriteFile(scratch.WorkPath("d.raw"), AsText(SampleImage()));
  Split(scratch, "d.raw");
  fs::remove(scratch.WorkPath("_d.raw/0010"));
  fs::create_directory(scratch.WorkPath("_d.raw/0010"));
  fs::remove(scratch.WorkPath("_d.raw/_00040000"));
  fs::create_directory(scratch.WorkPath("_d.raw/_00040000"));
  const tToolRun run = RunDiff(scratch, {"d.raw", "_d.raw"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output, ExpectedText({{"0010", 'a'}, {"_00040000", 'a'}}));
  EXPECT_EQ(run.error_output,
            Lines({"quarnix3-diff: " + InFolder("_d.raw", "0010") + ": not a split file",
                   "quarnix3-diff: " + InFolder("_d.raw", "_00040000") + ": not a split file"}));
}

// A change on the phone between two dumps: a block rewritten, a number
// dropped from its header and a new one written to a free block. Dumps,
// trees, a mix and standard input on either side all give the same lines.
TEST(CliDiffChanges, EveryFormOfOperandGivesTheSameDifferences) {
  tScratch scratch;
  const tBytes old_image = SampleImage();
  tBytes new_image = old_image;
  for (std::size_t at = 0x40400 + 0x100; at <= 0x40400 + 0x10F; ++at) new_image[at] ^= 0xA5;
  // Entry 2 of unit 1 (number 0020) made free, entry 9 (free) names 0099.
  std::fill_n(new_image.begin() + 0x40000 + 2 * 4, 4, 0xFF);
  const std::uint8_t entry[4] = {0x99, 0x00, 0x00, 0x00};
  std::copy_n(entry, 4, new_image.begin() + 0x40000 + 9 * 4);
  WriteFile(scratch.WorkPath("old.raw"), AsText(old_image));
  WriteFile(scratch.WorkPath("new.raw"), AsText(new_image));
  Split(scratch, "old.raw");
  Split(scratch, "new.raw");
  const std::vector<tExpected> changes = {
      {"0011", 'c', 1024, 1024, {{0x100, 0x10F}}},
      {"0020", 'a'},
      {"0099", 'b'},
      {"_00040000", 'c', 1024, 1024, {{0x08, 0x0B}, {0x24, 0x27}}},
  };
  const auto before = Snapshot(scratch.work());
  struct tCase {
    std::string a, b;
    std::string input;  // for "-"
  } const cases[] = {
      {"old.raw", "new.raw", ""},  {"_old.raw", "_new.raw", ""}, {"old.raw", "_new.raw", ""},
      {"_old.raw", "new.raw", ""}, {"-", "_new.raw", AsText(old_image)},
      {"old.raw", "-", AsText(new_image)},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.a + " " + c.b);
    const std::string input = c.input.empty() ? "never read\n" : c.input;
    const tToolRun forward = RunDiff(scratch, {c.a, c.b}, input);
    EXPECT_EQ(forward.exit_status, 1);
    EXPECT_EQ(forward.output, ExpectedText(changes));
    EXPECT_EQ(forward.error_output, "");
    EXPECT_EQ(forward.input_consumed, c.input.size());
    const tToolRun backward = RunDiff(scratch, {c.b, c.a}, input);
    EXPECT_EQ(backward.exit_status, 1);
    EXPECT_EQ(backward.output, ExpectedText(Mirrored(changes)));
    EXPECT_EQ(backward.error_output, "");
  }
  EXPECT_EQ(Snapshot(scratch.work()), before);
}

TEST(CliDiffFailure, NamesWhatCouldNotBeReadAndExitsWithTwo) {
  struct tCase {
    const char* what;
    std::vector<std::string> arguments;
    std::function<void(const tScratch&)> prepare;
    std::string message;
    std::string input = "never read\n";
    bool posix_only = false;  // and, where the tests run as root, as nobody
  };
  const std::string bebe = "\xBA\xBE" + std::string(3000, '\0');
  const std::string refusal = "Enrty file has BEBE format. Use tidewash tool first. Exiting...";
  const auto split_sample = [](const tScratch& s) {
    WriteFile(s.WorkPath("d.raw"), AsText(SampleImage()));
    Split(s, "d.raw");
  };
  const std::vector<tCase> cases = {
      {"missing dump", {"missing.raw", "_d.raw"}, split_sample,
       "quarnix3-diff: missing.raw: File not found"},
      {"missing second operand", {"d.raw", "_missing.raw"}, split_sample,
       "quarnix3-diff: _missing.raw: File not found"},
      {"dump in the BEBE form", {"d.raw", "b.raw"},
       [&](const tScratch& s) {
         split_sample(s);
         WriteFile(s.WorkPath("b.raw"), bebe);
       },
       "quarnix3-diff: b.raw: " + refusal},
      {"standard input in the BEBE form", {"-", "_d.raw"}, split_sample,
       "quarnix3-diff: standard input: " + refusal, bebe},
      {"a block file nobody may read", {"d.raw", "_d.raw"},
       [&](const tScratch& s) {
         split_sample(s);
         chmod(s.WorkPath("_d.raw/0011").c_str(), 0);
       },
       "quarnix3-diff: _d.raw/0011: File access denied", "never read\n", true},
      {"a folder nobody may list", {"d.raw", "_d.raw"},
       [&](const tScratch& s) {
         split_sample(s);
         chmod(s.WorkPath("_d.raw").c_str(), 0);
       },
       "quarnix3-diff: _d.raw: File access denied", "never read\n", true},
      {"a FIFO where a block file should be", {"d.raw", "_d.raw"},
       [&](const tScratch& s) {
         split_sample(s);
         fs::remove(s.WorkPath("_d.raw/0010"));
         mkfifo(s.WorkPath("_d.raw/0010").c_str(), 0666);
       },
       "quarnix3-diff: _d.raw/0010: Not a regular file", "never read\n", true},
      {"a socket as the dump", {"socket", "_d.raw"},
       [&](const tScratch& s) {
         split_sample(s);
         MakeSocket(s.WorkPath("socket"));
       },
       "quarnix3-diff: socket: Not a regular file", "never read\n", true},
  };
  for (const tCase& c : cases) {
    if (c.posix_only && TargetIsWindows()) continue;
    SCOPED_TRACE(c.what);
    tScratch scratch;
    c.prepare(scratch);
    const tToolRun run = RunDiff(scratch, c.arguments, c.input, c.posix_only);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error_output, WithEol(c.message + "\n"));
    EXPECT_EQ(run.input_consumed, c.arguments[0] == "-" ? c.input.size() : 0u);
  }
}

// The files are read a few at a time, but what is told is what reading
// them in name order would tell: the differences before the first file
// that cannot be read, then that file's failure, and nothing after it.
TEST(CliDiffFailure, TheFirstUnreadableFileInNameOrderIsTheOneTold) {
  tScratch scratch;
  tDumpBuilder dump;
  for (std::uint16_t unit = 0; unit < 4; ++unit)
    dump.AddUnit().NameAllBlocks(static_cast<std::uint16_t>(unit * 255));
  dump.WriteTo(scratch.WorkPath("d.raw"));
  Split(scratch, "d.raw");
  const auto flip_byte_16 = [&](const std::string& name) {
    std::string bytes = ReadFile(scratch.WorkPath("_d.raw/" + name));
    bytes[16] = static_cast<char>(~bytes[16]);
    WriteFile(scratch.WorkPath("_d.raw/" + name), bytes);
  };
  flip_byte_16("0001");
  flip_byte_16("0300");
  // Past the longest dump, and refused before a byte is read: files that
  // cannot be read, on every platform and for every user. They hold no
  // data, so they cost the disk nothing.
  for (const char* name : {"0080", "0200"})
    fs::resize_file(scratch.WorkPath("_d.raw/") + name, std::uintmax_t{1} << 31);
  const tToolRun run = RunDiff(scratch, {"d.raw", "_d.raw"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.output, WithEol("changed 0001: bytes 0010-0010\n"));
  EXPECT_EQ(run.error_output,
            WithEol("quarnix3-diff: " + InFolder("_d.raw", "0080") +
                    ": Input file too large: the tool reads dumps below 2 GiB\n"));
}

// A file that cannot be read ends the comparison there, even when the
// names after it need no read: B lacks 0005, yet no "only in A" follows
// the failure of A's 0001.
TEST(CliDiffFailure, NothingAfterTheFirstUnreadableFileIsTold) {
  if (TargetIsWindows()) GTEST_SKIP() << "file modes and users are POSIX's";
  tScratch scratch;
  for (const char* path : {"a/0001", "a/0005", "b/0001"}) {
    fs::create_directories(fs::path(scratch.WorkPath(path)).parent_path());
    WriteFile(scratch.WorkPath(path), std::string(1024, 'x'));
  }
  ASSERT_EQ(chmod(scratch.WorkPath("a/0001").c_str(), 0), 0);
  const tToolRun run = RunDiff(scratch, {"a", "b"}, "never read\n", true);
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.error_output, "quarnix3-diff: a/0001: File access denied\n");
}

// Standard output that cannot be written is trouble, told as such; a pipe
// nobody reads any more ends the program at once and quietly.
TEST(CliDiffFailure, OutputThatCannotBeWritten) {
  tPlantedTree planted;
  const tScratch& scratch = planted.scratch;
  if (!TargetIsWindows()) {
    const tToolRun full = RunTool(scratch, {.arguments = {"--json", "d.raw", "d.raw"},
                                            .command = ProgramCommand("quarnix3-diff"),
                                            .input = "never read\n",
                                            .output = tOutputMode::Path,
                                            .output_path = "/dev/full",
                                            .error_output = tErrorOutputMode::Captured});
    EXPECT_EQ(full.exit_status, 2);
    EXPECT_EQ(full.error_output,
              "quarnix3-diff: standard output: I/O error 28 (No space left on device)\n");
  }
  const tToolRun closed = RunTool(scratch, {.arguments = {"d.raw", "_d.raw"},
                                            .command = ProgramCommand("quarnix3-diff"),
                                            .input = "never read\n",
                                            .output = tOutputMode::ClosedPipe,
                                            .error_output = tErrorOutputMode::Captured});
  EXPECT_EQ(closed.exit_status, TargetIsWindows() ? 2 : 128 + SIGPIPE);
  EXPECT_EQ(closed.error_output, planted.Notes());
}

TEST(CliDiffUsage, WrongUsageExitsWithTwoHelpAndVersionWithZero) {
  const std::string usage =
      "Usage: quarnix3-diff [--json] A B\n"
      "Run with --help for more information.\n";
  struct tCase {
    std::vector<std::string> arguments;
    int status;
    std::string output, error_output;
  } const cases[] = {
      {{}, 2, "", "quarnix3-diff: A is required\n" + usage},
      {{"a.raw"}, 2, "", "quarnix3-diff: B is required\n" + usage},
      {{"a.raw", "b.raw", "c.raw"}, 2, "",
       "quarnix3-diff: The following argument was not expected: c.raw\n" + usage},
      {{"a.raw", "b.raw", "c.raw", "d.raw", "e.raw"}, 2, "",
       "quarnix3-diff: The following arguments were not expected: c.raw d.raw e.raw\n" + usage},
      {{"--frobnicate", "a.raw", "b.raw"}, 2, "",
       "quarnix3-diff: unknown option: --frobnicate\n" + usage},
      {{"-", "-"}, 2, "", "quarnix3-diff: A and B cannot both be standard input\n" + usage},
      {{"--version"}, 0, "quarnix3-diff 3.1.0\n", ""},
      {{"--help"}, 0,
       "Shows which files of the split differ between two dumps or split trees.\n"
       "Usage: quarnix3-diff [OPTIONS] A B\n"
       "\n"
       "Positionals:\n"
       "  A TEXT REQUIRED             A dump, a folder the split wrote, or - for a dump on standard input\n"
       "  B TEXT REQUIRED             A dump, a folder the split wrote, or - for a dump on standard input\n"
       "\n"
       "Options:\n"
       "  -h,--help                   Print this help message and exit\n"
       "  --json                      The differences as one JSON document\n"
       "  --version                   Show the version and exit\n"
       "\n",
       ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    tScratch scratch;
    const tToolRun run = RunDiff(scratch, c.arguments, "a dump that is never read");
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(run.output, WithEol(c.output));
    EXPECT_EQ(run.error_output, WithEol(c.error_output));
    EXPECT_EQ(run.input_consumed, 0u);
    EXPECT_TRUE(ListDirectory(scratch.work()).empty());
  }
}

}  // namespace
