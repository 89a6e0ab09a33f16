// The fuzz target's own operator new and delete, for the blocks of 128 KiB
// and more: the address sanitizer maps each such block afresh and unmaps
// it when it is freed, and the page faults of a fresh 256 KiB table of
// kept blocks, made twice for each dump mapped, were most of a session's
// time. A block freed is kept, poisoned, for the next block of its size,
// which is then the same bytes unpoisoned: a read or write past its end
// still meets the sanitizer's redzone, and one of a block freed and not
// yet given again is still told, as a use after poison.

#include <malloc.h>
#include <sanitizer/asan_interface.h>

#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t Large = std::size_t{1} << 17;
constexpr int MostKept = 16;

struct tKeptBlock {
  void* start;
  std::size_t size;
};
tKeptBlock kept[MostKept];
int kept_count = 0;

// A large block's size rounded up to a power of two, so that blocks of
// near sizes are kept for each other.
std::size_t Rounded(std::size_t size) {
  std::size_t rounded = Large;
  while (rounded < size) rounded *= 2;
  return rounded;
}

// A large block of `size` bytes: a kept one of its rounded size, or a new
// one, its bytes past `size` poisoned.
void* AllocateLarge(std::size_t size) {
  const std::size_t rounded = Rounded(size);
  void* start = nullptr;
  for (int k = 0; k < kept_count && start == nullptr; ++k)
    if (kept[k].size == rounded) {
      start = kept[k].start;
      kept[k] = kept[--kept_count];
    }
  if (start == nullptr && (start = std::malloc(rounded)) == nullptr) return nullptr;
  ASAN_UNPOISON_MEMORY_REGION(start, size);
  ASAN_POISON_MEMORY_REGION(static_cast<char*>(start) + size, rounded - size);
  return start;
}

void* Allocate(std::size_t size) {
  if (size >= Large) return AllocateLarge(size);
  return std::malloc(size == 0 ? 1 : size);
}

void Free(void* start) noexcept {
  if (start == nullptr) return;
  const std::size_t size = malloc_usable_size(start);
  if (size >= Large && kept_count < MostKept) {
    ASAN_POISON_MEMORY_REGION(start, size);
    kept[kept_count++] = {start, size};
    return;
  }
  std::free(start);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* start = Allocate(size)) return start;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* start) noexcept { Free(start); }
void operator delete[](void* start) noexcept { Free(start); }
void operator delete(void* start, std::size_t) noexcept { Free(start); }
void operator delete[](void* start, std::size_t) noexcept { Free(start); }
void operator delete(void* start, const std::nothrow_t&) noexcept { Free(start); }
void operator delete[](void* start, const std::nothrow_t&) noexcept { Free(start); }
