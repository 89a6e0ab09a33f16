// quarnix3-diff: shows which files of the split differ between two dumps
// or split trees.

#include "diff/diff_run.h"
#include "platform/native_system.h"

// Like the standard filters, the diff ends at once on a closed pipe.
int main(int argc, char** argv) {
  return RunOnNativeSystem(argc, argv, tBrokenOutput::EndsTheProcess, RunDiff);
}
