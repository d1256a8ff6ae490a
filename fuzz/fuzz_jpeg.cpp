// Arbitrary bytes through the in-memory JPEG functions: probe, then decode,
// then (for small decoded images) encode the result again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/bitmap.h"
#include "foundation/jpeg_memory.h"
#include "foundation/small_block_pool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool poolReady = [] {
    SetAllocatorHooks(nullptr, nullptr);
    return true;
  }();
  (void)poolReady;

  int32_t width = 0;
  int32_t height = 0;
  const bool probed = ProbeJPEGBuffer(data, size, &width, &height);

  QV_Bitmap bitmap;
  const bool decoded = DecodeJPEGBuffer(&bitmap, data, size);
  if (decoded && (!probed || bitmap.width != width || bitmap.height != height)) {
    std::abort();  // a stream that decodes must probe to the same size
  }
  if (decoded && bitmap.ByteCount() <= 64 * 64 * 3) {
    const int capacity = static_cast<int>(bitmap.ByteCount()) + 2048;
    auto* out = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity)));
    if (out != nullptr) {
      const int length = EncodeJPEGBuffer(bitmap, out, capacity, 75);
      if (length <= 0 || length > capacity) std::abort();
      std::free(out);
    }
  }
  return 0;
}
