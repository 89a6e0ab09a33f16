/*
 * Opens the two operands as sets of split files, sends their differences to standard output and
 * makes the exit status from their count. RunDiff hands two callbacks to RunCompanionProgram:
 * Configure binds the options and RunSteps reads them. Each difference passes from
 * CompareSplitFiles straight to the output object, which is ended by Finish or, after a tRunError,
 * by CutShort.
 */
#include "diff/diff_run.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/companion_program.h"
#include "cli/failure_line.h"
#include "core/image_load.h"
#include "core/line_ends.h"
#include "core/paths.h"
#include "diff/compare.h"
#include "diff/difference_output.h"
#include "diff/split_files.h"
#include "platform/run_error.h"

namespace {

constexpr tProgramUsage Usage = {"quarnix3-diff", "Usage: quarnix3-diff [--json] A B", 2};
constexpr int FailureStatus = 2;

struct tDiffOptions {
  std::string a, b;
  bool json = false;
};

void Configure(CLI::App& app, tDiffOptions& options) {
  SetUpApp(app, Usage,
           "Shows which files of the split differ between two dumps or split trees.");
  app.add_flag("--json", options.json, "The differences as one JSON document");
  const std::string operand = "A dump, a folder the split wrote, or - for a dump on standard input";
  app.add_option("A", options.a, operand)->required();
  app.add_option("B", options.b, operand)->required();
  // CLI11 calls this once parsing has filled both operands, so `options` must outlive the parse.
  app.callback([&options] {
    if (options.a == StandardStreamOperand && options.b == StandardStreamOperand)
      FailUsage("A and B cannot both be standard input");
  });
}

// An operand as given: "-", or a path, which is a folder or a dump file.
tOperandDescription Describe(const std::string& operand, tSystem& system) {
  // The test for "-" comes first, so that standard input is not looked up as a folder. Whatever is
  // not a directory counts as a dump.
  return {operand, operand == StandardStreamOperand || !system.files.IsDirectory(operand)};
}

// The split files `operand` stands for. A folder's other entries, and
// those of one name in other letters, are named on standard error here,
// each path once in the run: `noted` holds those named so far.
std::unique_ptr<tSplitFiles> OpenOperand(const tOperandDescription& operand,
                                         std::set<std::string>& noted, tSystem& system) {
  if (operand.given == StandardStreamOperand) return DumpFiles(LoadDumpFromInput(system.streams));
  if (operand.is_dump) return DumpFiles(LoadDump(system.files, operand.given));
  return FolderFiles(system.files, operand.given,
                     [&](const std::string& path, const std::string& text) {
                       // The insert succeeds only for a path not yet in the set, so a folder given
                       // as both A and B has its entries named once.
                       if (noted.insert(path).second)
                         system.streams.WriteErrorOutput(
                             WithLineEnds(ProgramLine(Usage.program, path, text)));
                     });
}

int RunSteps(const tDiffOptions& options, tSystem& system) {
  const tOperandDescription a = Describe(options.a, system);
  const tOperandDescription b = Describe(options.b, system);
  std::set<std::string> noted;
  // Both operands are opened before the output exists, so a failure to open one leaves standard
  // output empty.
  const std::unique_ptr<tSplitFiles> files_a = OpenOperand(a, noted, system);
  const std::unique_ptr<tSplitFiles> files_b = OpenOperand(b, noted, system);
  tDifferenceOutput output(options.json ? tOutputForm::Json : tOutputForm::Text, a, b,
                           system.streams);
  std::size_t differences = 0;
  try {
    differences = CompareSplitFiles(
        *files_a, *files_b, [&](const tDifference& difference) { output.Add(difference); });
  } catch (const tRunError&) {
    // CutShort cannot throw, so the failure passed on is still the one that ended the comparison.
    output.CutShort();
    throw;
  }
  output.Finish();
  return differences == 0 ? 0 : 1;
}

}  // namespace

int RunDiff(tSystem& system) {
  tDiffOptions options;
  return RunCompanionProgram(
      {Usage, [&](CLI::App& app) { Configure(app, options); },
       [&](tOutputsInPlace&) { return RunSteps(options, system); },
       FailureStatus},
      system);
}
