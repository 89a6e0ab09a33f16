#pragma once

// What the explorer page's exports share: the two slots, 0 and 1, that
// hold the dumps A and B in the WebAssembly memory, and the regions of
// that memory that hold a dump's or a read's bytes.

#include <algorithm>
#include <cstdint>
#include <optional>

#include "model/dump_map.h"
#include "model/dump_walk.h"

#define EXPORT(name) extern "C" __attribute__((export_name(#name)))

// The pages of memory that hold a slot's bytes, taken from the memory's
// end and kept for the slot's next dump: the system library's allocator
// cannot hand out 2 GiB or more at once (its break moves by a signed
// 32-bit step), and the largest dump is 2 GiB - 1 bytes.
inline constexpr std::size_t PageSize = 0x10000;
struct tRegion {
  std::uint8_t* start = nullptr;
  std::size_t pages = 0;
  // Which making it hold bytes was its last, a number no other had, so
  // that what was worked out from the bytes it held is known not to be of
  // the next, wherever the region goes.
  std::uint32_t fits = 0;
};

// The memory the regions are taken from, which grows at its end a page at
// a time and never shrinks: the module's own (wasm_memory.cc), or its
// native twin, which the fuzz target links (native_memory.cc).
// Where it ends now.
std::uint8_t* MemoryEnd();
// Whether it could grow by `pages` pages now.
bool CanGrowMemory(std::size_t pages);
// Grows it by `pages` pages: the first of them, or null when it cannot
// grow so far.
std::uint8_t* GrowMemory(std::size_t pages);

inline std::size_t PagesFor(std::uint32_t length) {
  return std::max<std::size_t>(1, (std::size_t{length} + PageSize - 1) / PageSize);
}

// Whether `region`'s pages end at `end`.
inline bool EndsAt(const tRegion& region, const std::uint8_t* end) {
  return region.start != nullptr && region.start + region.pages * PageSize == end;
}

inline bool EndsTheMemory(const tRegion& region) { return EndsAt(region, MemoryEnd()); }

// Whether `region` could be made to hold `length` bytes now, without
// taking what another region holds.
inline bool CanFit(const tRegion& region, std::uint32_t length) {
  const std::size_t pages = PagesFor(length);
  if (region.pages >= pages) return true;
  return CanGrowMemory(EndsTheMemory(region) ? pages - region.pages : pages);
}

// `region` made to hold `length` bytes, grown in place where it ends at
// the memory's end; false when the memory cannot grow so far.
inline bool Fit(tRegion& region, std::uint32_t length) {
  static std::uint32_t fitted = 0;
  region.fits = ++fitted;
  const std::size_t pages = PagesFor(length);
  if (region.pages >= pages) return true;
  const bool at_end = EndsTheMemory(region);
  std::uint8_t* const grown = GrowMemory(at_end ? pages - region.pages : pages);
  if (grown == nullptr) return false;
  if (!at_end) region.start = grown;
  region.pages = pages;
  return true;
}

struct tSlot {
  tRegion region;
  std::uint32_t length = 0;
  tDumpMap map;
  std::optional<tKeptBlocks> kept;
  tImage image() const { return {region.start, length}; }
};
inline tSlot slots[2];
