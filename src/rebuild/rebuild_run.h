#pragma once

// quarnix3-rebuild from its entry to its exit: the options, the checks of
// the output's name, the rebuild in memory, the output put in place, the
// report, and the one place that turns a failure into a message and a
// status.

#include "platform/system.h"

// Runs over the command line, copied inside the error path like everything
// else. Returns 0 after a rebuild, --help or --version; 1 after a refusal
// or a failed operation, named on standard error; 2 after wrong usage.
int RunRebuild(tSystem& system);
