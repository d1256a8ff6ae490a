// Colour image pyramid interface. Level 0 is the source image; level i + 1
// is level i filtered and reduced. Levels are built when first asked for.
//
// A level index outside 0 .. GetLevelCount() - 1, or any level access before
// BuildLevels, raises ZEP_ERR_INVALID_STATE with an empty text.
#pragma once

#include <cstdint>

#include "foundation/bitmap.h"
#include "foundation/grey_bitmap.h"
#include "foundation/small_block_pool.h"

class QVPyramid : public PoolObject {
 public:
  virtual ~QVPyramid() = default;

  // Next levels from 2 x 2 means (true) or every second pixel (false).
  virtual void SetAverageSubsampling(bool average) = 0;
  // Sets up the level table; padOdd pads odd-sized levels to even sizes
  // before they are reduced.
  virtual void BuildLevels(bool padOdd) = 0;
  // The bitmap becomes the source, owned by the pyramid unless borrowed.
  virtual void SetSource(QV_Bitmap* bitmap, bool borrowed) = 0;
  // The source becomes an owned copy of the bitmap.
  virtual void SetSourceCopy(const QV_Bitmap& bitmap) = 0;
  virtual void SetMaxLevels(int32_t levels) = 0;
  virtual void SetGaussianKernel(float offset, float sigma, int32_t taps) = 0;
  virtual void SetKernel(const float* taps, int32_t count) = 0;
  // White outside the level.
  virtual QVPixel GetPixel(int32_t x, int32_t y, int32_t level) = 0;
  virtual int32_t GetLevelHeight(int32_t level) = 0;
  virtual int32_t GetLevelWidth(int32_t level) = 0;
  virtual int32_t GetLevelCount() = 0;
  virtual QV_Bitmap* GetLevel(int32_t level) = 0;
  // The level as a grey image, converted once and cached. Both conversions
  // share one cache entry per level: the first one to fill it wins.
  virtual QVGreyBitmapFloat* GetLevelAsLuminance(int32_t level) = 0;
  virtual QVGreyBitmapFloat* GetLevelAsMeanGrey(int32_t level) = 0;
  virtual int32_t GetImageWidth(int32_t level) = 0;
  virtual int32_t GetImageHeight(int32_t level) = 0;
  // Sum of width x height over all levels (builds every level).
  virtual int32_t GetTotalPixelCount() = 0;
};
