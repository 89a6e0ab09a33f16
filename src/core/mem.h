#pragma once

// tMem: a block of bytes, all zero when sized, held by one owner. It holds
// the probe buffer and the whole image.

#include <cstddef>
#include <cstdint>
#include <span>

class tMem {
 public:
  tMem() = default;
  // Throws tRunError (OutOfMemory) when the bytes cannot be had.
  explicit tMem(std::size_t size);
  ~tMem();
  tMem(tMem&& other) noexcept;
  tMem& operator=(tMem&& other) noexcept;
  tMem(const tMem&) = delete;
  tMem& operator=(const tMem&) = delete;

  std::uint8_t* data() { return bytes_; }
  const std::uint8_t* data() const { return bytes_; }
  std::size_t size() const { return size_; }
  std::span<std::uint8_t> span() { return {bytes_, size_}; }

  // Gives the bytes back; the tMem is then empty.
  void Release();

 private:
  std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
};
