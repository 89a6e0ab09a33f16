#include "merge_check.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "core/line_ends.h"
#include "core/whole_file.h"
#include "fuzz_references.h"
#include "memory_streams.h"
#include "merge/merge_json.h"
#include "merge/merge_run.h"
#include "model/dump_format.h"
#include "model/read_vote.h"
#include "model/vote_words.h"
#include "split_model.h"

namespace {

namespace fs = std::filesystem;

using tBytes = std::vector<std::uint8_t>;

constexpr const char* Output = "merge/out.raw";

// `read` with `value` XORed into every `stride`th byte from offset 4 on,
// past the two bytes that tell the BEBE form.
tBytes Damaged(tBytes read, std::size_t stride, std::uint8_t value) {
  for (std::size_t at = 4; at < read.size(); at += stride) read[at] ^= value;
  return read;
}

// One run of the merge: its options before -o OUT, its reads as given
// ("-" is standard input) and what each holds.
struct tMergeRun {
  std::vector<std::string> options;
  std::vector<std::string> reads;
  std::vector<const tBytes*> contents;
  std::optional<std::uint32_t> prefer;  // from 0, as --prefer gives it less 1
};

std::vector<std::string> ArgumentsOf(const tMergeRun& run) {
  std::vector<std::string> arguments = run.options;
  if (run.prefer) arguments.insert(arguments.end(), {"--prefer", std::to_string(*run.prefer + 1)});
  arguments.insert(arguments.end(), {"-o", Output});
  arguments.insert(arguments.end(), run.reads.begin(), run.reads.end());
  return arguments;
}

std::span<const std::uint8_t> StandardInputOf(const tMergeRun& run) {
  for (std::size_t k = 0; k < run.reads.size(); ++k)
    if (run.reads[k] == "-") return *run.contents[k];
  return {};
}

// Runs the merge and checks its status, its report and the folder after
// it against the model's vote of the same reads at once.
void CheckMergeRun(const tMergeRun& run, tFileSystem& files) {
  std::vector<tImage> reads;
  for (const tBytes* content : run.contents) reads.emplace_back(*content);
  tBytes merged = *run.contents[0];
  tReadVote vote(run.prefer);
  vote.Vote(reads, merged, 0);
  const tVoteOutcome& outcome = vote.outcome();
  const bool refused = IsBebeForm(merged) || (outcome.without_majority != 0 && !run.prefer);
  const bool json = std::find(run.options.begin(), run.options.end(), "--json") != run.options.end();

  tFileContents folder = ReadTree("merge");
  tMemoryStreams streams(StandardInputOf(run));
  tMemoryInvocation invocation("quarnix3-merge", ArgumentsOf(run));
  tSystem system{files, streams, invocation};
  const int status = RunMerge(system);

  const int expected = refused ? 2 : outcome.agree == outcome.blocks ? 0 : 1;
  Require(status == expected, "the merge's status");
  Require(refused != streams.error_output.empty(), "the merge's error output");
  std::string report;
  if (!IsBebeForm(merged)) {
    const std::optional<std::uint32_t> number = run.prefer ? std::optional(*run.prefer + 1) : std::nullopt;
    const std::string output = Output;
    report = json ? MergeJson(outcome, {run.reads, output, number, ImageLength(merged)})
                  : MergeReport(outcome, run.reads.size());
  }
  Require(streams.output == WithLineEnds(report), "the merge's report");
  if (!refused) folder["out.raw"] = merged;
  Require(ReadTree("merge") == folder, "the merge's output, or a file left beside it");
}

}  // namespace

void CheckMergeRuns(const tBytes& image, tFileSystem& files) {
  fs::remove_all("merge");
  fs::create_directory("merge");
  // Where read 2 and read 3 are both damaged, the three reads hold three
  // values and no byte has a majority.
  const tBytes second = Damaged(image, 2048, 0x5A), third = Damaged(image, 3072, 0xA5);
  WriteWholeFile(files, "merge/r1.raw", image);
  WriteWholeFile(files, "merge/r2.raw", second);
  WriteWholeFile(files, "merge/r3.raw", third);
  const std::vector<const tBytes*> three = {&image, &second, &third};
  CheckMergeRun({{"--json"}, {"-", "merge/r2.raw", "merge/r3.raw"}, three, 2}, files);
  CheckMergeRun({{"--force"}, {"merge/r1.raw", "merge/r2.raw", "merge/r3.raw"}, three, {}}, files);
  CheckMergeRun({{"--force"}, {"merge/r1.raw", "merge/r2.raw"}, {&image, &second}, 1}, files);
}
