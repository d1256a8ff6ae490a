#include "foundation/alpha_bitmap.h"

#include <cstring>

#include "foundation/pixel_block.h"

QV_AlphaBitmap::QV_AlphaBitmap(int32_t w, int32_t h) : width(0), height(0), data(nullptr) {
  Allocate(w, h);
}

QV_AlphaBitmap::~QV_AlphaBitmap() { ReleaseBlock(); }

void QV_AlphaBitmap::Allocate(int32_t w, int32_t h) {
  size_t bytes = 0;
  if (!PixelBlockBytes(w, h, 1, &bytes)) {
    width = height = 0;
    data = nullptr;
    return;
  }
  width = w;
  height = h;
  data = NewPixelBlock(bytes);
  if (data == nullptr && bytes != 0) width = height = 0;
}

void QV_AlphaBitmap::ReleaseBlock() {
  DeletePixelBlock(data);
  data = nullptr;
}

void QV_AlphaBitmap::Resize(int32_t w, int32_t h) {
  size_t oldBytes = 0;
  size_t newBytes = 0;
  if (PixelBlockBytes(w, h, 1, &newBytes) && PixelBlockBytes(width, height, 1, &oldBytes) &&
      newBytes == oldBytes) {
    width = w;
    height = h;
    return;
  }
  ReleaseBlock();
  Allocate(w, h);
}

void QV_AlphaBitmap::Fill(uint8_t value) {
  if (data != nullptr) std::memset(data, value, ByteCount());
}

void QV_AlphaBitmap::CopyFrom(const QV_AlphaBitmap& other) {
  if (&other == this) return;
  Resize(other.width, other.height);
  if (data != nullptr) std::memcpy(data, other.data, ByteCount());
}
