/*
 * Builds and throws tRunError, located by return address unless the caller passes a location.
 */
#include "platform/run_error.h"

void ThrowRunError(tErrorKind kind, std::string path, int native_code) {
  // Taken inside ThrowRunErrorAt, the address would point into this function, not its caller.
  ThrowRunErrorAt(kind, native_code, __builtin_return_address(0), std::move(path));
}

void ThrowDescribed(std::string path, std::string description) {
  tRunError error(tErrorKind::Described, 0, __builtin_return_address(0), std::move(path));
  error.description = std::move(description);
  throw error;
}

void ThrowRunErrorAt(tErrorKind kind, int native_code, const void* where, std::string path) {
  throw tRunError(kind, native_code, where, std::move(path));
}

// Inlined, this would give its caller's return address instead.
const void* ThisCallSite() { return __builtin_return_address(0); }
