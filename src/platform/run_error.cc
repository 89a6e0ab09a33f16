#include "platform/run_error.h"

void ThrowRunError(tErrorKind kind, int native_code) {
  ThrowRunErrorAt(kind, native_code, __builtin_return_address(0));
}

void ThrowRefusal(std::string reason) {
  throw tRunError(std::move(reason), __builtin_return_address(0));
}

void ThrowRunErrorAt(tErrorKind kind, int native_code, const void* where) {
  throw tRunError(kind, native_code, where);
}

const void* ThisCallSite() { return __builtin_return_address(0); }
