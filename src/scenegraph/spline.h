// The curve object of the feature-point sets: an ordered, resizable list of
// control points of four floats (x, y, z, w). It stores points only.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

struct QVSG_SPLINEPOINT {
  float x;
  float y;
  float z;
  float w;
};

class QVSG_SPLINE : public PoolObject {
 public:
  QVSG_SPLINE() = default;
  virtual ~QVSG_SPLINE();
  QVSG_SPLINE(const QVSG_SPLINE&) = delete;
  QVSG_SPLINE& operator=(const QVSG_SPLINE&) = delete;

  // A different n replaces the points by n new ones of undefined contents
  // (none for n <= 0, or when they cannot be allocated: count 0); the same n
  // keeps them.
  void resize(int32_t n);
  // False, out untouched, when index is outside 0 to count - 1.
  bool getPoint(int32_t index, QVSG_SPLINEPOINT* out) const;
  bool setPoint(int32_t index, const QVSG_SPLINEPOINT& point);
  // resize to other's count, then copy its points; returns this.
  QVSG_SPLINE* copy(const QVSG_SPLINE& other);
  int32_t getCount() const { return count; }

 private:
  int32_t count = 0;
  QVSG_SPLINEPOINT* points = nullptr;  // owned
};
