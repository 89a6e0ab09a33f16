#include "core/owned_bytes.h"

#include <cstdlib>
#include <utility>

#include "platform/run_error.h"

tOwnedBytes::tOwnedBytes(std::size_t size) : size_(size) {
  if (size == 0) return;
  // calloc takes pages the system hands out already zeroed as they are, so
  // sizing the image costs no pass writing zeros that the load then
  // overwrites.
  bytes_ = static_cast<std::uint8_t*>(std::calloc(size, 1));
  if (bytes_ == nullptr) ThrowRunError(tErrorKind::OutOfMemory);
}

tOwnedBytes::~tOwnedBytes() { Release(); }

tOwnedBytes::tOwnedBytes(tOwnedBytes&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

tOwnedBytes& tOwnedBytes::operator=(tOwnedBytes&& other) noexcept {
  if (this != &other) {
    Release();
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void tOwnedBytes::Release() {
  std::free(bytes_);
  bytes_ = nullptr;
  size_ = 0;
}
