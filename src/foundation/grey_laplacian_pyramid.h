// 8-bit band-pass pyramid over a mono pyramid (built with odd sizes padded),
// using the 5-tap generating kernel (a = 0.4) for its EXPAND step. Band
// level i holds level i minus the rounded EXPAND of level i + 1; the
// coarsest band level holds its level unchanged. Pixel (x, y) of band level
// i is levelData[levelOffsets[i] + y * levelWidths[i] + x]. Build followed
// directly by Collapse gives back level 0 exactly.
#pragma once

#include <cstdint>

#include "foundation/alpha_bitmap.h"
#include "foundation/mono_pyramid.h"
#include "foundation/small_block_pool.h"

class QV_GreyLaplacianPyramid : public PoolObject {
 public:
  QV_GreyLaplacianPyramid();
  ~QV_GreyLaplacianPyramid();
  QV_GreyLaplacianPyramid(const QV_GreyLaplacianPyramid&) = delete;
  QV_GreyLaplacianPyramid& operator=(const QV_GreyLaplacianPyramid&) = delete;

  // Forwarded to the inner mono pyramid (made on first use); the source is
  // copied.
  void SetSource(const QV_AlphaBitmap& alpha);
  void SetGaussianKernel(float offset, float sigma, int32_t taps);
  void SetMaxLevels(int32_t levels);

  // Builds the mono pyramid and the band levels. Without a source:
  // ZEP_ERR_INVALID_STATE.
  void Build();
  void ComputeLevelSizes();
  // Shrinks every level of the inner pyramid to 1 x 1; the band levels no
  // longer need them.
  void ReleaseSourceLevels();
  // Every value v of the band level becomes v * gain rounded to the nearest
  // integer, halves upward (floor(v * gain + 0.5) in double precision), kept
  // inside the int16 range. A gain of 1 leaves every value as it is.
  void ScaleLevel(int32_t level, float gain);
  // Adds, coarse to fine, the rounded EXPAND of each collapsed level into
  // the next finer band level. Band level 0 then holds the rebuilt image,
  // not clamped. A pyramid is collapsed once.
  void Collapse();
  int32_t GetLevelCount() const { return levelCount; }

  // EXPAND of 8-bit level `level` (the coarse one) at pixel (x, y) of the
  // next finer level, one function per parity of (x, y).
  float ExpandOddOdd(int32_t x, int32_t y, int32_t level) const;
  float ExpandOddEven(int32_t x, int32_t y, int32_t level) const;
  float ExpandEvenOdd(int32_t x, int32_t y, int32_t level) const;
  float ExpandEvenEven(int32_t x, int32_t y, int32_t level) const;
  // The same over band level `level`.
  float ExpandBandOddOdd(int32_t x, int32_t y, int32_t level) const;
  float ExpandBandOddEven(int32_t x, int32_t y, int32_t level) const;
  float ExpandBandEvenOdd(int32_t x, int32_t y, int32_t level) const;
  float ExpandBandEvenEven(int32_t x, int32_t y, int32_t level) const;

  int16_t* levelData;
  QV_MonoPyramid* pyramid;
  bool ownsPyramid;
  int32_t totalValues;
  int32_t* levelOffsets;
  int32_t* levelWidths;
  int32_t* levelHeights;
  // Products of the 1-D weights 0.05, 0.25, 0.4, 0.25, 0.05: 0.0025, 0.0125,
  // 0.02, 0.0625, 0.1, 0.16.
  float kernelWeights[6];

 private:
  QV_MonoPyramid& Inner();
  void FreeBands();
  void CheckBandLevel(int32_t level) const;

  int32_t levelCount;
};
