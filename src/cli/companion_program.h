#pragma once

// The entry of every companion program: the command line parsed by the
// shared habits, the program's steps, and the one place where a failure
// becomes its line on standard error and the exit status.

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

#include "cli/command_line_habits.h"
#include "platform/system.h"

struct tCompanionProgram {
  tProgramUsage usage;
  // Adds the program's options to the parser, bound to where the steps
  // find them.
  std::function<void(CLI::App&)> configure;
  // The program's work once the options are parsed; returns the exit
  // status. Sets `failed_path` to what each step works on before it runs,
  // so that a failure names it.
  std::function<int(std::string& failed_path)> run_steps;
  int failure_status = 1;  // after a failed operation
};

// Runs `program` over the command line, which is copied inside the error
// path like everything else, and returns the exit status: the steps',
// 0 after --help or --version, the usage status after wrong usage, the
// failure status after a failed operation (reported by ReportFailure).
int RunCompanionProgram(const tCompanionProgram& program, tSystem& system);
