#pragma once

// A block of bytes on the heap, all zero when sized, held by one owner and
// given back at once when asked (Release), before the owner goes: a dump's
// image, quarnix3's probe, the pieces of a dump read from standard input.

#include <cstddef>
#include <cstdint>
#include <span>

class tOwnedBytes {
 public:
  tOwnedBytes() = default;
  // Throws tRunError (OutOfMemory) when the bytes cannot be had.
  explicit tOwnedBytes(std::size_t size);
  ~tOwnedBytes();
  tOwnedBytes(tOwnedBytes&& other) noexcept;
  tOwnedBytes& operator=(tOwnedBytes&& other) noexcept;
  tOwnedBytes(const tOwnedBytes&) = delete;
  tOwnedBytes& operator=(const tOwnedBytes&) = delete;

  std::uint8_t* data() { return bytes_; }
  const std::uint8_t* data() const { return bytes_; }
  std::size_t size() const { return size_; }
  std::span<std::uint8_t> span() { return {bytes_, size_}; }

  // Gives the bytes back; the tOwnedBytes is then empty.
  void Release();

 private:
  std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
};
