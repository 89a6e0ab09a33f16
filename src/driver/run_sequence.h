#pragma once

// The tool from its entry to its exit: help screen or run, probe, load,
// split, finish, and the error report when any operation fails.

#include "platform/system.h"

// What a run uses of the operating system.
struct tSystem {
  tFileSystem& files;
  tStandardStreams& streams;
  tInvocation& invocation;  // the program's name, for the report, and arguments
};

// Runs the tool over the command line and returns the exit status: 0 after
// the help screen or a completed run, 1 after the BEBE refusal or a failed
// operation. This is the one place that turns an error into the report;
// everything from the entry on runs inside it, the copying of the command
// line included, and any failed allocation is reported as out of memory.
int RunSequence(tSystem& system);
