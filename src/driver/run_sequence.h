#pragma once

// The tool from its entry to its exit: help screen or run, probe, load,
// split, finish, and the error report when any operation fails.

#include <string>
#include <vector>

#include "platform/system.h"

// What a run uses of the operating system.
struct tSystem {
  tFileSystem& files;
  tStandardStreams& streams;
  std::string module_name;  // the program's file name, for the error report
};

// Runs the tool over the command-line `arguments` (without the program's
// own name) and returns the exit status: 0 after the help screen or a
// completed run, 1 after the BEBE refusal or a failed operation. This is
// the one place that turns an error into the report.
int RunSequence(const std::vector<std::string>& arguments, tSystem& system);
