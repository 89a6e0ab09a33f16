#pragma once

// The entry of every companion program: the command line parsed by the
// shared habits, the program's steps, standard output closed at the end,
// and the one place where a failure becomes its line on standard error and
// the exit status.

#include <CLI/CLI.hpp>
#include <functional>
#include <optional>
#include <string>

#include "cli/command_line_habits.h"
#include "core/output_file.h"
#include "platform/system.h"

// The status of a run that failed after an output file was put in place:
// no other failure status may be given then, as each says the outputs are
// as they were.
inline constexpr int WrittenThenFailedStatus = 3;

struct tCompanionProgram {
  tProgramUsage usage;
  // Adds the program's options to the parser, bound to where the steps
  // find them.
  std::function<void(CLI::App&)> configure;
  // The program's work once the options are parsed; returns the exit
  // status. A failure it throws names its file; each output it renames
  // into place (tOutputFile) is marked in `in_place` as it is.
  std::function<int(tOutputsInPlace& in_place)> run_steps;
  int failure_status = 1;  // after a failed operation
};

// Runs `program` over the command line, which is copied inside the error
// path like everything else, then closes standard output, and returns the
// exit status: the steps', 0 after --help or --version, the usage status
// after wrong usage, the failure status after a failed operation (reported
// by ReportFailure), or WrittenThenFailedStatus after one that came once
// an output was in place, which standard error then names, unless the
// failure is standard output's reader gone, which the status alone tells.
int RunCompanionProgram(const tCompanionProgram& program, tSystem& system);
