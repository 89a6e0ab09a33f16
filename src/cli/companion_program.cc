#include "cli/companion_program.h"

#include <optional>
#include <vector>

#include "core/program_entry.h"
#include "core/report_text.h"

int RunCompanionProgram(const tCompanionProgram& program, tSystem& system) {
  std::string failed_path = "command line";
  return RunProgram(
      [&] {
        const std::vector<std::string> arguments = system.invocation.Arguments();
        failed_path = StandardOutputName;  // where help and version go
        CLI::App app;
        program.configure(app);
        if (const std::optional<int> status =
                ParseCommandLine(app, arguments, program.usage, system.streams))
          return *status;
        return program.run_steps(failed_path);
      },
      [&](const tRunError& error) {
        ReportFailure(program.usage.program, failed_path, error, system);
      },
      program.failure_status);
}
