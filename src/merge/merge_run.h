#pragma once

// quarnix3-merge from its entry to its exit: the options, the reads opened
// and checked, the vote, the output put in place, and the report; a
// failure goes to the companions' entry (cli/companion_program.h), which
// turns it into a message and a status.

#include "platform/system.h"

// Runs over the command line, copied inside the error path like everything
// else. Returns 0 when the reads agree and 1 when they differ and every
// byte is resolved, the output written either way, and after --help or
// --version 0; 2 after wrong usage, a refusal, a failed operation or bytes
// without a majority and no read preferred, the output as it was; 3 after
// a failure once the output was in place.
int RunMerge(tSystem& system);
