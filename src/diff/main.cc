// quarnix3-diff: shows which files of the split differ between two dumps
// or split trees.

#include "diff/diff_run.h"
#include "platform/native_system.h"

int main(int argc, char** argv) {
  // Like the standard filters, the diff ends at once on a closed pipe.
  PrepareProcess(tBrokenOutput::EndsTheProcess);
  tNativeFileSystem files;
  tNativeStandardStreams streams;
  tNativeInvocation invocation(argc, argv);
  tSystem system{files, streams, invocation};
  return RunDiff(system);
}
