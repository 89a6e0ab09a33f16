#include "core/program_entry.h"

#include <cstdlib>
#include <new>

namespace {

// Memory held back from the start of the run and given back when a failure
// is to be reported, so that the report can be put together and written
// even when memory is what ran out.
class tMemoryReserve {
 public:
  static constexpr std::size_t Size = 64 * 1024;
  tMemoryReserve() : bytes_(std::malloc(Size)) {}
  ~tMemoryReserve() { Release(); }
  tMemoryReserve(const tMemoryReserve&) = delete;
  tMemoryReserve& operator=(const tMemoryReserve&) = delete;
  void Release() {
    std::free(bytes_);
    bytes_ = nullptr;
  }

 private:
  void* bytes_;
};

void Report(const std::function<void(const tRunError&)>& report, const tRunError& error) noexcept {
  try {
    report(error);
  } catch (...) {
  }
}

}  // namespace

int RunProgram(const std::function<int()>& body,
               const std::function<void(const tRunError&)>& report, int failure_status) {
  tMemoryReserve reserve;
  try {
    return body();
  } catch (const tRunError& error) {
    reserve.Release();  // the image may have been what ran short
    Report(report, error);
  } catch (const std::bad_alloc&) {
    reserve.Release();
    // Where the allocation failed is not known here; the entry's own
    // location stands for it.
    Report(report, tRunError(tErrorKind::OutOfMemory, 0, ThisCallSite()));
  }
  return failure_status;
}
