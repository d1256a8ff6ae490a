/*
 * Sizes, allocates and resizes pixel blocks, keeping an image's sides and data pointer in step.
 * Both allocation and resizing rely on the overflow-checked byte count. Resizing frees the old
 * block before requesting another, so a failure loses the old pixels.
 */
#include "foundation/pixel_block.h"

#include "foundation/small_block_pool.h"

bool PixelBlockBytes(int32_t width, int32_t height, size_t bytesPerPixel, size_t* bytes) {
  if (width < 0 || height < 0) return false;
  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(height);
  // Dividing first detects overflow before w * h can wrap; a zero w must skip the division.
  if (w != 0 && h > SIZE_MAX / w) return false;
  const size_t pixels = w * h;
  if (bytesPerPixel != 0 && pixels > SIZE_MAX / bytesPerPixel) return false;
  *bytes = pixels * bytesPerPixel;
  return true;
}

uint8_t* NewPixelBlock(size_t bytes) {
  if (bytes == 0) return nullptr;
  return PoolNewArray<uint8_t>(bytes);
}

void DeletePixelBlock(uint8_t* block) {
  if (block != nullptr) PoolDeleteArray(block);
}

void AllocatePixelBlock(int32_t w, int32_t h, size_t bytesPerPixel, int32_t* width,
                        int32_t* height, uint8_t** data) {
  size_t bytes = 0;
  if (!PixelBlockBytes(w, h, bytesPerPixel, &bytes)) {
    *width = *height = 0;
    *data = nullptr;
    return;
  }
  *width = w;
  *height = h;
  *data = NewPixelBlock(bytes);
  // Null is a failure only if bytes were wanted: 0 x 5 keeps its sides.
  if (*data == nullptr && bytes != 0) *width = *height = 0;
}

void ResizePixelBlock(int32_t w, int32_t h, size_t bytesPerPixel, int32_t* width,
                      int32_t* height, uint8_t** data) {
  size_t oldBytes = 0;
  size_t newBytes = 0;
  // Going from 4 x 6 to 8 x 3 keeps the block, as both hold 24 pixels.
  if (PixelBlockBytes(w, h, bytesPerPixel, &newBytes) &&
      PixelBlockBytes(*width, *height, bytesPerPixel, &oldBytes) && newBytes == oldBytes) {
    *width = w;
    *height = h;
    return;
  }
  DeletePixelBlock(*data);
  *data = nullptr;
  AllocatePixelBlock(w, h, bytesPerPixel, width, height, data);
}
