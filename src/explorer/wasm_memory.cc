// The module's memory, where the slots' regions lie (model_slots.h), and
// its own memcmp.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "model_slots.h"

namespace {

// The pages a 32-bit memory reaches: 4 GiB.
constexpr std::size_t MemoryPages = 0x10000;

}  // namespace

std::uint8_t* MemoryEnd() { return reinterpret_cast<std::uint8_t*>(__builtin_wasm_memory_size(0) * PageSize); }

bool CanGrowMemory(std::size_t pages) { return __builtin_wasm_memory_size(0) + pages <= MemoryPages; }

std::uint8_t* GrowMemory(std::size_t pages) {
  // The allocator takes the memory up to the end as it finds it at its
  // first use, so it is used before the memory first grows for a region;
  // the pointer is volatile, so that the compiler keeps that use.
  static void* volatile allocator_started = std::malloc(1);
  (void)allocator_started;
  const std::size_t old = __builtin_wasm_memory_grow(0, pages);
  return old == static_cast<std::size_t>(-1) ? nullptr : reinterpret_cast<std::uint8_t*>(old * PageSize);
}

// The system library's memcmp for WebAssembly compares a byte at a time,
// and the model compares blocks of 1 KiB by the thousand (the vote's
// reads, the rebuild's files, the comparison's): this one compares 8
// bytes at a time, and is linked in its place.
extern "C" int memcmp(const void* left, const void* right, std::size_t count) {
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  std::size_t at = 0;
  for (; at + 8 <= count; at += 8) {
    std::uint64_t x, y;
    __builtin_memcpy(&x, a + at, 8);
    __builtin_memcpy(&y, b + at, 8);
    if (x != y) break;
  }
  for (; at < count; ++at)
    if (a[at] != b[at]) return a[at] < b[at] ? -1 : 1;
  return 0;
}
