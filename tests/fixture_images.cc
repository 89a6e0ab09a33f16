// The fixture dumps themselves, apart from the files laid out of them
// (fixture_dumps.cc): they need the dump builder alone, so that the fuzz
// targets' seeds are made of them too.

#include "fixture_dumps.h"

#include <stdexcept>

#include "dump_builder.h"

namespace {

std::vector<std::uint8_t> RecurringDump() {
  tDumpBuilder dump;
  dump.AddUnit()
      .SetEntry(0, 0x00000001)
      .SetEntry(1, 0x0010)
      .SetEntry(2, 0x0011)
      .SetEntry(3, 0x0010)
      .SetEntry(4, 0x12340040)
      .SetEntry(9, 0x0777);
  dump.AddUnit()
      .SetEntry(1, 0x0011)
      .SetEntry(2, 0x0020)
      .SetEntry(3, 0x0010)
      .SetEntry(5, 0x0040)
      .FillBlock(6, 0xFF)
      .SetEntry(41, 0x01A7);
  dump.AddUnit()
      .SetEntry(0, 0x5A5A0002)
      .SetEntry(1, 0x0020)
      .SetEntry(2, 0x0050)
      .SetEntry(3, 0x0010)
      .SetEntry(4, 0x0777);
  return dump.bytes();
}

std::vector<std::uint8_t> ChangedDump() {
  std::vector<std::uint8_t> image = RecurringDump();
  for (std::size_t at = 0x40400 + 0x100; at <= 0x40400 + 0x10F; ++at) image[at] ^= 0xA5;
  const auto set_entry = [&](std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) image[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
  };
  set_entry(0x80000 + 2 * 4, 0xFFFFFFFF);  // unit 2, block 2: 0050 no more
  set_entry(0x40000 + 9 * 4, 0x0099);      // unit 1, block 9, free: now 0099
  return image;
}

}  // namespace

std::vector<std::uint8_t> FixtureDump(const std::string& kind) {
  if (kind == "two-units") {
    tDumpBuilder dump;
    dump.AddUnit().SetEntry(1, 0x0001).AddUnit().SetEntry(1, 0x0002);
    return dump.bytes();
  }
  if (kind == "recurring") return RecurringDump();
  if (kind == "changed") return ChangedDump();
  if (kind == "bebe") return {0xBA, 0xBE, 0x01, 0x02};
  throw std::invalid_argument("no fixture dump " + kind);
}
