// 24-bit colour image: the one colour image type of the library.
//
// Layout: width x height pixels, rows top to bottom, packed without gaps; row
// y starts at byte y * width * 3 and pixel x of a row at byte 3 * x within it.
// Each pixel is three bytes blue, green, red. data is null exactly when the
// image holds no pixel. A fresh or reallocated block is not cleared.
//
// Every read outside the image yields white (255, 255, 255); writes outside
// do nothing. When the pixel block cannot be allocated (or the byte count does
// not fit in memory) the bitmap is left 0 x 0 with null data.
#pragma once

#include <cstdint>

#include "foundation/pixel.h"
#include "foundation/small_block_pool.h"

// The white pixel every read outside an image returns. Read only.
extern const uint8_t kOutsidePixel[3];

class QV_Bitmap : public PoolObject {
 public:
  QV_Bitmap() : width(0), height(0), data(nullptr) {}
  QV_Bitmap(int32_t width, int32_t height);
  QV_Bitmap(const QV_Bitmap& other);
  ~QV_Bitmap();

  // Exchanges size and pixel block with another bitmap.
  void Swap(QV_Bitmap& other);
  // Takes the other's size and pixels; the block is reused when the pixel
  // count is unchanged.
  void CopyFrom(const QV_Bitmap& other);
  QV_Bitmap& operator=(const QV_Bitmap& other) {
    CopyFrom(other);
    return *this;
  }
  // Stores the new size; a new block (contents undefined) only when the pixel
  // count changes, otherwise the bytes stay as they are.
  void Resize(int32_t width, int32_t height);

  // Copies width * 3 bytes into row y. A row at or past the height raises
  // ZEP_ERR_BITMAP_ROW (empty text) and leaves the bitmap unchanged.
  void SetRow(int32_t y, const uint8_t* bytes);

  // The three bytes of pixel (x, y), or kOutsidePixel outside the image.
  const uint8_t* PixelAt(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return kOutsidePixel;
    return data + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
  }
  void SetPixel(int32_t x, int32_t y, QVPixel pixel) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p =
        data + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    p[0] = pixel.blue;
    p[1] = pixel.green;
    p[2] = pixel.red;
  }

  // Copies height rows of width pixels from src at (srcX, srcY) to this
  // bitmap at (dstX, dstY). No clipping: both areas must lie inside their
  // images.
  void CopyRect(int32_t dstX, int32_t dstY, const QV_Bitmap& src, int32_t srcX, int32_t srcY,
                int32_t width, int32_t height);

  // Every byte of the block becomes value (a grey level).
  void Fill(uint8_t value);
  // Paints the rectangle, its far bounds clipped to the last column and row.
  void FillRect(const QVPixelRect& rect, QVPixel colour);

  // Bilinear colour at a float position. Neighbours outside the image read
  // white; each channel ends clamped to 0 .. 255 and truncated.
  QVPixel SampleBilinear(float x, float y) const;

  // Fills dstRect of this bitmap with a scaled copy of srcRect of src, the
  // corner pixels landing exactly on the corner pixels. False, with nothing
  // written, when the destination spans fewer than two columns or rows, the
  // source rectangle is inverted, or either rectangle reaches past its image.
  bool CopyRectScaled(const QVPixelRect& dstRect, const QV_Bitmap& src, const QVPixelRect& srcRect);

  // Pixel position to 0 .. 1 across the image (0 on an axis of fewer than two
  // pixels) and back.
  void PixelToUnit(float x, float y, float* u, float* v) const;
  void UnitToPixel(float u, float v, float* x, float* y) const;

  // Resize, then fill from width * height packed R, G, B triplets, rows top
  // down.
  void SetFromRGB(const uint8_t* bytes, int32_t width, int32_t height);

  // Bytes of one row and of the whole block.
  size_t RowBytes() const { return static_cast<size_t>(width) * 3; }
  size_t ByteCount() const { return RowBytes() * static_cast<size_t>(height); }

  int32_t width;
  int32_t height;
  uint8_t* data;
};
