/*
 * Converts three-byte colour pixels, stored blue first, into one grey value each. Every SetFrom
 * method hands a per-pixel function to ConvertEach, which reallocates the image through Allocate
 * and then fills it in one pass. CopyBlock instead writes into storage that already exists.
 */
#include "foundation/grey_bitmap.h"

#include <cstring>

#include "foundation/pixel_block.h"

namespace {

// The single-precision weights, widened to double for the products.
constexpr double kLumaRed = static_cast<double>(0.2988f);
constexpr double kLumaGreen = static_cast<double>(0.587f);
constexpr double kLumaBlue = static_cast<double>(0.114f);
constexpr double kThird = static_cast<double>(0.33333334f);
constexpr double kWeightRed = static_cast<double>(0.3f);
constexpr double kWeightGreen = static_cast<double>(0.6f);
constexpr double kWeightBlue = static_cast<double>(0.1f);

double Luminance(const uint8_t* p) {
  return (kLumaRed * p[2] + kLumaGreen * p[1]) + kLumaBlue * p[0];
}

// Element block of width x height values of elementSize bytes; null and 0 x 0
// when it cannot be had.
template <typename T>
T* NewElements(int32_t w, int32_t h, int32_t* width, int32_t* height) {
  size_t bytes = 0;
  *width = 0;
  *height = 0;
  if (!PixelBlockBytes(w, h, sizeof(T), &bytes)) return nullptr;
  T* block = nullptr;
  // A size of zero bytes is not a failure: the block stays null, but the width and height are
  // stored as given.
  if (bytes != 0) {
    block = PoolNewArray<T>(bytes / sizeof(T));
    if (block == nullptr) return nullptr;
  }
  *width = w;
  *height = h;
  return block;
}

template <typename T>
void CopyRows(T* dst, int32_t dstWidth, int32_t dstX, int32_t dstY, const T* src,
              int32_t srcWidth, int32_t srcX, int32_t srcY, int32_t w, int32_t h) {
  // A negative w would turn into a huge byte count in the cast below.
  if (w <= 0 || h <= 0) return;
  for (int32_t j = 0; j < h; ++j) {
    // Each image uses its own width as row stride, so the two may differ in size; at width 10,
    // position (2, 3) is element 32. Rows go top to bottom and memmove tolerates overlap within a
    // row, so a block moved up or sideways inside one image comes out right.
    std::memmove(dst + static_cast<size_t>(dstY + j) * dstWidth + dstX,
                 src + static_cast<size_t>(srcY + j) * srcWidth + srcX,
                 static_cast<size_t>(w) * sizeof(T));
  }
}

template <typename Image, typename Convert>
void ConvertEach(Image& image, const QV_Bitmap& bitmap, Convert convert) {
  image.Allocate(bitmap.width, bitmap.height);
  // Covers both a failed allocation and an empty bitmap.
  if (image.data == nullptr) return;
  const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  const uint8_t* p = bitmap.data;
  // The source pointer never skips at a row end: the colour rows are read as packed, 3 * width
  // bytes each.
  for (size_t i = 0; i < pixels; ++i, p += 3) image.data[i] = convert(p);
}

}  // namespace

// ---------------------------------------------------------------------------
template <typename T>
void QVGreyImage<T>::Allocate(int32_t w, int32_t h) {
  // The old pixels are gone even when the new block cannot be had.
  Free();
  data = NewElements<T>(w, h, &width, &height);
}

template <typename T>
void QVGreyImage<T>::Free() {
  if (data == nullptr) return;
  PoolDeleteArray(data);
  data = nullptr;
  width = 0;
  height = 0;
}

template <typename T>
void QVGreyImage<T>::ZeroFirstPixel() {
  if (data != nullptr) data[0] = T(0);
}

// The member templates are defined only in this file and the header declares these instances
// extern, so another element type needs a line in both places.
template class QVGreyImage<float>;
template class QVGreyImage<uint8_t>;

// ---------------------------------------------------------------------------
void QVGreyBitmapFloat::SetFromLuminance(const QV_Bitmap& bitmap) {
  ConvertEach(*this, bitmap, [](const uint8_t* p) { return static_cast<float>(Luminance(p)); });
}

void QVGreyBitmapFloat::SetFromMeanGrey(const QV_Bitmap& bitmap) {
  ConvertEach(*this, bitmap, [](const uint8_t* p) {
    // The sum is at most 765, exact in float. For white the product lies slightly above 255 and
    // rounds to exactly 255.
    const int sum = p[0] + p[1] + p[2];
    return static_cast<float>(static_cast<double>(static_cast<float>(sum)) * kThird);
  });
}

void QVGreyBitmapFloat::SetFromWeightedGrey(const QV_Bitmap& bitmap) {
  ConvertEach(*this, bitmap, [](const uint8_t* p) {
    // Blue 10, green 20 and red 30 give 9 + 12 + 1, about 22.
    return static_cast<float>((kWeightRed * p[2] + kWeightGreen * p[1]) + kWeightBlue * p[0]);
  });
}

void QVGreyBitmapFloat::SetFromRed(const QV_Bitmap& bitmap) {
  ConvertEach(*this, bitmap, [](const uint8_t* p) { return static_cast<float>(p[2]); });
}

void QVGreyBitmapFloat::CopyBlock(int32_t dstX, int32_t dstY, const QVGreyBitmapFloat& src,
                                  int32_t srcX, int32_t srcY, int32_t w, int32_t h) {
  CopyRows(data, width, dstX, dstY, src.data, src.width, srcX, srcY, w, h);
}

// ---------------------------------------------------------------------------
void QVGreyBitmapByte::SetFromLuminance(const QV_Bitmap& bitmap) {
  // The weights add up to about 0.9998, so the cast cannot overflow a byte; white comes to about
  // 254.95 and is stored as 254.
  ConvertEach(*this, bitmap, [](const uint8_t* p) { return static_cast<uint8_t>(Luminance(p)); });
}

void QVGreyBitmapByte::SetFromRed(const QV_Bitmap& bitmap) {
  // Red is the third byte of a pixel and is taken over unchanged.
  ConvertEach(*this, bitmap, [](const uint8_t* p) { return p[2]; });
}

void QVGreyBitmapByte::CopyBlock(int32_t dstX, int32_t dstY, const QVGreyBitmapByte& src,
                                 int32_t srcX, int32_t srcY, int32_t w, int32_t h) {
  CopyRows(data, width, dstX, dstY, src.data, src.width, srcX, srcY, w, h);
}
