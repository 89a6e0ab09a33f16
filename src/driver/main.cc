// quarnix3: splits a raw flash file system dump into one file per block.

#include "driver/run_sequence.h"
#include "platform/native_system.h"

int main(int argc, char** argv) {
  PrepareProcess();
  tNativeFileSystem files;
  tNativeStandardStreams streams;
  tNativeInvocation invocation(argc, argv);
  tSystem system{files, streams, invocation};
  return RunSequence(system);
}
