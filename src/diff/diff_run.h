#pragma once

// quarnix3-diff from its entry to its exit: the options, the two operands
// (each a dump, a split tree, or a dump on standard input), their
// comparison file by file; a failure goes to the companions' entry
// (cli/companion_program.h), which turns it into a message and a status.

#include "platform/system.h"

// Runs over the command line, copied inside the error path like everything
// else. Returns 0 when the two stand for the same split files (and after
// --help or --version), 1 when they differ, 2 after a failed operation,
// named on standard error, or wrong usage.
int RunDiff(tSystem& system);
