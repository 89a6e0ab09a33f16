#pragma once

// quarnix3-map from its entry to its exit: the options, the map of the
// dump, the picture, the manifest and the superseded and free blocks if
// asked for, and the report; a failure goes to the companions' entry
// (cli/companion_program.h), which turns it into a message and a status.

#include "platform/system.h"

// Runs over the command line, copied inside the error path like everything
// else. Returns 0 after a report, --help or --version; 1 after a failed
// operation, named on standard error; 2 after wrong usage; 3 after a
// failure once the picture or the manifest was in place.
int RunMap(tSystem& system);
