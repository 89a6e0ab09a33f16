// quarnix3-map: shows what a dump holds and what the split keeps and drops.

#include "map/map_run.h"
#include "platform/native_system.h"

// Like the standard filters, the map ends at once on a closed pipe.
int main(int argc, char** argv) {
  return RunOnNativeSystem(argc, argv, tBrokenOutput::EndsTheProcess, RunMap);
}
