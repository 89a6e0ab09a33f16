// make_dump: writes a synthetic dump for trying the tool out and for the
// benchmark. Every unit names its blocks with fresh numbers, leaves every
// 64th block free, and the image can end inside a unit.
//
//   make_dump <path> <units> [extra bytes]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dump_builder.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_dump <path> <units> [extra bytes]\n");
    return 2;
  }
  const unsigned long units = std::strtoul(argv[2], nullptr, 10);
  const unsigned long extra = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 0;
  tDumpBuilder dump;
  for (unsigned long unit = 0; unit <= units; ++unit) {
    dump.AddUnit().NameAllBlocks(static_cast<std::uint16_t>(unit * 255));
    for (std::uint32_t index = 64; index < 256; index += 64) dump.SetEntry(index, 0xFFFFFFFF);
  }
  dump.WriteTo(argv[1], units * 0x40000 + extra);
  std::printf("%s: %lu bytes (whole units of 256 KiB: %lu; bytes after them: %lu)\n",
              argv[1], units * 0x40000 + extra, units, extra);
  return 0;
}
