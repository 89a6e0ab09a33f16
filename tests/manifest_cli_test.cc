// quarnix3-map --manifest, the real binary: the manifest is what the
// system's own sha256sum prints for the dump and the files the split and
// the map write, byte for byte and on Windows too, so that `sha256sum -c`
// checks a tree; and a failed run leaves the old manifest whole.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "expected_text.h"
#include "map_model.h"
#include "map_sample.h"
#include "split_model.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The paths a manifest of `dump` lists, in its order: the dump, the split's
// files under its folder in name order, then the placed blocks of each
// folder given.
std::vector<std::string> ManifestPaths(const std::string& dump, const std::vector<std::uint8_t>& image,
                                       const std::string& superseded = "",
                                       const std::string& free = "") {
  // sha256sum reads a line for "-" as standard input's.
  std::vector<std::string> paths = {dump == "-" ? "./-" : dump};
  for (const auto& [name, bytes] : ExpectedBlockFiles(image)) paths.push_back("_" + dump + "/" + name);
  if (!superseded.empty())
    for (const auto& [name, bytes] : ExpectedSupersededFiles(image)) paths.push_back(superseded + "/" + name);
  if (!free.empty())
    for (const auto& [name, bytes] : ExpectedFreeFiles(image)) paths.push_back(free + "/" + name);
  return paths;
}

// quarnix3-map in the scratch's work folder, under valgrind where it is
// installed, standard error captured and a standard input it must not read.
tToolRun RunWatchedMap(const tScratch& scratch, std::vector<std::string> arguments) {
  return RunTool(scratch, {.arguments = std::move(arguments),
                           .command = ProgramCommand("quarnix3-map", true),
                           .input = "never read\n",
                           .error_output = tErrorOutputMode::Captured,
                           .timeout = 60s});
}

tToolRun CheckSums(const tScratch& scratch, const std::string& manifest) {
  return RunTool(scratch, {.arguments = {"-c", manifest},
                           .command = {"sha256sum"},
                           .input = "",
                           .error_output = tErrorOutputMode::Captured,
                           .timeout = 60s});
}

// After a fresh split, sha256sum -c in the dump's folder checks every line;
// after one byte of a block file changes, it names that file. The log is
// not listed. A dump named "-", which the split and the map take for a
// file, is listed as "./-", which sha256sum takes for one too.
TEST(CliManifest, Sha256sumChecksAFreshSplitAndNamesAChangedFile) {
  for (const std::string dump : {"d.raw", "-"}) {
    SCOPED_TRACE(dump);
    tScratch scratch;
    SampleDump().WriteTo(scratch.WorkPath(dump), SampleLength);
    const tToolRun split = RunTool(scratch, {.arguments = {dump}, .input = "\n", .timeout = 60s});
    ASSERT_EQ(split.exit_status, 0) << split.output;
    const tToolRun map = RunWatchedMap(scratch, {"--manifest", "d.sha256", dump});
    ASSERT_EQ(map.exit_status, 0) << map.error_output;

    const std::string changed = "_" + dump + "/0011";
    const std::vector<std::string> paths = ManifestPaths(dump, Prefix(SampleDump().bytes(), SampleLength));
    std::string all_ok, one_failed;
    for (const std::string& path : paths) {
      all_ok += path + ": OK\n";
      one_failed += path + (path == changed ? ": FAILED\n" : ": OK\n");
    }
    tToolRun check = CheckSums(scratch, "d.sha256");
    EXPECT_EQ(check.exit_status, 0);
    EXPECT_EQ(check.output, all_ok);
    EXPECT_EQ(check.error_output, "");

    std::vector<std::uint8_t> block = ReadBytes(scratch.WorkPath(changed));
    block[512] ^= 1;
    WriteBytes(scratch.WorkPath(changed), block);
    check = CheckSums(scratch, "d.sha256");
    EXPECT_EQ(check.exit_status, 1);
    EXPECT_EQ(check.output, one_failed);
    EXPECT_EQ(check.error_output, "sha256sum: WARNING: 1 computed checksum did NOT match\n");
  }
}

// The manifest, to a file or to standard output, is byte for byte what
// sha256sum prints for the same files in the same order: "/" between a
// folder and a name and LF at each line's end on every platform, names
// that sha256sum escapes escaped as it does, and the superseded and free
// blocks after the split's files. Under wine it is also the Linux
// program's, byte for byte.
TEST(CliManifest, IsWhatSha256sumPrintsForTheSameFiles) {
  struct tCase {
    std::string dump;
    std::vector<std::string> options;
    std::string superseded, free;
    bool posix_only = false;
  } const cases[] = {
      {"d.raw", {"--manifest", "m.sha256"}, "", ""},
      {"d.raw", {"--manifest", "-", "--superseded", "old", "--free", "free"}, "old", "free"},
      {"back\\slash.raw", {"--manifest", "m.sha256"}, "", "", true},
      {"new\nline.raw", {"--manifest", "m.sha256", "--free", "f\rree"}, "", "f\rree", true},
  };
  const std::vector<std::uint8_t> image = Prefix(SampleDump().bytes(), SampleLength);
  for (const tCase& c : cases) {
    if (c.posix_only && TargetIsWindows()) continue;
    SCOPED_TRACE(testing::PrintToString(c.dump));
    tScratch scratch;
    WriteBytes(scratch.WorkPath(c.dump), image);
    std::vector<std::string> arguments = c.options;
    arguments.push_back(c.dump);
    const tToolRun run = RunWatchedMap(scratch, arguments);
    ASSERT_EQ(run.exit_status, 0) << run.error_output;
    const bool to_file = c.options[1] != "-";
    const std::string manifest = to_file ? ReadFile(scratch.WorkPath(c.options[1])) : run.output;
    if (to_file) {
      EXPECT_EQ(run.output.substr(0, 6), "Dump: ");
    }
    const tToolRun split = RunTool(scratch, {.arguments = {c.dump}, .input = "\n", .timeout = 60s});
    ASSERT_EQ(split.exit_status, 0) << split.output;
    EXPECT_EQ(manifest, Sha256Sum(scratch, ManifestPaths(c.dump, image, c.superseded, c.free)));
    if (TargetIsWindows()) {
      arguments[1] = "-";
      const tToolRun native = RunTool(scratch, {.arguments = arguments,
                                                .command = {BuildProgramFolder() + "/quarnix3-map"},
                                                .input = "",
                                                .timeout = 60s});
      EXPECT_EQ(native.output, manifest);
    }
  }
}

// Known vectors, so that the hash is SHA-256 itself on every platform: a
// dump of "abc" (whose header file holds the same three bytes) and an
// empty dump, of which the split writes no file.
TEST(CliManifest, DumpsOfKnownVectorsHaveTheirPublishedDigests) {
  const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  const std::string empty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
  const struct {
    std::string bytes;
    std::string manifest;
  } cases[] = {
      {"abc", abc + "  v.raw\n" + abc + "  _v.raw/_00000000\n"},
      {"", empty + "  v.raw\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    tScratch scratch;
    WriteFile(scratch.WorkPath("v.raw"), c.bytes);
    const tToolRun run = RunWatchedMap(scratch, {"--manifest", "-", "v.raw"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, c.manifest);
    EXPECT_EQ(run.error_output, "");
  }
}

// The manifest is put in place by a rename, as the picture is: a run that
// fails to write it leaves the old manifest whole and no temporary file.
TEST(CliManifest, AFailedRunLeavesTheOldManifestWhole) {
  if (TargetIsWindows()) GTEST_SKIP() << "file-size limits are POSIX's";
  tScratch scratch;
  SampleDump().WriteTo(scratch.WorkPath("d.raw"), SampleLength);
  WriteFile(scratch.WorkPath("m.sha256"), "the old manifest\n");
  const tToolRun run = RunTool(scratch, {.arguments = {"--manifest", "m.sha256", "d.raw"},
                                         .command = ProgramCommand("quarnix3-map"),
                                         .input = "never read\n",
                                         .error_output = tErrorOutputMode::Captured,
                                         .file_size_limit = 500,
                                         .timeout = 60s});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.error_output, "quarnix3-map: m.sha256: Disk full\n");
  EXPECT_EQ(ListDirectory(scratch.work()), (std::vector<std::string>{"d.raw", "m.sha256"}));
  EXPECT_EQ(ReadFile(scratch.WorkPath("m.sha256")), "the old manifest\n");
}

}  // namespace
