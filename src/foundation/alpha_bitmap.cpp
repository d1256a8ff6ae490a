/*
 * Allocates, resizes, fills and copies one-byte-a-pixel images through the shared pixel-block
 * helpers, which set width, height and data together.
 */
#include "foundation/alpha_bitmap.h"

#include <cstring>

#include "foundation/pixel_block.h"

QV_AlphaBitmap::QV_AlphaBitmap(int32_t w, int32_t h) : width(0), height(0), data(nullptr) {
  AllocatePixelBlock(w, h, 1, &width, &height, &data);
}

QV_AlphaBitmap::~QV_AlphaBitmap() { DeletePixelBlock(data); }

void QV_AlphaBitmap::Resize(int32_t w, int32_t h) {
  ResizePixelBlock(w, h, 1, &width, &height, &data);
}

void QV_AlphaBitmap::Fill(uint8_t value) {
  if (data != nullptr) std::memset(data, value, ByteCount());
}

void QV_AlphaBitmap::CopyFrom(const QV_AlphaBitmap& other) {
  if (&other == this) return;
  Resize(other.width, other.height);
  // data is null here when the source is empty or the block could not be allocated.
  if (data != nullptr) std::memcpy(data, other.data, ByteCount());
}
