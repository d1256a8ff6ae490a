/*
 * Keeps control points in one owned array, with count 0 exactly when there is no array, so the
 * index tests in getPoint and setPoint also cover a failed allocation.
 */
#include "scenegraph/spline.h"

QVSG_SPLINE::~QVSG_SPLINE() {
  PoolDeleteArray(points);
  points = nullptr;
  count = 0;
}

// Going from 5 points to 3 drops all five; nothing is carried over.
void QVSG_SPLINE::resize(int32_t n) {
  if (n < 0) n = 0;
  if (n == count) return;
  PoolDeleteArray(points);
  points = n > 0 ? PoolNewArray<QVSG_SPLINEPOINT>(static_cast<size_t>(n)) : nullptr;
  count = points != nullptr ? n : 0;
}

bool QVSG_SPLINE::getPoint(int32_t index, QVSG_SPLINEPOINT* out) const {
  if (index < 0 || index >= count) return false;
  *out = points[index];
  return true;
}

bool QVSG_SPLINE::setPoint(int32_t index, const QVSG_SPLINEPOINT& point) {
  if (index < 0 || index >= count) return false;
  points[index] = point;
  return true;
}

QVSG_SPLINE* QVSG_SPLINE::copy(const QVSG_SPLINE& other) {
  if (&other == this) return this;
  resize(other.count);
  // Bounded by this spline's count, which is 0 when resize could not allocate.
  for (int32_t i = 0; i < count; ++i) points[i] = other.points[i];
  return this;
}
