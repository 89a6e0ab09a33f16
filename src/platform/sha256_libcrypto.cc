// SHA-256 on POSIX, from OpenSSL's libcrypto.

#include <openssl/evp.h>

#include "platform/run_error.h"
#include "platform/sha256.h"

namespace {

// The library failed where only a lack of memory or a broken installation
// of it can make it fail.
[[noreturn]] void FailHash(const void* where) {
  ThrowRunErrorAt(tErrorKind::OutOfMemory, 0, where);
}

}  // namespace

struct tSha256::tState {
  // Fetched once: the implicit fetch of the one-shot calls looks the
  // algorithm up again at every digest, which costs more than a block's
  // bytes.
  EVP_MD* algorithm = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  EVP_MD_CTX* context = EVP_MD_CTX_new();

  ~tState() {
    EVP_MD_CTX_free(context);
    EVP_MD_free(algorithm);
  }
};

tSha256::tSha256() : state_(std::make_unique<tState>()) {
  if (state_->algorithm == nullptr || state_->context == nullptr) FailHash(ThisCallSite());
}

tSha256::~tSha256() = default;

tSha256Digest tSha256::Of(std::span<const std::uint8_t> bytes) {
  const void* const where = __builtin_return_address(0);
  tSha256Digest digest;
  unsigned int length = 0;
  EVP_MD_CTX* const context = state_->context;
  if (EVP_DigestInit_ex2(context, state_->algorithm, nullptr) != 1 ||
      EVP_DigestUpdate(context, bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(context, digest.data(), &length) != 1 || length != digest.size())
    FailHash(where);
  return digest;
}
