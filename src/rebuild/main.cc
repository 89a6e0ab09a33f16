// quarnix3-rebuild: writes a dump with its split tree's files written back in.

#include "platform/native_system.h"
#include "rebuild/rebuild_run.h"

// Like the standard filters, the rebuild ends at once on a closed pipe; its
// output is in place by the time it writes there.
int main(int argc, char** argv) {
  return RunOnNativeSystem(argc, argv, tBrokenOutput::EndsTheProcess, RunRebuild);
}
