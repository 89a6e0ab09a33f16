#pragma once

// The dump most of quarnix3-map's end-to-end tests look at, and how they
// run the program.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "dump_builder.h"
#include "tool_runner.h"

// Three units: numbers that recur inside the first unit and across units,
// free blocks holding data and one erased (all FF), and a last unit cut
// inside block 2, whose block 3 names a number again but lies past the end.
inline tDumpBuilder SampleDump() {
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(0, 0x00000001).SetEntry(1, 0x0010).SetEntry(2, 0x0011)
      .SetEntry(3, 0x0010).SetEntry(4, 0x12340040);
  dump.AddUnit().SetEntry(1, 0x0011).SetEntry(2, 0x0020).SetEntry(3, 0x0010).SetEntry(5, 0x0040)
      .FillBlock(6, 0xFF);
  dump.AddUnit().SetEntry(0, 0x5A5A0002).SetEntry(1, 0x0020).SetEntry(2, 0x0050)
      .SetEntry(3, 0x0010);
  return dump;
}
inline constexpr std::size_t SampleLength = 0x80000 + 2 * 1024 + 100;

// quarnix3-map in the scratch's work folder, standard error captured and a
// standard input it must not read.
inline tToolRun RunMap(const tScratch& scratch, std::vector<std::string> arguments,
                       bool unprivileged = false) {
  return RunCompanion(scratch, "quarnix3-map", std::move(arguments), unprivileged);
}
