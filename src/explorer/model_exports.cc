// The model of a dump as the explorer page calls it: plain functions over
// the WebAssembly memory, compiled with the model's own sources. The page
// puts a dump's bytes where DumpBuffer says, maps them with MapDump, and
// reads the map's arrays in place, so the dump is held once, here.

#include <cstdint>
#include <vector>

#include "model/dump_map.h"

#define EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

// One dump and its map per slot: A and B.
struct tSlot {
  std::vector<std::uint8_t> bytes;
  tDumpMap map;
};
tSlot slots[2];

}  // namespace

// Room for a dump of `length` bytes in `slot`, whose earlier dump and map
// go; the page copies the bytes there.
EXPORT(qx_dump_buffer) std::uint8_t* DumpBuffer(std::uint32_t slot, std::uint32_t length) {
  slots[slot] = {};
  slots[slot].bytes.resize(length);
  return slots[slot].bytes.data();
}

// Maps the dump of `slot`; returns the number of block positions.
EXPORT(qx_map_dump) std::uint32_t MapSlot(std::uint32_t slot) {
  slots[slot].map = MapDump(slots[slot].bytes);
  return static_cast<std::uint32_t>(slots[slot].map.states.size());
}

// Each position's state (tBlockState), number and header entry.
EXPORT(qx_states) const tBlockState* States(std::uint32_t slot) {
  return slots[slot].map.states.data();
}
EXPORT(qx_numbers) const std::uint16_t* Numbers(std::uint32_t slot) {
  return slots[slot].map.numbers.data();
}
EXPORT(qx_entries) const std::uint32_t* Entries(std::uint32_t slot) {
  return slots[slot].map.entries.data();
}

// The name of state `state`, as the programs' reports give it: a string
// ending in NUL.
EXPORT(qx_state_name) const char* NameOfState(std::uint32_t state) {
  return StateName(static_cast<tBlockState>(state));
}
