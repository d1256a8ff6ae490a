// 8-bit single-channel image: masks, alpha channels, mono pyramid levels.
//
// Same layout as QV_Bitmap with one byte a pixel: rows top to bottom,
// packed, data null exactly when the image holds no pixel. When the block
// cannot be allocated the bitmap is left 0 x 0 with null data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/small_block_pool.h"

class QV_AlphaBitmap : public PoolObject {
 public:
  QV_AlphaBitmap() : width(0), height(0), data(nullptr) {}
  QV_AlphaBitmap(int32_t width, int32_t height);
  QV_AlphaBitmap(const QV_AlphaBitmap&) = delete;
  ~QV_AlphaBitmap();

  // First byte of row y; null at or past the height (and for negative y).
  uint8_t* Row(int32_t y) const {
    if (static_cast<uint32_t>(y) >= static_cast<uint32_t>(height)) return nullptr;
    return data + static_cast<size_t>(y) * static_cast<size_t>(width);
  }
  // New size; a new block (contents undefined) only when the pixel count
  // changes.
  void Resize(int32_t width, int32_t height);
  void Fill(uint8_t value);
  // Takes the other's size and bytes, reusing the block when the pixel count
  // is unchanged.
  void CopyFrom(const QV_AlphaBitmap& other);
  QV_AlphaBitmap& operator=(const QV_AlphaBitmap& other) {
    CopyFrom(other);
    return *this;
  }

  size_t ByteCount() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }

  int32_t width;
  int32_t height;
  uint8_t* data;
};
