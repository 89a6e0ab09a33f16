#pragma once

// quarnix3-rebuild from its entry to its exit: the options, the checks of
// the output's name, the rebuild in memory, the output put in place, and
// the report; a failure goes to the companions' entry
// (cli/companion_program.h), which turns it into a message and a status.

#include "platform/system.h"

// Runs over the command line, copied inside the error path like everything
// else. Returns 0 after a rebuild, --help or --version; 1 after a refusal
// or a failed operation, named on standard error, with the output as it
// was; 2 after wrong usage; 3 after a failure once the output was in place.
int RunRebuild(tSystem& system);
