// quarnix3-merge: votes several reads of one flash into one dump.

#include "merge/merge_run.h"
#include "platform/native_system.h"

// Like the standard filters, the merge ends at once on a closed pipe; its
// output is in place by the time the report goes there.
int main(int argc, char** argv) {
  return RunOnNativeSystem(argc, argv, tBrokenOutput::EndsTheProcess, RunMerge);
}
