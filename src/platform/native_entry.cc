/*
 * Sets up the process, then builds the system's parts in this stack frame, so that they live until
 * the program returns.
 */
#include "platform/native_system.h"

int RunOnNativeSystem(int argc, char** argv, tBrokenOutput broken_output,
                      int (*program)(tSystem& system)) {
  PrepareProcess(broken_output);
  tNativeFileSystem files;
  tNativeStandardStreams streams;
  tNativeInvocation invocation(argc, argv);
  tSystem system{files, streams, invocation};
  return program(system);
}
