// Colour band-pass pyramid over a Gaussian pyramid (built with odd sizes
// padded). Band level i holds level i minus the bilinear upsampling of level
// i + 1; the coarsest band level holds its level unchanged. All band levels
// live in one block of int16 values, three a pixel in the order red, green,
// blue: colour c of pixel (x, y) of level i is
// levelData[levelOffsets[i] + (y * width_i + x) * 3 + c].
#pragma once

#include <cstdint>

#include "foundation/bitmap.h"
#include "foundation/gaussian_pyramid.h"
#include "foundation/small_block_pool.h"

class QV_LaplacianPyramid : public PoolObject {
 public:
  QV_LaplacianPyramid();
  ~QV_LaplacianPyramid();
  QV_LaplacianPyramid(const QV_LaplacianPyramid&) = delete;
  QV_LaplacianPyramid& operator=(const QV_LaplacianPyramid&) = delete;

  // Forwarded to the inner Gaussian pyramid (made on first use); the source
  // is copied.
  void SetSource(const QV_Bitmap& bitmap);
  void SetGaussianKernel(float offset, float sigma, int32_t taps);
  void SetMaxLevels(int32_t levels);

  // Builds every Gaussian level and the band levels. Without a source:
  // ZEP_ERR_INVALID_STATE.
  void Build();
  // Rebuilds the image, coarse to fine, into a new bitmap of level 0's size
  // (the caller deletes it), each channel clamped to 0 .. 255. Works in
  // place: afterwards each band level holds the rebuilt image of its level,
  // so a pyramid is collapsed once. levelFlags has one byte per band level;
  // a zero flag leaves that band level as it is (the coarser level is not
  // added into it); null means every flag set. Before Build:
  // ZEP_ERR_INVALID_STATE.
  QV_Bitmap* Collapse(const uint8_t* levelFlags);

  int32_t GetLevelCount() const;
  int32_t GetLevelWidth(int32_t level) const;
  int32_t GetLevelHeight(int32_t level) const;

  int16_t* levelData;
  QV_GaussianPyramid* pyramid;
  bool ownsPyramid;
  int32_t totalValues;
  int32_t* levelOffsets;

 private:
  QV_GaussianPyramid& Inner();
  void FreeBands();
};
