// The colour pyramid: each level is the one above filtered with a separable
// kernel (mirrored borders, bytes after each pass) and halved (every second
// pixel, or the truncated mean of each 2 x 2 block), or, in scale-ratio mode,
// resampled bilinearly by a fixed ratio.
//
// Ownership: level 0 is always the source; the pyramid deletes it when it
// owns the source. Every other level is owned. Padding a level to even sizes
// replaces it by an owned copy; for level 0 the source follows the copy.
// Levels other than the coarsest are padded as soon as they are made, so a
// level handed out never changes afterwards.
//
// With no kernel set the filter has no taps and every level past 0 is black.
// When level storage cannot be allocated the pyramid raises
// ZEP_ERR_INVALID_STATE like any other unusable state.
#pragma once

#include <cstdint>

#include "foundation/pyramid.h"
#include "foundation/pyramid_level_store.h"

class QV_GaussianPyramid : public QVPyramid, public PyramidLevelStore<QV_Bitmap, 3> {
 public:
  QV_GaussianPyramid();
  ~QV_GaussianPyramid() override;
  QV_GaussianPyramid(const QV_GaussianPyramid&) = delete;
  QV_GaussianPyramid& operator=(const QV_GaussianPyramid&) = delete;

  void SetAverageSubsampling(bool average) override;
  // No source: ZEP_ERR_INVALID_STATE. A level count still undecided becomes
  // the natural count of the source. Earlier levels and grey images are
  // dropped; only level 0 exists afterwards.
  void BuildLevels(bool padOdd) override;
  // Replacing the source drops the levels built from the old one; the level
  // table must then be set up again with BuildLevels.
  void SetSource(QV_Bitmap* bitmap, bool borrowed) override;
  void SetSourceCopy(const QV_Bitmap& bitmap) override;
  // Decides the level count while it is still 0: levels, lowered to the
  // natural count when a source exists. A count below 1 is ignored.
  void SetMaxLevels(int32_t levels) override;
  void SetGaussianKernel(float offset, float sigma, int32_t taps) override;
  void SetKernel(const float* taps, int32_t count) override;
  QVPixel GetPixel(int32_t x, int32_t y, int32_t level) override;
  int32_t GetLevelHeight(int32_t level) override;
  int32_t GetLevelWidth(int32_t level) override;
  int32_t GetLevelCount() override { return levelCount; }
  QV_Bitmap* GetLevel(int32_t level) override;
  QVGreyBitmapFloat* GetLevelAsLuminance(int32_t level) override;
  QVGreyBitmapFloat* GetLevelAsMeanGrey(int32_t level) override;
  int32_t GetImageWidth(int32_t level) override { return GetLevelWidth(level); }
  int32_t GetImageHeight(int32_t level) override { return GetLevelHeight(level); }
  int32_t GetTotalPixelCount() override;

  // Switches to resampling by ratio (strictly between 0 and 1) from one level
  // to the next, and decides the level count as SetMaxLevels does with the
  // ratio's natural count.
  void SetScaleRatio(float ratio, int32_t maxLevels);
  // Back to the constructed state, deleting what the pyramid owns.
  void Release();

  // Steps of the level construction.
  void PadLevelToEven(int32_t level);
  // Builds level + 1 from level; level must be below the last.
  void BuildNextLevel(int32_t level);
  // Builds the level, and every missing level above it, when missing.
  void EnsureLevel(int32_t level);

  bool averageSubsampling;
  QVGreyBitmapFloat* greyCache;
  bool scaleRatioMode;
  float scaleRatio;
  float inverseScaleRatio;

 private:
  // How much each level shrinks from the one above.
  float Reduction() const;
  // Deletes the level table, the owned levels past 0 and the grey cache.
  void DropLevels();
  QVGreyBitmapFloat* CachedGrey(int32_t level, bool luminance);
};
