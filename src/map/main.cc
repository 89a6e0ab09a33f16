// quarnix3-map: shows what a dump holds and what the split keeps and drops.

#include "map/map_run.h"
#include "platform/native_system.h"

int main(int argc, char** argv) {
  // Like the standard filters, the map ends at once on a closed pipe.
  PrepareProcess(tBrokenOutput::EndsTheProcess);
  tNativeFileSystem files;
  tNativeStandardStreams streams;
  tNativeInvocation invocation(argc, argv);
  tSystem system{files, streams, invocation};
  return RunMap(system);
}
