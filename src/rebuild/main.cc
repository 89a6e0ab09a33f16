// quarnix3-rebuild: writes a dump with its split tree's files written back in.

#include "platform/native_system.h"
#include "rebuild/rebuild_run.h"

int main(int argc, char** argv) {
  // Like the standard filters, the rebuild ends at once on a closed pipe;
  // its output is in place by the time it writes there.
  PrepareProcess(tBrokenOutput::EndsTheProcess);
  tNativeFileSystem files;
  tNativeStandardStreams streams;
  tNativeInvocation invocation(argc, argv);
  tSystem system{files, streams, invocation};
  return RunRebuild(system);
}
