#include "merge/merge_run.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/companion_program.h"
#include "cli/failure_line.h"
#include "core/dump_reader.h"
#include "core/image_load.h"
#include "core/line_ends.h"
#include "core/output_file.h"
#include "core/paths.h"
#include "merge/merge_json.h"
#include "model/read_vote.h"
#include "model/vote_words.h"
#include "platform/run_error.h"

namespace {

// Every kind of trouble ends with 2: wrong usage, a refusal, a failure.
constexpr tProgramUsage Usage = {
    "quarnix3-merge", "Usage: quarnix3-merge [--json] [--prefer N] [--force] -o OUT READ...", 2};
constexpr int FailureStatus = 2;

struct tMergeOptions {
  std::vector<std::string> reads;
  std::string output;
  std::optional<std::string> prefer_given;  // as given
  std::optional<std::uint32_t> prefer;      // the read's number, from 1, once checked
  bool json = false;
  bool force = false;
};

void RefuseWrongUsage(tMergeOptions& options) {
  RefuseOutputToStandardOutput(options.output);
  if (options.reads.size() < 2) FailUsage(std::string(TooFewReadsText));
  if (std::count(options.reads.begin(), options.reads.end(), StandardStreamOperand) > 1)
    FailUsage("only one READ can be -, standard input");
  if (!options.prefer_given) return;
  const std::uint64_t prefer = DecimalValue("--prefer", *options.prefer_given);
  if (prefer == 0 || prefer > options.reads.size())
    FailUsage(NoSuchReadText(*options.prefer_given));
  options.prefer = static_cast<std::uint32_t>(prefer);
}

void Configure(CLI::App& app, tMergeOptions& options) {
  SetUpApp(app, Usage,
           "Votes several reads of one flash into one dump, block by block and byte by byte.");
  app.add_flag("--json", options.json, "The report as one JSON document");
  app.add_option("--prefer", options.prefer_given,
                 "Take the bytes without a majority from read N (from 1, in the order given)")
      ->type_name("N");
  app.add_flag("--force", options.force, "Replace OUT if it exists");
  app.add_option("-o", options.output, "The dump to write")->type_name("OUT")->required();
  app.add_option("READ", options.reads, "A read of the flash; - is standard input")->required();
  app.callback([&options] { RefuseWrongUsage(options); });
}

// A read as the messages name it.
std::string ReadName(const std::string& given) {
  return given == StandardStreamOperand ? std::string(StandardInputName) : given;
}

// A read as the vote goes through it: a file, a piece at a time, or
// standard input, which can be read only once, read whole first.
struct tOpenRead {
  std::unique_ptr<tDumpReader> file;
  tLoadedImage whole;  // of standard input
  std::uint32_t length() const { return file ? file->size() : whole.length; }
  // None for standard input that reads no file, whose identity
  // LoadDumpFromInput leaves empty.
  std::optional<tFileIdentity> identity() const {
    if (file) return file->identity();
    if (whole.identity == tFileIdentity{}) return std::nullopt;
    return whole.identity;
  }
};

std::vector<tOpenRead> OpenReads(const tMergeOptions& options, tSystem& system) {
  std::vector<tOpenRead> reads(options.reads.size());
  for (std::size_t k = 0; k < reads.size(); ++k) {
    if (options.reads[k] == StandardStreamOperand)
      reads[k].whole = LoadDumpFromInput(system.streams);
    else
      reads[k].file = std::make_unique<tDumpReader>(system.files, options.reads[k]);
  }
  return reads;
}

// The reads as the messages name them.
std::vector<std::string> ReadNames(const tMergeOptions& options) {
  std::vector<std::string> names;
  for (const std::string& given : options.reads) names.push_back(ReadName(given));
  return names;
}

// Refuses a read that is an earlier one under another name (a second
// link, a link, standard input read from that file): one file would count
// as two reads and make up a majority alone. Standard input that reads no
// file has no identity, and is no other read.
void RefuseReadsOfOneFile(const tMergeOptions& options, const std::vector<tOpenRead>& reads) {
  const std::optional<tRefusal> refusal =
      SameFileRefusal(ReadNames(options), [&](std::size_t j, std::size_t k) {
        return reads[k].identity() && reads[j].identity() == reads[k].identity();
      });
  if (refusal) ThrowRefusal(*refusal);
}

// Refuses an output that stands for one of the reads: the file each
// opening actually reads, under whatever name, or a link to it.
void RefuseOutputOverReads(const tMergeOptions& options, const std::vector<tOpenRead>& reads,
                           const tOutputFile& output) {
  for (std::size_t k = 0; k < reads.size(); ++k)
    if (reads[k].identity())
      output.RefuseInput(*reads[k].identity(),
                         "the output would overwrite " + ReadName(options.reads[k]));
}

void RefuseUnequalLengths(const tMergeOptions& options, const std::vector<tOpenRead>& reads) {
  std::vector<std::uint32_t> lengths;
  for (const tOpenRead& read : reads) lengths.push_back(read.length());
  if (const std::optional<tRefusal> refusal = UnequalLengthRefusal(ReadNames(options), lengths))
    ThrowRefusal(*refusal);
}

// The bytes of `read` from `offset` on, as many as `buffer` holds: a
// file's read into `buffer`, standard input's where they lie.
std::span<std::uint8_t> PieceOf(tOpenRead& read, std::uint32_t offset,
                                std::span<std::uint8_t> buffer) {
  if (!read.file) return read.whole.image.span().subspan(offset, buffer.size());
  read.file->ReadPiece(buffer);
  return buffer;
}

// Votes the reads a unit at a time, each piece of the merged image handed
// to `emit` once it is voted: the first read's piece, which the vote
// changes where it differs. Nothing is held whole but a read on standard
// input; each read's buffer is used again for every piece.
tVoteOutcome VoteReads(std::vector<tOpenRead>& reads, std::optional<std::uint32_t> prefer,
                       const std::function<void(std::span<const std::uint8_t>)>& emit) {
  constexpr std::uint32_t Piece = UnitSize;
  std::vector<std::vector<std::uint8_t>> buffers(reads.size(), std::vector<std::uint8_t>(Piece));
  std::vector<tImage> pieces(reads.size());
  tReadVote vote(prefer);
  const std::uint32_t length = reads[0].length();
  for (std::uint32_t offset = 0; offset < length; offset += Piece) {
    const std::uint32_t bytes = std::min(Piece, length - offset);
    std::span<std::uint8_t> merged;
    for (std::size_t k = 0; k < reads.size(); ++k) {
      const std::span<std::uint8_t> piece = PieceOf(reads[k], offset, std::span(buffers[k]).first(bytes));
      if (k == 0) merged = piece;
      pieces[k] = piece;
    }
    vote.Vote(pieces, merged, offset);
    emit(merged);
  }
  return vote.outcome();
}

std::string Report(const tMergeOptions& options, const tVoteOutcome& outcome,
                   std::uint32_t length) {
  if (!options.json) return MergeReport(outcome, options.reads.size());
  return MergeJson(outcome, {options.reads, options.output, options.prefer, length});
}

// Refuses the output for the bytes without a majority, once the report,
// which says where to read again, is written.
[[noreturn]] void RefuseUnresolved(const tMergeOptions& options, const tVoteOutcome& outcome,
                                   const std::string& report, tStandardStreams& streams) {
  streams.WriteOutput(report);
  ThrowRefusal(UnresolvedRefusal(options.output, outcome));
}

int RunSteps(const tMergeOptions& options, tSystem& system, tOutputsInPlace& in_place) {
  std::vector<tOpenRead> reads = OpenReads(options, system);
  RefuseReadsOfOneFile(options, reads);
  tOutputFile output(system.files, options.output, options.force, in_place);
  RefuseOutputOverReads(options, reads, output);
  CheckForcedOutputPlace(output);
  RefuseUnequalLengths(options, reads);
  const std::uint32_t length = reads[0].length();

  std::optional<std::uint32_t> preferred;
  if (options.prefer) preferred = *options.prefer - 1;
  tVoteOutcome outcome;
  // The merged image goes to the temporary file piece by piece as it is
  // voted; bytes left without a majority keep the output as it was, the
  // temporary file gone before the report says so.
  const bool written = output.PutInPlace([&](tFileHandle file) {
    outcome = VoteReads(reads, preferred, [&](std::span<const std::uint8_t> piece) {
      system.files.AppendContents(file, piece);
    });
    return outcome.without_majority == 0 || options.prefer.has_value();
  });
  reads.clear();
  const std::string report = WithLineEnds(Report(options, outcome, length));
  if (!written) RefuseUnresolved(options, outcome, report, system.streams);
  // Told once the output is in place: a reader that stops early changes
  // nothing.
  system.streams.WriteOutput(report);
  return outcome.agree == outcome.blocks ? 0 : 1;
}

}  // namespace

int RunMerge(tSystem& system) {
  tMergeOptions options;
  return RunCompanionProgram(
      {Usage, [&](CLI::App& app) { Configure(app, options); },
       [&](tOutputsInPlace& in_place) { return RunSteps(options, system, in_place); },
       FailureStatus},
      system);
}
