// The native twin of the module's memory: the pages of one allocation
// aligned as the module's pages are, growing at the end as the module's
// memory grows, and refusing to grow past the room it is given. The pages
// not yet taken are poisoned for the address sanitizer, as the module
// traps on an address past its memory's end.

#include "native_memory.h"

#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstdlib>

#include "model_slots.h"

namespace {

struct tNativeMemory {
  std::uint8_t* start = nullptr;
  std::size_t allocated = 0;  // pages
  std::size_t most = 0;       // pages it may grow to
  std::size_t taken = 0;      // pages
};
tNativeMemory memory;

std::uint8_t* Page(std::size_t page) { return memory.start + page * PageSize; }

}  // namespace

void StartNativeMemory(std::size_t most) {
  if (memory.start != nullptr) return;
  memory.start = static_cast<std::uint8_t*>(std::aligned_alloc(PageSize, most * PageSize));
  if (memory.start == nullptr) std::abort();
  memory.allocated = memory.most = most;
  ASAN_POISON_MEMORY_REGION(memory.start, most * PageSize);
}

std::size_t NativeMemoryPages() { return memory.taken; }

void ResetNativeMemory(std::size_t pages, std::size_t most) {
  if (pages > memory.taken || most > memory.allocated || pages > most) std::abort();
  ASAN_POISON_MEMORY_REGION(Page(pages), (memory.taken - pages) * PageSize);
  memory.taken = pages;
  memory.most = most;
}

std::uint8_t* MemoryEnd() { return Page(memory.taken); }

bool CanGrowMemory(std::size_t pages) { return memory.taken + pages <= memory.most; }

std::uint8_t* GrowMemory(std::size_t pages) {
  if (!CanGrowMemory(pages)) return nullptr;
  std::uint8_t* const grown = Page(memory.taken);
  ASAN_UNPOISON_MEMORY_REGION(grown, pages * PageSize);
  memory.taken += pages;
  return grown;
}
