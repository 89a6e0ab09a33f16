// The real programs write only the files they name: whatever stands at an
// output name (a link, a file with other links, a FIFO, a socket, a
// device), whoever put it there, no byte outside lands anywhere else, and
// no program writes over what it reads.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

#include "dump_builder.h"
#include "expected_text.h"
#include "map_sample.h"
#include "split_model.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One unit: blocks 1 to 3 numbered 0004 to 0006, blocks 8 and 9 both 0007,
// so that the split writes block 9 as 0007 and the map finds block 8
// (offset 00002000) superseded.
tDumpBuilder SmallDump() {
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x0004).SetEntry(2, 0x0005).SetEntry(3, 0x0006).SetEntry(8, 0x0007)
      .SetEntry(9, 0x0007);
  return dump;
}

// True when `path` is a regular file with no other name: what the programs
// leave at every name they write.
bool IsFileOfItsOwn(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1;
}

void ExpectEveryEntryAFileOfItsOwn(const std::string& directory) {
  for (const std::string& name : ListDirectory(directory))
    EXPECT_TRUE(IsFileOfItsOwn(directory + "/" + name)) << name;
}

TEST(CliSafeWrites, LinksAtOutputNamesAreReplacedNotFollowed) {
  if (TargetIsWindows()) GTEST_SKIP() << "the links are made on the POSIX side";
  tScratch scratch;
  const std::string outside = scratch.root() + "/outside";
  ASSERT_EQ(mkdir(outside.c_str(), 0777), 0);
  const std::string big(1'000'000, 'b'), other(5000, 'o'), notes = "my notes\n";
  WriteFile(outside + "/big", big);
  WriteFile(outside + "/other", other);
  WriteFile(outside + "/notes.txt", notes);
  const tDumpBuilder dump = SmallDump();
  dump.WriteTo(scratch.WorkPath("d.raw"));
  ASSERT_EQ(mkdir(scratch.WorkPath("_d.raw").c_str(), 0777), 0);
  fs::create_symlink(outside + "/big", scratch.WorkPath("_d.raw/0005"));
  fs::create_symlink(outside + "/other", scratch.WorkPath("_d.raw/_00000000"));
  fs::create_symlink(outside + "/missing", scratch.WorkPath("_d.raw/0006"));
  fs::create_symlink(outside + "/notes.txt", scratch.WorkPath("d.raw.log"));

  const tToolRun run = RunTool(scratch, {.arguments = {"d.raw"}, .input = "\n"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, WholeRun("d.raw", 0x40000));
  EXPECT_EQ(ReadFile(outside + "/big"), big);
  EXPECT_EQ(ReadFile(outside + "/other"), other);
  EXPECT_EQ(ReadFile(outside + "/notes.txt"), notes);
  EXPECT_FALSE(fs::exists(outside + "/missing"));
  EXPECT_EQ(ReadTree(scratch.WorkPath("_d.raw")), ExpectedBlockFiles(dump.bytes()));
  ExpectEveryEntryAFileOfItsOwn(scratch.WorkPath("_d.raw"));
  EXPECT_TRUE(IsFileOfItsOwn(scratch.WorkPath("d.raw.log")));
  EXPECT_EQ(ReadFile(scratch.WorkPath("d.raw.log")), "");
}

TEST(CliSafeWrites, MapReplacesLinksAtItsOutputNames) {
  if (TargetIsWindows()) GTEST_SKIP() << "the links are made on the POSIX side";
  tScratch scratch;
  const std::string outside = scratch.root() + "/outside";
  ASSERT_EQ(mkdir(outside.c_str(), 0777), 0);
  WriteFile(outside + "/picture", "not a picture");
  WriteFile(outside + "/manifest", "not a manifest");
  WriteFile(outside + "/block", "not a block");
  const tDumpBuilder dump = SmallDump();
  dump.WriteTo(scratch.WorkPath("d.raw"));
  ASSERT_EQ(mkdir(scratch.WorkPath("old").c_str(), 0777), 0);
  fs::create_symlink(outside + "/picture", scratch.WorkPath("pic.svg"));
  fs::create_symlink(outside + "/manifest", scratch.WorkPath("m.sha256"));
  fs::create_symlink(outside + "/block", scratch.WorkPath("old/0007@00002000"));

  const tToolRun run = RunMap(
      scratch, {"--svg", "pic.svg", "--manifest", "m.sha256", "--superseded", "old", "d.raw"});
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  EXPECT_EQ(ReadFile(outside + "/picture"), "not a picture");
  EXPECT_EQ(ReadFile(outside + "/manifest"), "not a manifest");
  EXPECT_EQ(ReadFile(outside + "/block"), "not a block");
  EXPECT_TRUE(IsFileOfItsOwn(scratch.WorkPath("pic.svg")));
  EXPECT_EQ(ReadFile(scratch.WorkPath("pic.svg")).substr(0, 5), "<?xml");
  EXPECT_TRUE(IsFileOfItsOwn(scratch.WorkPath("m.sha256")));
  EXPECT_EQ(ReadFile(scratch.WorkPath("m.sha256")).substr(64, 8), "  d.raw\n");
  EXPECT_TRUE(IsFileOfItsOwn(scratch.WorkPath("old/0007@00002000")));
  EXPECT_EQ(ReadBytes(scratch.WorkPath("old/0007@00002000")), dump.Block(0, 8));
}

// A snapshot made with hard links (cp -al), and a name that a deduplicating
// tool linked to a block's file, keep their bytes when a rerun rewrites the
// block: the rerun's file is a new one.
TEST(CliSafeWrites, FilesWithOtherLinksAreReplacedNotWrittenThrough) {
  tScratch scratch;
  const tDumpBuilder dump = SmallDump();
  dump.WriteTo(scratch.WorkPath("d.raw"));
  ASSERT_EQ(RunTool(scratch, {.arguments = {"d.raw"}, .input = "\n"}).exit_status, 0);
  const std::string tree = scratch.WorkPath("_d.raw"), snapshot = scratch.WorkPath("snap");
  const tFileContents before = ReadTree(tree);
  ASSERT_EQ(mkdir(snapshot.c_str(), 0777), 0);
  for (const auto& [name, bytes] : before) fs::create_hard_link(tree + "/" + name, snapshot + "/" + name);
  fs::create_hard_link(tree + "/0004", tree + "/STALE");

  std::vector<std::uint8_t> changed = dump.bytes();
  for (std::size_t at = 0x400; at < 0x800; ++at) changed[at] ^= 0x5A;  // block 1, number 0004
  WriteFile(scratch.WorkPath("d.raw"), std::string(changed.begin(), changed.end()));
  const tToolRun run = RunTool(scratch, {.arguments = {"d.raw"}, .input = "\n"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(ReadTree(snapshot), before);
  EXPECT_EQ(ReadBytes(tree + "/STALE"), before.at("0004"));
  tFileContents expected = ExpectedBlockFiles(changed);
  expected["STALE"] = before.at("0004");
  EXPECT_EQ(ReadTree(tree), expected);
  for (const auto& [name, bytes] : before) EXPECT_TRUE(IsFileOfItsOwn(tree + "/" + name)) << name;
}

// A FIFO (one held open by another process, so that a write would go
// through), a socket and a FIFO at the log's name are replaced; the run
// neither blocks nor fails.
TEST(CliSafeWrites, FifosAndSocketsAtOutputNamesAreReplaced) {
  if (TargetIsWindows()) GTEST_SKIP() << "FIFOs and sockets are POSIX's";
  tScratch scratch;
  const tDumpBuilder dump = SmallDump();
  dump.WriteTo(scratch.WorkPath("d.raw"));
  const std::string tree = scratch.WorkPath("_d.raw");
  ASSERT_EQ(mkdir(tree.c_str(), 0777), 0);
  ASSERT_EQ(mkfifo((tree + "/0005").c_str(), 0666), 0);
  const int holder = open((tree + "/0005").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  const int socket_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = tree + "/0006";
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(mkfifo(scratch.WorkPath("d.raw.log").c_str(), 0666), 0);

  tToolProcess tool(scratch, {.arguments = {"d.raw"}, .input = "\n"});
  const bool ended = tool.ExitsWithin(20s);
  close(holder);
  close(socket_fd);
  ASSERT_TRUE(ended) << "the run blocks";
  const tToolRun run = tool.Wait();
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, WholeRun("d.raw", 0x40000));
  EXPECT_EQ(ReadTree(tree), ExpectedBlockFiles(dump.bytes()));
  ExpectEveryEntryAFileOfItsOwn(tree);
  EXPECT_TRUE(IsFileOfItsOwn(scratch.WorkPath("d.raw.log")));
}

// A device at an output name is neither written nor removed.
TEST(CliSafeWrites, DeviceAtAnOutputNameIsRefused) {
  if (TargetIsWindows()) GTEST_SKIP() << "device nodes are POSIX's";
  if (geteuid() != 0) GTEST_SKIP() << "only root makes device nodes";
  tScratch scratch;
  SmallDump().WriteTo(scratch.WorkPath("d.raw"));
  const std::string device = scratch.WorkPath("_d.raw/0005");
  ASSERT_EQ(mkdir(scratch.WorkPath("_d.raw").c_str(), 0777), 0);
  ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);  // as /dev/null

  const tToolRun run = RunTool(scratch, {.arguments = {"d.raw"}, .input = "\n"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(MaskCodeLocation(run.output), RunStart("d.raw", 0x40000) + UnitRow(0, 0x40000, 1) +
                                              ErrorReport("Not a regular file"));
  struct stat status;
  ASSERT_EQ(lstat(device.c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

constexpr uid_t Victim = 65534;    // nobody
constexpr uid_t Attacker = 65533;  // another user, with no name

// `command` as the user `uid`, with that user's group and no others.
std::vector<std::string> AsUser(uid_t uid, std::vector<std::string> command) {
  const std::string id = std::to_string(uid);
  command.insert(command.begin(),
                 {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"});
  return command;
}

// In a folder that two users may write, another user made the output
// folder first and put links in it, or put a link at its name: the
// victim's run sends nothing into the victim's own files elsewhere. A link
// at the folder's name that is the user's own is followed.
TEST(CliSafeWrites, AnotherUsersFolderSendsNothingElsewhere) {
  if (TargetIsWindows()) GTEST_SKIP() << "users and modes are POSIX's";
  if (geteuid() != 0) GTEST_SKIP() << "switching users needs root";
  const std::string secret(3000, 's');
  struct tCase {
    const char* what;
    std::string preparation;  // by the attacker, a shell command in the shared folder
    int status;
    bool victims_link = false;  // the victim's own link at the folder's name
  };
  const tDumpBuilder dump = SmallDump();
  const std::vector<tCase> cases = {
      {"links inside the folder", "mkdir -m 777 _dump.raw && ln -s \"$1/0005\" _dump.raw/0005 && "
                                  "ln -s \"$1/0005\" _dump.raw/_00000000",
       0},
      {"a link at the folder's name", "ln -s \"$1\" _dump.raw", 1},
      {"the victim's own link at the folder's name", "", 0, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tScratch scratch;
    const std::string own = scratch.root() + "/victim";
    ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
    WriteFile(own + "/0005", secret);
    ASSERT_EQ(chown(own.c_str(), Victim, Victim), 0);
    ASSERT_EQ(chown((own + "/0005").c_str(), Victim, Victim), 0);
    ASSERT_EQ(chmod((own + "/0005").c_str(), 0600), 0);
    dump.WriteTo(scratch.WorkPath("dump.raw"));
    if (c.victims_link) {
      ASSERT_EQ(symlink(own.c_str(), scratch.WorkPath("_dump.raw").c_str()), 0);
      ASSERT_EQ(lchown(scratch.WorkPath("_dump.raw").c_str(), Victim, Victim), 0);
    } else {
      const tToolRun prepared = RunTool(
          scratch, {.arguments = {own},
                    .command = AsUser(Attacker, {"/bin/sh", "-c", c.preparation, "sh"}),
                    .input = ""});
      ASSERT_EQ(prepared.exit_status, 0);
    }
    const std::string tool = CopyProgram(ProgramCommand("quarnix3").back(), scratch.root() + "/bin");
    const tToolRun run = RunTool(
        scratch, {.arguments = {"dump.raw"}, .command = AsUser(Victim, {tool}), .input = "\n"});
    EXPECT_EQ(run.exit_status, c.status);
    if (c.victims_link) {
      EXPECT_EQ(run.output, WholeRun("dump.raw", 0x40000));
      EXPECT_EQ(ReadTree(own), ExpectedBlockFiles(dump.bytes()));
      continue;
    }
    EXPECT_EQ(ReadFile(own + "/0005"), secret);
    EXPECT_EQ(ListDirectory(own), std::vector<std::string>{"0005"});
    if (c.status == 0) {
      EXPECT_EQ(run.output, WholeRun("dump.raw", 0x40000));
      EXPECT_EQ(ReadTree(scratch.WorkPath("_dump.raw")), ExpectedBlockFiles(dump.bytes()));
      ExpectEveryEntryAFileOfItsOwn(scratch.WorkPath("_dump.raw"));
    } else {
      EXPECT_EQ(MaskCodeLocation(run.output), RunStart("dump.raw", 0x40000) +
                                                  UnitRow(0, 0x40000, 1) +
                                                  ErrorReport("File access denied"));
    }
  }
}

// The user's own link at the output folder's name that leads to the
// dump's own folder would have the split write a block over the dump where
// the dump's name is a block's or a header's: the split refuses that
// folder at its first file, and writes into it where the dump is safe.
TEST(CliSafeWrites, TheSplitNeverWritesItsBlocksOverItsDump) {
  struct tCase {
    std::string dump;
    bool refused;
  };
  const std::vector<tCase> cases = {
      {"0004", true},
      {"_00000000", true},
      {"d.raw", false},
      // The split's 000A is this file where names match in other letters.
      {"000a", TargetIsWindows()},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.dump);
    tScratch scratch;
    tDumpBuilder dump;
    dump.AddUnit().SetEntry(1, 0x0004).SetEntry(2, 0x000A);
    dump.WriteTo(scratch.WorkPath(c.dump));
    fs::create_directory_symlink(".", scratch.WorkPath("_" + c.dump));
    const tToolRun run = RunTool(scratch, {.arguments = {c.dump}, .input = "\n"});
    EXPECT_EQ(ReadBytes(scratch.WorkPath(c.dump)), dump.bytes());
    if (!c.refused) {
      EXPECT_EQ(run.exit_status, 0);
      EXPECT_EQ(run.output, WholeRun(c.dump, 0x40000));
      continue;
    }
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(MaskCodeLocation(run.output), RunStart(c.dump, 0x40000) + UnitRow(0, 0x40000, 1) +
                                                ErrorReport("File access denied"));
    EXPECT_EQ(ListDirectory(scratch.work()),
              (std::vector<std::string>{c.dump, c.dump + ".log", "_" + c.dump}));
  }
}

// A folder named with a trailing "/" or "/." is the same folder, and a
// link at its name that another user made is refused however it is
// spelled: the system follows a link before a trailing slash, even when
// told not to follow one.
TEST(CliSafeWrites, AnotherUsersLinkIsRefusedHoweverTheFolderIsSpelled) {
  if (TargetIsWindows()) GTEST_SKIP() << "users and modes are POSIX's";
  if (geteuid() != 0) GTEST_SKIP() << "switching users needs root";
  struct tCase {
    const char* program;
    std::vector<std::string> arguments;
    std::string first_file;  // the file the run is refused at
    std::string link = "old";
  } const cases[] = {
      {"quarnix3-map", {"--free", "old/", "d.raw"}, "old/FFFF@00001000"},
      {"quarnix3-map", {"--superseded", "old/", "d.raw"}, "old/0007@00002000"},
      {"quarnix3-map", {"--superseded", "old/.", "d.raw"}, "old/./0007@00002000"},
      {"quarnix3-map", {"--svg", "old//p.svg", "d.raw"}, "old//p.svg"},
      // A name of one letter: every "/" is stripped, down to the name.
      {"quarnix3-map", {"--svg", "o//p.svg", "d.raw"}, "o//p.svg", "o"},
      {"quarnix3-rebuild", {"-o", "old//out.raw", "d.raw"}, "old//out.raw"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    tScratch scratch;
    const std::string own = scratch.root() + "/victim";
    ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
    ASSERT_EQ(chown(own.c_str(), Victim, Victim), 0);
    SmallDump().WriteTo(scratch.WorkPath("d.raw"));
    ASSERT_EQ(RunTool(scratch, {.arguments = {"d.raw"}, .input = "\n"}).exit_status, 0);
    const tToolRun prepared = RunTool(
        scratch, {.arguments = {own, c.link},
                  .command = AsUser(Attacker, {"/bin/sh", "-c", "ln -s \"$1\" \"$2\"", "sh"}),
                  .input = ""});
    ASSERT_EQ(prepared.exit_status, 0);
    const std::string tool = CopyProgram(ProgramCommand(c.program).back(), scratch.root() + "/bin");
    const tToolRun run = RunTool(scratch, {.arguments = c.arguments,
                                           .command = AsUser(Victim, {tool}),
                                           .input = "never read\n",
                                           .error_output = tErrorOutputMode::Captured});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error_output, std::string(c.program) + ": " + c.first_file + ": File access denied\n");
    EXPECT_TRUE(ListDirectory(own).empty());
  }
}

TEST(CliSafeWrites, MapNeverWritesOverItsDump) {
  struct tCase {
    const char* what;
    std::string dump;
    std::vector<std::string> arguments;
    std::string message;
    bool windows_only = false;
  } const cases[] = {
      {"the picture named as the dump", "same.raw", {"--svg", "same.raw", "same.raw"},
       "quarnix3-map: same.raw: the picture would overwrite the dump"},
      {"the picture at another name of the dump", "same.raw",
       {"--svg", "second.raw", "same.raw"},
       "quarnix3-map: second.raw: the picture would overwrite the dump"},
      {"a superseded block's name is the dump's", "0007@00002000",
       {"--superseded", ".", "0007@00002000"},
       "quarnix3-map: " + InFolder(".", "0007@00002000") +
           ": the superseded block would overwrite the dump"},
      {"the picture at a link to the dump", "same.raw", {"--svg", "link.raw", "same.raw"},
       "quarnix3-map: link.raw: the picture would overwrite the dump"},
      {"the dump's name in other letters", "same.raw", {"--svg", "SAME.RAW", "same.raw"},
       "quarnix3-map: SAME.RAW: the picture would overwrite the dump", true},
      {"the dump's name through the current folder", "same.raw",
       {"--svg", ".\\same.raw", "same.raw"},
       "quarnix3-map: .\\same.raw: the picture would overwrite the dump", true},
  };
  const tDumpBuilder dump = SmallDump();
  for (const tCase& c : cases) {
    if (c.windows_only && !TargetIsWindows()) continue;
    SCOPED_TRACE(c.what);
    tScratch scratch;
    dump.WriteTo(scratch.WorkPath(c.dump));
    if (c.arguments[1] == "second.raw")
      fs::create_hard_link(scratch.WorkPath(c.dump), scratch.WorkPath("second.raw"));
    if (c.arguments[1] == "link.raw") fs::create_symlink(c.dump, scratch.WorkPath("link.raw"));
    const std::vector<std::string> listing = ListDirectory(scratch.work());
    const tToolRun run = RunMap(scratch, c.arguments);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error_output, c.message + Eol());
    EXPECT_EQ(ReadBytes(scratch.WorkPath(c.dump)), dump.bytes());
    EXPECT_EQ(ListDirectory(scratch.work()), listing);
  }
}

TEST(CliSafeWrites, MapRefusesADumpInTheBebeForm) {
  tScratch scratch;
  std::vector<std::uint8_t> bytes = SmallDump().bytes();
  bytes[0] = 0xBA;
  bytes[1] = 0xBE;
  WriteFile(scratch.WorkPath("be.raw"), std::string(bytes.begin(), bytes.end()));
  const tToolRun run = RunMap(scratch, {"--svg", "pic.svg", "--superseded", "old", "be.raw"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.error_output,
            "quarnix3-map: be.raw: Enrty file has BEBE format. Use tidewash tool first. "
            "Exiting..." + Eol());
  EXPECT_EQ(ListDirectory(scratch.work()), std::vector<std::string>{"be.raw"});
}

// A file longer than its new content is emptied before the write, so that
// a run stopped between the two leaves the old file whole, never new bytes
// over an old tail; and the failure reported is the first one.
TEST(CliSafeWrites, OldFileIsWholeOrEmptyWhateverStopsTheWrite) {
  if (TargetIsWindows()) GTEST_SKIP() << "the failures are preloaded into a POSIX program";
  if (BuildIsSanitized) GTEST_SKIP() << "the sanitizer runtime must be loaded first";
  struct tCase {
    const char* what;
    std::size_t old_size;
    std::vector<std::string> failures;
    std::string message;
  } const cases[] = {
      {"the emptying refused", 5000, {"QUARNIX3_FAIL_CUTS=5"}, "I/O error 5"},
      {"the write and then the cut refused", 1024,
       {"QUARNIX3_FAIL_FILE_WRITES=28", "QUARNIX3_FAIL_CUTS=22"}, "I/O error 28"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tScratch scratch;
    SmallDump().WriteTo(scratch.WorkPath("x.raw"));
    ASSERT_EQ(mkdir(scratch.WorkPath("_x.raw").c_str(), 0777), 0);
    const std::string old(c.old_size, 'o');
    WriteFile(scratch.WorkPath("_x.raw/_00000000"), old);
    const tToolRun run = RunTool(scratch, {.arguments = {"x.raw"},
                                           .command = WithFailingCalls(ProgramCommand("quarnix3"), c.failures),
                                           .input = "\n",
                                           .output = tOutputMode::Pipe});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(MaskCodeLocation(run.output), RunStart("x.raw", 0x40000) + UnitRow(0, 0x40000, 1) +
                                                ErrorReport(c.message));
    EXPECT_EQ(ReadFile(scratch.WorkPath("_x.raw/_00000000")), old);
  }
  tScratch scratch;
  SmallDump().WriteTo(scratch.WorkPath("x.raw"));
  WriteFile(scratch.WorkPath("pic.svg"), "short");
  const tToolRun run = RunTool(
      scratch,
      {.arguments = {"--svg", "pic.svg", "x.raw"},
       .command = WithFailingCalls(ProgramCommand("quarnix3-map"), {"QUARNIX3_FAIL_FILE_WRITES=28", "QUARNIX3_FAIL_CUTS=22"}),
       .input = "never read\n",
       .output = tOutputMode::Pipe,
       .error_output = tErrorOutputMode::AsOutput});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output, "quarnix3-map: pic.svg: I/O error 28 (No space left on device)\n");
}

// The map killed inside the write of its picture leaves the old picture
// whole: the new one goes to a temporary file beside it, renamed into
// place once whole. The block files keep the split's rule, written over in
// place, so one killed there is its old self.
TEST(CliSafeWrites, AMapKilledInsideItsWriteLeavesTheOldFilesWhole) {
  if (TargetIsWindows()) GTEST_SKIP() << "the kill is preloaded into a POSIX program";
  if (BuildIsSanitized) GTEST_SKIP() << "the sanitizer runtime must be loaded first";
  for (const int write : {1, 2}) {  // the picture, then the superseded block
    SCOPED_TRACE(write == 1 ? "killed in the picture's write" : "killed in the block's write");
    tScratch scratch;
    SmallDump().WriteTo(scratch.WorkPath("d.raw"));
    const std::string old_picture(5512, 'p'), old_block(1024, 'b');
    WriteFile(scratch.WorkPath("m.svg"), old_picture);
    ASSERT_EQ(mkdir(scratch.WorkPath("old").c_str(), 0777), 0);
    WriteFile(scratch.WorkPath("old/0007@00002000"), old_block);
    const tToolRun run = RunTool(
        scratch,
        {.arguments = {"--svg", "m.svg", "--superseded", "old", "d.raw"},
         .command = WithFailingCalls(ProgramCommand("quarnix3-map"),
                                     {"QUARNIX3_KILL_AT_FILE_WRITE=" + std::to_string(write)}),
         .input = "never read\n",
         .output = tOutputMode::Pipe,
         .error_output = tErrorOutputMode::AsOutput});
    EXPECT_EQ(run.exit_status, 128 + SIGKILL);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(ReadFile(scratch.WorkPath("old/0007@00002000")), old_block);
    std::vector<std::string> listing = ListDirectory(scratch.work());
    if (write == 1) {
      EXPECT_EQ(ReadFile(scratch.WorkPath("m.svg")), old_picture);
      // The killed run's temporary file, as the manual page says.
      ASSERT_EQ(listing.size(), 4u);
      EXPECT_TRUE(listing[0].starts_with(".m.svg.") && listing[0].ends_with(".0.tmp")) << listing[0];
      listing.erase(listing.begin());
    } else {
      const tToolRun picture = RunMap(scratch, {"--svg", "-", "d.raw"});
      ASSERT_EQ(picture.exit_status, 0);
      EXPECT_EQ(ReadFile(scratch.WorkPath("m.svg")), picture.output);
    }
    EXPECT_EQ(listing, (std::vector<std::string>{"d.raw", "m.svg", "old"}));
  }
}

// Another program maps a block file, so the system refuses to change its
// size: the longer old file stays whole, not half rewritten.
TEST(CliSafeWrites, MappedFileStaysWholeWhenItCannotBeEmptied) {
  if (!TargetIsWindows()) GTEST_SKIP() << "file mappings that pin a size are Windows'";
  std::vector<std::string> mapper = ProgramCommand("quarnix3");
  mapper.back() = HelperBeside(mapper, "map_file.exe");
  ASSERT_TRUE(fs::exists(mapper.back())) << mapper.back();
  tScratch scratch;
  SmallDump().WriteTo(scratch.WorkPath("x.raw"));
  ASSERT_EQ(mkdir(scratch.WorkPath("_x.raw").c_str(), 0777), 0);
  const std::string old(5000, 'o');
  WriteFile(scratch.WorkPath("_x.raw/_00000000"), old);
  tToolProcess holder(scratch, {.arguments = {"_x.raw\\_00000000", "../mapped"},
                                .command = mapper,
                                .input_from_pipe = true});
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!fs::exists(scratch.root() + "/mapped") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(fs::exists(scratch.root() + "/mapped"));

  const tToolRun run = RunTool(scratch, {.arguments = {"x.raw"}, .input = "\n"});
  holder.CloseInput();
  EXPECT_EQ(holder.Wait().exit_status, 0);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(MaskCodeLocation(run.output), RunStart("x.raw", 0x40000) + UnitRow(0, 0x40000, 1) +
                                              ErrorReport("I/O error 1224"));
  EXPECT_EQ(ReadFile(scratch.WorkPath("_x.raw/_00000000")), old);
}

// Standard input and output may come with O_NONBLOCK set by another
// process that shares them: the wait still waits for ENTER, and output
// that a slow reader holds up still goes out whole.
TEST(CliStandardHandles, StreamsWithoutBlockingAreWaitedOn) {
  if (TargetIsWindows()) GTEST_SKIP() << "O_NONBLOCK is POSIX's";
  tScratch scratch;
  SmallDump().WriteTo(scratch.WorkPath("d.raw"));
  const std::string transcript = WholeRun("d.raw", 0x40000);
  tToolProcess tool(scratch, {.arguments = {"d.raw"},
                              .input_from_pipe = true,
                              .output = tOutputMode::Pipe,
                              .without_blocking = true});
  EXPECT_EQ(tool.ReadOutput(transcript.size(), 10s), transcript);
  EXPECT_FALSE(tool.ExitsWithin(200ms)) << "the wait did not wait";
  tool.SendInput("\n");
  const tToolRun run = tool.Wait();
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, transcript);

  // Four units of JSON are more than a pipe holds.
  tDumpBuilder four;
  for (int unit = 0; unit < 4; ++unit) four.AddUnit().NameAllBlocks(static_cast<std::uint16_t>(unit));
  four.WriteTo(scratch.WorkPath("four.raw"));
  const tToolRun captured = RunMap(scratch, {"--json", "four.raw"});
  ASSERT_EQ(captured.exit_status, 0);
  ASSERT_GT(captured.output.size(), 65536u);
  tToolProcess map(scratch, {.arguments = {"--json", "four.raw"},
                             .command = ProgramCommand("quarnix3-map"),
                             .input = "never read\n",
                             .output = tOutputMode::Pipe,
                             .error_output = tErrorOutputMode::Captured,
                             .without_blocking = true});
  std::this_thread::sleep_for(300ms);  // the pipe fills, and a write meets EAGAIN
  EXPECT_EQ(map.ReadOutput(captured.output.size(), 20s), captured.output);
  const tToolRun slow = map.Wait();
  EXPECT_EQ(slow.exit_status, 0);
  EXPECT_EQ(slow.error_output, "");
}

// A launcher may start a Windows program with no standard input at all:
// the wait for ENTER is then at its end, as with a closed input on POSIX.
TEST(CliStandardHandles, NoStandardInputIsAtItsEnd) {
  if (!TargetIsWindows()) GTEST_SKIP() << "a NULL standard handle is Windows'";
  tScratch scratch;
  SmallDump().WriteTo(scratch.WorkPath("d.raw"));
  const tToolRun run = RunTool(
      scratch, {.arguments = {"d.raw"},
                .command = ThroughHelper(ProgramCommand("quarnix3"), scratch, "without_standard_input.exe"),
                .input = "\n"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, WholeRun("d.raw", 0x40000));
}

// The system drops a dot or a space that ends a segment of a name, and
// takes some names for devices: such names would lead the programs to
// other files than the ones given. They fail as invalid names, and a
// device is no output file.
TEST(CliSafeWrites, WindowsNamesThatTheSystemWouldRewriteOrTakeForDevices) {
  if (!TargetIsWindows()) GTEST_SKIP() << "these rewritings are Windows'";
  const tDumpBuilder dump = SmallDump();
  {
    // "_" + ".\d.raw" would become "_\d.raw" in the folder "_".
    tScratch scratch;
    dump.WriteTo(scratch.WorkPath("d.raw"));
    ASSERT_EQ(mkdir(scratch.WorkPath("_").c_str(), 0777), 0);
    const tToolRun run = RunTool(scratch, {.arguments = {".\\d.raw"}, .input = "\n"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(MaskCodeLocation(run.output), RunStart(".\\d.raw", 0x40000) +
                                                UnitRow(0, 0x40000, 1) +
                                                ErrorReport("Invalid filename"));
    EXPECT_TRUE(ListDirectory(scratch.WorkPath("_")).empty());
    EXPECT_EQ(ReadFile(scratch.WorkPath("d.raw.log")), "");
  }
  {
    tScratch scratch;
    dump.WriteTo(scratch.WorkPath("d.raw"));
    const tToolRun run = RunTool(scratch, {.arguments = {"d.raw "}, .input = "\n"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(MaskCodeLocation(run.output), "Loading d.raw  header..." + ErrorReport("Invalid filename"));
    EXPECT_EQ(ListDirectory(scratch.work()), std::vector<std::string>{"d.raw"});
  }
  for (const char* device : {"nul.svg", "aux.svg", "com1.svg"}) {
    SCOPED_TRACE(device);
    tScratch scratch;
    dump.WriteTo(scratch.WorkPath("d.raw"));
    const tToolRun run = RunMap(scratch, {"--svg", device, "d.raw"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.error_output, "quarnix3-map: " + std::string(device) + ": Not a regular file" + Eol());
    EXPECT_EQ(ListDirectory(scratch.work()), std::vector<std::string>{"d.raw"});
  }
  // A ":" after the drive names a stream of a file on NTFS: "d.raw:s" would
  // be written into the dump itself. Wine keeps ":" as a character, which
  // shows the refusal, not the stream.
  const std::vector<std::string> stream_runs[] = {
      {"quarnix3-map", "--svg", "d.raw:s", "d.raw"},
      {"quarnix3-map", "--svg", "pic.svg:s", "d.raw"},
      {"quarnix3-map", "--superseded", "old:s", "d.raw"},
      {"quarnix3-rebuild", "-o", "d.raw:s", "d.raw"},
  };
  for (const std::vector<std::string>& words : stream_runs) {
    SCOPED_TRACE(testing::PrintToString(words));
    tScratch scratch;
    dump.WriteTo(scratch.WorkPath("d.raw"));
    ASSERT_EQ(RunTool(scratch, {.arguments = {"d.raw"}, .input = "\n"}).exit_status, 0);
    const auto before = Snapshot(scratch.work());
    const tToolRun run = RunCompanion(scratch, words[0], {words.begin() + 1, words.end()});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error_output, words[0] + ": " + words[2] + ": Invalid filename" + Eol());
    EXPECT_EQ(Snapshot(scratch.work()), before);
  }
}

}  // namespace
