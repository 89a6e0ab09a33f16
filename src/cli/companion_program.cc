#include "cli/companion_program.h"

#include <vector>

#include "cli/failure_line.h"
#include "core/line_ends.h"
#include "core/program_entry.h"

namespace {

// The command line parsed, then the steps: the status they end with.
int ParseAndRun(const tCompanionProgram& program, tSystem& system, tOutputsInPlace& in_place) {
  const std::vector<std::string> arguments = system.invocation.Arguments();
  CLI::App app;
  program.configure(app);
  if (const std::optional<int> status =
          ParseCommandLine(app, arguments, program.usage, system.streams))
    return *status;
  return program.run_steps(in_place);
}

}  // namespace

int RunCompanionProgram(const tCompanionProgram& program, tSystem& system) {
  tOutputsInPlace in_place;
  bool written_then_failed = false;
  const std::string_view name = program.usage.program;
  const int status = RunProgram(
      [&] {
        const int steps_status = ParseAndRun(program, system, in_place);
        system.streams.CloseOutput();
        return steps_status;
      },
      [&](const tRunError& error) {
        written_then_failed = in_place.AnyInPlace();
        ReportFailure(name, error, system);
        if (IsStandardOutputGone(error)) return;
        for (const std::string& path : in_place.InPlace())
          system.streams.WriteErrorOutput(
              WithLineEnds(ProgramLine(name, path, "was written before the failure")));
      },
      program.failure_status);
  return written_then_failed ? WrittenThenFailedStatus : status;
}
