// The module's own memcmp. The system library's for WebAssembly compares
// a byte at a time, and the model compares blocks of 1 KiB by the
// thousand (the vote's reads, the rebuild's files, the comparison's): this
// one compares 8 bytes at a time, and is linked in its place.

#include <cstddef>
#include <cstdint>
#include <cstring>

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
