#pragma once

// SHA-256 from the system's own cryptographic library: OpenSSL's libcrypto
// on POSIX (sha256_libcrypto.cc), CNG on Windows (sha256_cng.cc). A hash
// that others check with their own tools must be the one a well-kept
// implementation computes.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

using tSha256Digest = std::array<std::uint8_t, 32>;

// Hashes byte strings one after the other. What the library needs is set
// up once and serves every digest, so that many small files cost little
// more than their bytes. One object serves one thread at a time.
class tSha256 {
 public:
  // Throws tRunError when the library cannot give the algorithm.
  tSha256();
  ~tSha256();
  tSha256(const tSha256&) = delete;
  tSha256& operator=(const tSha256&) = delete;

  // The digest of `bytes`, fewer than 4 GiB of them.
  [[gnu::noinline]] tSha256Digest Of(std::span<const std::uint8_t> bytes);

 private:
  struct tState;
  std::unique_ptr<tState> state_;
};
