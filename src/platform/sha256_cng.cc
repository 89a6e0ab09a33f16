// SHA-256 on Windows, from the system's CNG (bcrypt.dll). The calls used
// are those of Windows Vista and later, so that the programs still start
// on every Windows their manifest names; BCryptHash, the one-call form,
// would need Windows 10.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <bcrypt.h>

#include <vector>

#include "platform/run_error.h"
#include "platform/sha256.h"

namespace {

// CNG failed where only a lack of memory or a broken system can make it
// fail.
[[noreturn]] void FailHash(const void* where) {
  ThrowRunErrorAt(tErrorKind::OutOfMemory, 0, where);
}

bool Succeeded(NTSTATUS status) { return status >= 0; }

}  // namespace

struct tSha256::tState {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  // The hash object's storage, given to every digest in turn, so that a
  // digest allocates nothing.
  std::vector<UCHAR> hash_object;

  ~tState() {
    if (algorithm != nullptr) BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};

tSha256::tSha256() : state_(std::make_unique<tState>()) {
  const void* const where = ThisCallSite();
  DWORD object_length = 0;
  ULONG written = 0;
  if (!Succeeded(BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA256_ALGORITHM,
                                             nullptr, 0)) ||
      !Succeeded(BCryptGetProperty(state_->algorithm, BCRYPT_OBJECT_LENGTH,
                                   reinterpret_cast<PUCHAR>(&object_length),
                                   sizeof object_length, &written, 0)))
    FailHash(where);
  state_->hash_object.resize(object_length);
}

tSha256::~tSha256() = default;

tSha256Digest tSha256::Of(std::span<const std::uint8_t> bytes) {
  const void* const where = __builtin_return_address(0);
  tSha256Digest digest;
  BCRYPT_HASH_HANDLE hash = nullptr;
  std::vector<UCHAR>& object = state_->hash_object;
  if (!Succeeded(BCryptCreateHash(state_->algorithm, &hash, object.data(),
                                  static_cast<ULONG>(object.size()), nullptr, 0, 0)))
    FailHash(where);
  // CNG takes the input through a pointer to non-const; it only reads it.
  const bool hashed =
      Succeeded(BCryptHashData(hash, const_cast<PUCHAR>(bytes.data()),
                               static_cast<ULONG>(bytes.size()), 0)) &&
      Succeeded(BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
  BCryptDestroyHash(hash);
  if (!hashed) FailHash(where);
  return digest;
}
