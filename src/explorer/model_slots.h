#pragma once

// What the explorer page's exports share: the two slots, 0 and 1, that
// hold the dumps A and B in the WebAssembly memory, and the regions of
// that memory that hold a dump's or a read's bytes.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "model/dump_map.h"
#include "model/dump_walk.h"

#define EXPORT(name) extern "C" __attribute__((export_name(#name)))

// The pages of memory that hold a slot's bytes, taken from the memory's
// end and kept for the slot's next dump: the system library's allocator
// cannot hand out 2 GiB or more at once (its break moves by a signed
// 32-bit step), and the largest dump is 2 GiB - 1 bytes.
inline constexpr std::size_t PageSize = 0x10000;
// The pages a 32-bit memory reaches: 4 GiB.
inline constexpr std::size_t MemoryPages = 0x10000;
struct tRegion {
  std::uint8_t* start = nullptr;
  std::size_t pages = 0;
  // Which making it hold bytes was its last, a number no other had, so
  // that what was worked out from the bytes it held is known not to be of
  // the next, wherever the region goes.
  std::uint32_t fits = 0;
};

inline std::size_t PagesFor(std::uint32_t length) {
  return std::max<std::size_t>(1, (std::size_t{length} + PageSize - 1) / PageSize);
}

inline bool EndsTheMemory(const tRegion& region) {
  return region.start != nullptr &&
         region.start + region.pages * PageSize ==
             reinterpret_cast<std::uint8_t*>(__builtin_wasm_memory_size(0) * PageSize);
}

// Whether `region` could be made to hold `length` bytes now, without
// taking what another region holds.
inline bool CanFit(const tRegion& region, std::uint32_t length) {
  const std::size_t pages = PagesFor(length);
  if (region.pages >= pages) return true;
  const std::size_t wanted = EndsTheMemory(region) ? pages - region.pages : pages;
  return __builtin_wasm_memory_size(0) + wanted <= MemoryPages;
}

// `region` made to hold `length` bytes, grown in place where it ends at
// the memory's end; false when the memory cannot grow so far.
inline bool Fit(tRegion& region, std::uint32_t length) {
  // The allocator takes the memory up to the end as it finds it at its
  // first use, so it is used before the first region is taken; the pointer
  // is volatile, so that the compiler keeps that use.
  static void* volatile allocator_started = std::malloc(1);
  (void)allocator_started;
  static std::uint32_t fitted = 0;
  region.fits = ++fitted;
  const std::size_t pages = PagesFor(length);
  if (region.pages >= pages) return true;
  const bool at_end = EndsTheMemory(region);
  const std::size_t wanted = at_end ? pages - region.pages : pages;
  const std::size_t old = __builtin_wasm_memory_grow(0, wanted);
  if (old == static_cast<std::size_t>(-1)) return false;
  if (!at_end) region.start = reinterpret_cast<std::uint8_t*>(old * PageSize);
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
