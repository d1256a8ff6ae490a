// Single-channel grey images derived from colour bitmaps.
//
// QVGreyBitmapFloat holds one float a pixel, QVGreyBitmapByte one byte; pixel
// (x, y) is element y * width + x, rows top-down. A new image is 0 x 0 with
// null data. Every conversion reallocates (Free, then Allocate through the
// virtual table) and writes one grey value per pixel of the colour bitmap.
//
// Conversion arithmetic: the weights are the floats nearest to the stated
// decimals; products and their sum, (red + green) + blue, are formed in
// double precision and rounded once to the target (float: nearest, byte:
// truncated toward zero).
//
// When a block cannot be allocated (or its size does not fit) the image is
// left 0 x 0 with null data.
#pragma once

#include <cstdint>

#include "foundation/bitmap.h"
#include "foundation/small_block_pool.h"

// What both grey images share: the element block and its size.
template <typename T>
class QVGreyImage : public PoolObject {
 public:
  QVGreyImage() : width(0), height(0), data(nullptr) {}
  QVGreyImage(const QVGreyImage&) = delete;
  QVGreyImage& operator=(const QVGreyImage&) = delete;
  virtual ~QVGreyImage() { Free(); }

  // Free, then width * height elements (not cleared).
  virtual void Allocate(int32_t width, int32_t height);
  // Releases the data and returns to 0 x 0; nothing when there is none.
  virtual void Free();
  virtual void ZeroFirstPixel();
  virtual int32_t GetWidth() const { return width; }
  virtual int32_t GetHeight() const { return height; }

  int32_t width;
  int32_t height;
  T* data;
};

extern template class QVGreyImage<float>;
extern template class QVGreyImage<uint8_t>;

class QVGreyBitmapFloat : public QVGreyImage<float> {
 public:
  // 0.2988 R + 0.587 G + 0.114 B.
  virtual void SetFromLuminance(const QV_Bitmap& bitmap);
  // (B + G + R) * 0.33333334.
  virtual void SetFromMeanGrey(const QV_Bitmap& bitmap);
  // 0.3 R + 0.6 G + 0.1 B.
  virtual void SetFromWeightedGrey(const QV_Bitmap& bitmap);
  virtual void SetFromRed(const QV_Bitmap& bitmap);
  // Copies height rows of width values from src at (srcX, srcY) to this image
  // at (dstX, dstY). No clipping: both areas must lie inside their images.
  virtual void CopyBlock(int32_t dstX, int32_t dstY, const QVGreyBitmapFloat& src, int32_t srcX,
                         int32_t srcY, int32_t width, int32_t height);
};

class QVGreyBitmapByte : public QVGreyImage<uint8_t> {
 public:
  // 0.2988 R + 0.587 G + 0.114 B, truncated.
  virtual void SetFromLuminance(const QV_Bitmap& bitmap);
  virtual void SetFromRed(const QV_Bitmap& bitmap);
  virtual void CopyBlock(int32_t dstX, int32_t dstY, const QVGreyBitmapByte& src, int32_t srcX,
                         int32_t srcY, int32_t width, int32_t height);
};
