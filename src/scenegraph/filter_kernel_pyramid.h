// A tent-shaped ("pyramid") resampling kernel: placed at a point of a 24-bit
// image, sample returns the weighted mean colour of the pixels under it.
// The weight falls linearly from `peak` at the centre to 0 at the edge of
// the support on each axis; the weight of a point is the product of the two.
// Pixels outside the image count as white with their full weight.
//
// Images are given as rows top to bottom of width x height pixels of 3 bytes
// (the layout of QV_Bitmap); the output keeps the image's channel order.
// Call setHalfWidths, then setCentre, before sample.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"
#include "scenegraph/bbox.h"

class QVSG_FILTERKERNEL_PYRAMID : public PoolObject {
 public:
  QVSG_FILTERKERNEL_PYRAMID() = default;
  virtual ~QVSG_FILTERKERNEL_PYRAMID() = default;
  QVSG_FILTERKERNEL_PYRAMID(const QVSG_FILTERKERNEL_PYRAMID&) = delete;
  QVSG_FILTERKERNEL_PYRAMID& operator=(const QVSG_FILTERKERNEL_PYRAMID&) = delete;

  // Stores the half-widths; peak = 1.
  virtual void setHalfWidths(float hx, float hy);
  // Stores the centre; the support becomes [x - hx, x + hx] x [y - hy, y + hy].
  virtual void setCentre(float x, float y);
  virtual bool isValid() const { return true; }
  // The colour at the centre over the integer support (inclusive bounds).
  // When no pixel of the support has a nonzero weight, the pixel nearest the
  // centre (white when outside). Returns out.
  virtual uint8_t* sample(uint8_t out[3], const uint8_t* pixels, int32_t width,
                          int32_t height) const;
  // The weight at (x, y): 0 outside the support (its border is inside). An
  // axis of half-width 0 is a point: weight peak at the centre.
  float weight(float x, float y) const;

  const QVSG_BBOX& getSupport() const { return support; }

 private:
  float axisWeight(float v, float centre, float low, float high) const;

  float halfWidthX = 0.0f;
  float halfWidthY = 0.0f;
  float centreX = 0.0f;
  float centreY = 0.0f;
  float peak = 1.0f;
  QVSG_BBOX support;
};
