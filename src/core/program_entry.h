#pragma once

// Where a failure becomes what the user sees and the exit status: each
// program's entry (RunSequence, RunCompanionProgram) hands its body and its
// way of reporting to RunProgram. Below the entry a failure is thrown,
// never printed, and nothing exits.

#include <functional>

#include "platform/run_error.h"

// Runs `body` and returns the status it returns. A tRunError that leaves
// it, or memory that runs out anywhere inside it (std::bad_alloc, located
// at this entry), goes to `report`, after a reserve of memory held since
// the start has been given back so that the report can still be put
// together; the program then ends with `failure_status`. Whatever `report`
// throws is dropped: there is nowhere left to tell it.
int RunProgram(const std::function<int()>& body,
               const std::function<void(const tRunError&)>& report, int failure_status = 1);
