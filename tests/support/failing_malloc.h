// Makes every allocation through the small-block pool fail while in scope:
// the host's malloc hook returns null, so the pool gets no arena and every
// request falls through to that hook. Afterwards the C runtime's functions
// and a fresh pool are installed again.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "foundation/small_block_pool.h"

namespace qvzep_test {

class ScopedFailingMalloc {
 public:
  ScopedFailingMalloc() { SetAllocatorHooks(&FailingMalloc, nullptr); }
  ~ScopedFailingMalloc() { SetAllocatorHooks(&RuntimeMalloc, &RuntimeFree); }
  ScopedFailingMalloc(const ScopedFailingMalloc&) = delete;
  ScopedFailingMalloc& operator=(const ScopedFailingMalloc&) = delete;

 private:
  static void* FailingMalloc(size_t) { return nullptr; }
  static void* RuntimeMalloc(size_t size) { return std::malloc(size); }
  static void RuntimeFree(void* pointer) { std::free(pointer); }
};

}  // namespace qvzep_test
