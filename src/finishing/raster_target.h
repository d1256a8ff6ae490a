// ZEPRasterTarget: the pixel grid a ZEPTRIANGLE is scan-converted into.
// The texture g-buffers implement it; the triangle only asks for the grid's
// size and hands over each sample, and the target decides what the sample
// contributes.
#pragma once

#include <cstdint>

class ZEPTRIANGLE;

class ZEPRasterTarget {
 public:
  virtual ~ZEPRasterTarget() = default;

  virtual uint32_t Width() const = 0;
  virtual uint32_t Height() const = 0;

  // Unit texture coordinates to pixels: (u * (W - 1), v * (H - 1)).
  void UnitToPixel(float u, float v, float* x, float* y) const {
    *x = u * static_cast<float>(Width() - 1u);
    *y = v * static_cast<float>(Height() - 1u);
  }

  // One sample of a triangle; x and y lie inside the grid. The triangle
  // exposes the attribute values interpolated at the sample.
  virtual void WriteSample(int x, int y, const ZEPTRIANGLE& triangle) = 0;
};
