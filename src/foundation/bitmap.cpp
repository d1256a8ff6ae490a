/*
 * Stores, copies, fills and resamples packed images of three bytes a pixel in blue, green, red
 * order. Construction and resizing go through the pixel-block helpers, which set width, height and
 * data together, so the whole-image copies test data for null afterwards. CopyRectScaled maps each
 * destination pixel to a source position and lets SampleBilinear blend the four neighbours there.
 */
#include "foundation/bitmap.h"

#include <cstring>
#include <utility>

#include "foundation/error_model.h"
#include "foundation/pixel_block.h"

const uint8_t kOutsidePixel[3] = {255, 255, 255};

namespace {

// One channel of the bilinear blend. The two horizontal blends are rounded to
// float, the vertical blend is formed in double precision; the result is
// clamped before it becomes a byte (positions left of or above the image
// extrapolate past 0 .. 255).
uint8_t BlendChannel(int p00, int p10, int p01, int p11, float fx, float fy) {
  const float top = static_cast<float>(p00 + static_cast<double>(p10 - p00) * fx);
  const float bottom = static_cast<float>(p01 + static_cast<double>(p11 - p01) * fx);
  const double v = top + (static_cast<double>(bottom) - top) * fy;
  // Written as a negated test so that a NaN also gives 0. The last cast drops the fraction: 12.9
  // becomes 12.
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<uint8_t>(v);
}

}  // namespace

QV_Bitmap::QV_Bitmap(int32_t w, int32_t h) : width(0), height(0), data(nullptr) {
  AllocatePixelBlock(w, h, 3, &width, &height, &data);
}

QV_Bitmap::QV_Bitmap(const QV_Bitmap& other) : width(0), height(0), data(nullptr) {
  AllocatePixelBlock(other.width, other.height, 3, &width, &height, &data);
  if (data != nullptr) std::memcpy(data, other.data, ByteCount());
}

QV_Bitmap::~QV_Bitmap() { DeletePixelBlock(data); }

void QV_Bitmap::Swap(QV_Bitmap& other) {
  std::swap(width, other.width);
  std::swap(height, other.height);
  std::swap(data, other.data);
}

void QV_Bitmap::Resize(int32_t w, int32_t h) {
  ResizePixelBlock(w, h, 3, &width, &height, &data);
}

void QV_Bitmap::CopyFrom(const QV_Bitmap& other) {
  if (&other == this) return;
  Resize(other.width, other.height);
  if (data != nullptr) std::memcpy(data, other.data, ByteCount());
}

void QV_Bitmap::SetRow(int32_t y, const uint8_t* bytes) {
  if (static_cast<uint32_t>(y) >= static_cast<uint32_t>(height)) {
    ThrowCoreException(ZEP_ERR_BITMAP_ROW, ErrorText::Empty);
  }
  if (RowBytes() != 0) std::memcpy(data + static_cast<size_t>(y) * RowBytes(), bytes, RowBytes());
}

void QV_Bitmap::CopyRect(int32_t dstX, int32_t dstY, const QV_Bitmap& src, int32_t srcX,
                         int32_t srcY, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return;
  const size_t rowBytes = static_cast<size_t>(w) * 3;
  // The coordinates go unchecked into the addresses, so the caller must keep both rectangles
  // inside their bitmaps. memmove lets the two spans of one row overlap.
  for (int32_t j = 0; j < h; ++j) {
    uint8_t* to = data + (static_cast<size_t>(dstY + j) * static_cast<size_t>(width) +
                          static_cast<size_t>(dstX)) * 3;
    const uint8_t* from = src.data + (static_cast<size_t>(srcY + j) * static_cast<size_t>(src.width) +
                                      static_cast<size_t>(srcX)) * 3;
    std::memmove(to, from, rowBytes);
  }
}

void QV_Bitmap::Fill(uint8_t value) {
  if (data != nullptr) std::memset(data, value, ByteCount());
}

void QV_Bitmap::FillRect(const QVPixelRect& rect, QVPixel colour) {
  if (width <= 0 || height <= 0) return;
  // The rectangle includes both corners, so the limit is the last column: with width 10, an x1 of
  // 12 becomes 9. A rectangle starting past that column then has x0 > x1 and paints nothing.
  const uint32_t x1 = rect.x1 < static_cast<uint32_t>(width) ? rect.x1 : static_cast<uint32_t>(width) - 1;
  const uint32_t y1 = rect.y1 < static_cast<uint32_t>(height) ? rect.y1 : static_cast<uint32_t>(height) - 1;
  for (uint32_t y = rect.y0; y <= y1; ++y) {
    uint8_t* p = data + (static_cast<size_t>(y) * static_cast<size_t>(width) + rect.x0) * 3;
    for (uint32_t x = rect.x0; x <= x1; ++x, p += 3) {
      p[0] = colour.blue;
      p[1] = colour.green;
      p[2] = colour.red;
    }
  }
}

QVPixel QV_Bitmap::SampleBilinear(float x, float y) const {
  // A position this far out (or not a number) has only outside neighbours;
  // turning it into an int would not be defined.
  constexpr float kFar = 1073741824.0f;  // 2^30
  // Comparisons with NaN are false, so the negated range test catches it too. The bound also keeps
  // x0 + 1 and y0 + 1 from overflowing.
  if (!(x > -kFar && x < kFar && y > -kFar && y < kFar)) return QVPixel{255, 255, 255};
  const int32_t x0 = static_cast<int32_t>(x);  // toward zero
  const int32_t y0 = static_cast<int32_t>(y);
  // For x = -0.5, x0 is 0 and fx is -0.5, so neighbours of 100 and 120 extrapolate to 90.
  const float fx = x - static_cast<float>(x0);
  const float fy = y - static_cast<float>(y0);
  const uint8_t* p00 = PixelAt(x0, y0);
  const uint8_t* p10 = PixelAt(x0 + 1, y0);
  const uint8_t* p01 = PixelAt(x0, y0 + 1);
  const uint8_t* p11 = PixelAt(x0 + 1, y0 + 1);
  QVPixel out;
  out.blue = BlendChannel(p00[0], p10[0], p01[0], p11[0], fx, fy);
  out.green = BlendChannel(p00[1], p10[1], p01[1], p11[1], fx, fy);
  out.red = BlendChannel(p00[2], p10[2], p01[2], p11[2], fx, fy);
  return out;
}

bool QV_Bitmap::CopyRectScaled(const QVPixelRect& dstRect, const QV_Bitmap& src,
                               const QVPixelRect& srcRect) {
  // The destination needs at least two columns and two rows, because its corner differences are
  // divisors below. A source one pixel wide or high is accepted and gives a scale of 0.
  if (dstRect.x1 <= dstRect.x0 || dstRect.y1 <= dstRect.y0) return false;
  if (srcRect.x1 < srcRect.x0 || srcRect.y1 < srcRect.y0) return false;
  if (width < 0 || height < 0 || src.width < 0 || src.height < 0) return false;
  if (dstRect.x1 >= static_cast<uint32_t>(width) || dstRect.y1 >= static_cast<uint32_t>(height)) {
    return false;
  }
  if (srcRect.x1 >= static_cast<uint32_t>(src.width) ||
      srcRect.y1 >= static_cast<uint32_t>(src.height)) {
    return false;
  }
  // Corners map to corners: a source span of 9 over a destination span of 3 gives 3, so the
  // samples fall at offsets 0, 3, 6 and 9.
  const float sx = static_cast<float>(srcRect.x1 - srcRect.x0) /
                   static_cast<float>(dstRect.x1 - dstRect.x0);
  const float sy = static_cast<float>(srcRect.y1 - srcRect.y0) /
                   static_cast<float>(dstRect.y1 - dstRect.y0);
  const uint32_t columns = dstRect.x1 - dstRect.x0;
  const uint32_t rows = dstRect.y1 - dstRect.y0;
  for (uint32_t j = 0; j <= rows; ++j) {
    const float sampleY = static_cast<float>(srcRect.y0 + static_cast<double>(j) * sy);
    for (uint32_t i = 0; i <= columns; ++i) {
      const float sampleX = static_cast<float>(srcRect.x0 + static_cast<double>(i) * sx);
      SetPixel(static_cast<int32_t>(dstRect.x0 + i), static_cast<int32_t>(dstRect.y0 + j),
               src.SampleBilinear(sampleX, sampleY));
    }
  }
  return true;
}

// The last pixel maps to 1: with width 5, x = 2 gives 0.5 and x = 4 gives 1. A side under two
// pixels gives 0, which avoids dividing by zero.
void QV_Bitmap::PixelToUnit(float x, float y, float* u, float* v) const {
  *u = width < 2 ? 0.0f : x / static_cast<float>(width - 1);
  *v = height < 2 ? 0.0f : y / static_cast<float>(height - 1);
}

// Undoes PixelToUnit for sides of two pixels or more, without rounding or clamping: u = 0.5 at
// width 5 gives 2.
void QV_Bitmap::UnitToPixel(float u, float v, float* x, float* y) const {
  *x = u * static_cast<float>(width - 1);
  *y = v * static_cast<float>(height - 1);
}

void QV_Bitmap::SetFromRGB(const uint8_t* bytes, int32_t w, int32_t h) {
  // The input must not point into this bitmap, whose block Resize may replace, and must hold three
  // bytes for each pixel.
  Resize(w, h);
  const size_t pixels = ByteCount() / 3;
  uint8_t* to = data;
  for (size_t i = 0; i < pixels; ++i, to += 3, bytes += 3) {
    to[0] = bytes[2];
    to[1] = bytes[1];
    to[2] = bytes[0];
  }
}
