// Every tested operation of a run, failed on purpose: the run must stop at
// that operation with the error report and exit status 1, leaving what was
// written before it.

#include "driver/run_sequence.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "dump_builder.h"
#include "expected_text.h"
#include "fake_system.h"
#include "tool_runner.h"

namespace {

const std::string ProbeLine = "Loading x.raw header...";
const std::string LoadLine = "Loading entry file x.raw to memory...";
const std::string UpToSplit = ProbeLine + "OK!\n" + LoadLine +
                              "OK! Read 00040000 bytes\nBuilding FS blocks array...\n";
const std::string UnitStart = UpToSplit +
                              "\nProcessing: $00000000 from $00040000\n"
                              "0%                                             100%\n"
                              "|        |         |         |         |         |\n.";
const std::string Finished = UnitStart + std::string(51, '.') +
                             "\nTask finished! Press ENTER to quit.\n";

struct tFailureCase {
  const char* what;
  tInjectedFailure failure;
  std::string transcript_before_report;
  std::string message;
  std::vector<std::string> output_files;  // in _x.raw afterwards
};

class RunSequenceFailure : public testing::Test {
 protected:
  void SetUp() override {
    previous_directory_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch_.work());
    tDumpBuilder dump;
    dump.AddUnit().SetEntry(1, 0x0001).SetEntry(2, 0x0002);
    dump.WriteTo("x.raw");
  }
  void TearDown() override { std::filesystem::current_path(previous_directory_); }

  // Runs the tool over x.raw with `streams` as its console.
  int Run(tFakeStreams& streams, std::optional<tInjectedFailure> failure = std::nullopt) {
    tFailingFileSystem files(failure);
    tSystem system{files, streams, "quarnix3"};
    return RunSequence({"x.raw"}, system);
  }

  std::vector<std::string> OutputFiles() {
    return std::filesystem::exists("_x.raw") ? ListDirectory("_x.raw")
                                             : std::vector<std::string>{};
  }

  tScratch scratch_;
  std::filesystem::path previous_directory_;
};

TEST_F(RunSequenceFailure, EachFileOperationEndsTheRunWithTheReport) {
  using enum tFileOperation;
  using enum tErrorKind;
  const std::vector<std::string> none;
  const std::vector<std::string> header = {"_00000000"};
  const std::vector<std::string> two = {"0001", "_00000000"};
  const std::vector<std::string> all = {"0001", "0002", "_00000000"};
  const tFailureCase cases[] = {
      {"probe open", {OpenForReading, 1, FileNotFound}, ProbeLine, "File not found", none},
      {"probe size", {SizeOf, 1, OtherIo, 5}, ProbeLine, "I/O error 5", none},
      {"probe read", {Read, 1, OtherIo, 5}, ProbeLine, "I/O error 5", none},
      {"probe close", {Close, 1, OtherIo, 9}, ProbeLine + "OK!\n", "I/O error 9", none},
      {"load open", {OpenForReading, 2, AccessDenied}, ProbeLine + "OK!\n" + LoadLine,
       "File access denied", none},
      {"load read", {Read, 2, OtherIo, 5}, ProbeLine + "OK!\n" + LoadLine, "I/O error 5", none},
      {"load close", {Close, 2, OtherIo, 5}, ProbeLine + "OK!\n" + LoadLine, "I/O error 5", none},
      {"log create", {Create, 1, AccessDenied}, UpToSplit, "File access denied", none},
      {"header create", {Create, 2, TooManyOpenFiles}, UnitStart, "Too many open files", none},
      {"header write", {Write, 1, DiskFull}, UnitStart, "Disk full", header},
      {"header close", {Close, 3, OtherIo, 5}, UnitStart, "I/O error 5", header},
      {"block create", {Create, 4, InvalidFilename}, UnitStart, "Invalid filename", two},
      {"block write", {Write, 3, DiskFull}, UnitStart, "Disk full", all},
      {"log close", {Close, 6, OtherIo, 5}, UnitStart + std::string(51, '.'), "I/O error 5", all},
  };
  for (const tFailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("_x.raw");
    tFakeStreams streams(false, "\n");
    EXPECT_EQ(Run(streams, c.failure), 1);
    EXPECT_EQ(MaskCodeLocation(streams.output),
              c.transcript_before_report + ErrorReport(c.message));
    EXPECT_EQ(OutputFiles(), c.output_files);
    EXPECT_EQ(streams.consumed, 0u);  // no wait after a failure
  }
}

TEST_F(RunSequenceFailure, WithoutAFailureTheSameRunCompletes) {
  tFakeStreams streams(false, "\n");
  EXPECT_EQ(Run(streams), 0);
  EXPECT_EQ(streams.output, Finished);
  EXPECT_EQ(streams.consumed, 1u);
}

TEST_F(RunSequenceFailure, FailedWaitIsReportedAfterThePrompt) {
  tFakeStreams streams(false, "\n");
  streams.FailReads();
  EXPECT_EQ(Run(streams), 1);
  EXPECT_EQ(MaskCodeLocation(streams.output), Finished + ErrorReport("I/O error 5"));
}

TEST_F(RunSequenceFailure, ConsoleThatCannotBeWrittenStillGivesStatusOne) {
  tFakeStreams streams(false, "\n");
  streams.FailWrites();
  EXPECT_EQ(Run(streams), 1);
  EXPECT_EQ(streams.output, "");
}

}  // namespace
