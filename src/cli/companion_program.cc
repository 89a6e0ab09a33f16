/*
 * Takes a companion program from its command line to its exit status. Parsing, the steps and the
 * closing of standard output share one callable, so a tRunError from any of them reaches the same
 * handler, which writes the error lines.
 */
#include "cli/companion_program.h"

#include <vector>

#include "cli/failure_line.h"
#include "core/line_ends.h"
#include "core/program_entry.h"

namespace {

// The command line parsed, then the steps: the status they end with.
int ParseAndRun(const tCompanionProgram& program, tSystem& system, tRunProgress& progress) {
  const std::vector<std::string> arguments = system.invocation.Arguments();
  CLI::App app;
  program.configure(app);
  if (const std::optional<int> status =
          ParseCommandLine(app, arguments, program.usage, system.streams))
    return *status;
  return program.run_steps(progress);
}

}  // namespace

int RunCompanionProgram(const tCompanionProgram& program, tSystem& system) {
  tRunProgress progress;
  bool failed = false;
  const std::string_view name = program.usage.program;
  const int status = RunProgram(
      [&] {
        const int steps_status = ParseAndRun(program, system, progress);
        // Also reached after --help and wrong usage, whose status ParseAndRun returns instead of
        // throwing.
        system.streams.CloseOutput();
        return steps_status;
      },
      [&](const tRunError& error) {
        failed = true;
        ReportFailure(name, error, system);
        if (progress.output_in_place && !IsToldNothing(error))
          system.streams.WriteErrorOutput(WithLineEnds(
              ProgramLine(name, *progress.output_in_place, "was written before the failure")));
      },
      program.failure_status);
  // A broken pipe at standard output prints nothing but still sets failed, so it too ends with
  // WrittenThenFailedStatus once the output is in place.
  return failed && progress.output_in_place ? WrittenThenFailedStatus : status;
}
