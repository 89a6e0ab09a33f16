#include "driver/mem.h"

#include <cstdlib>
#include <utility>

#include "platform/run_error.h"

tMem::tMem(std::size_t size) : size_(size) {
  if (size == 0) return;
  // calloc hands out zeroed pages without touching them first, so a loaded
  // image costs its size in memory once, not twice.
  bytes_ = static_cast<std::uint8_t*>(std::calloc(size, 1));
  if (bytes_ == nullptr) ThrowRunError(tErrorKind::OutOfMemory);
}

tMem::~tMem() { Release(); }

tMem::tMem(tMem&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

tMem& tMem::operator=(tMem&& other) noexcept {
  if (this != &other) {
    Release();
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void tMem::Release() {
  std::free(bytes_);
  bytes_ = nullptr;
  size_ = 0;
}
