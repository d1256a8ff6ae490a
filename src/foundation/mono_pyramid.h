// Pyramid of an 8-bit mask: the construction of the Gaussian pyramid over
// QV_AlphaBitmap levels (separable filter with mirrored borders, then every
// second pixel), with every level built at once by BuildLevels, 255 read
// outside a level, and SmoothMaskEdges to soften a mask's rising and falling
// edges row by row.
//
// Ownership as in the Gaussian pyramid: level 0 is always the source (a
// padded level 0 becomes the owned source), every other level is owned.
// Misuse, and level storage that cannot be had, raise ZEP_ERR_INVALID_STATE
// with an empty text.
#pragma once

#include <cstdint>

#include "foundation/alpha_bitmap.h"
#include "foundation/pyramid_level_store.h"
#include "foundation/small_block_pool.h"

class QV_MonoPyramid : public PoolObject, public PyramidLevelStore<QV_AlphaBitmap, 1> {
 public:
  QV_MonoPyramid();
  ~QV_MonoPyramid();
  QV_MonoPyramid(const QV_MonoPyramid&) = delete;
  QV_MonoPyramid& operator=(const QV_MonoPyramid&) = delete;

  // As in QV_GaussianPyramid; a new source drops levels already built.
  void SetSource(QV_AlphaBitmap* alpha, bool borrowed);
  void SetSourceCopy(const QV_AlphaBitmap& alpha);
  void SetMaxLevels(int32_t levels);
  void SetGaussianKernel(float offset, float sigma, int32_t taps);
  // The smoothing kernel: max(n, 1) taps of equal weight summing to 1.
  void SetBoxKernel(int32_t n);
  // Sets up and builds every level.
  void BuildLevels(bool padOdd);
  // 255 outside the level.
  uint8_t GetPixel(int32_t x, int32_t y, int32_t level) const;
  int32_t GetLevelCount() const { return levelCount; }
  int32_t GetTotalPixelCount() const;
  QV_AlphaBitmap* GetLevel(int32_t level) const;
  // Smooths the two edge zones of every nonzero row of the level with the
  // box kernel.
  void SmoothMaskEdges(int32_t level);
  // Back to the constructed state, deleting what the pyramid owns.
  void Release();

  void PadLevelToEven(int32_t level);
  void BuildNextLevel(int32_t level);
  static bool IsEven(int32_t n) { return (n & 1) == 0; }

  float* smoothKernel;
  int32_t smoothTaps;
};
