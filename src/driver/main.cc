// quarnix3: splits a raw flash file system dump into one file per block.

#include "driver/run_sequence.h"
#include "platform/native_system.h"

// A broken standard output is a failed write the run reports.
int main(int argc, char** argv) {
  return RunOnNativeSystem(argc, argv, tBrokenOutput::Reported, RunSequence);
}
