#pragma once

// The tool from its entry to its exit: help screen or run, probe, load,
// split, finish, and the error report when any operation fails.

#include "platform/system.h"

// Runs the tool over the command line and returns the exit status: 0 after
// the help screen or a completed run, 1 after the BEBE refusal or a failed
// operation. This is quarnix3's one place that turns an error into the
// report (through RunProgram, core/program_entry.h); everything from the
// entry on runs inside it, the copying of the command line included, and
// any failed allocation is reported as out of memory. Standard output is
// closed at the end: a failure only the close shows fails the run too,
// though its report has nowhere left to go but the exit status.
int RunSequence(tSystem& system);
