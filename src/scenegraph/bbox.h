// Axis-aligned boxes in float and in integer coordinates. A box is empty
// when a minimum exceeds its maximum on any axis; a new box is empty. Boxes
// carry the core object's id and record but no record of their own.
#pragma once

#include <cstdint>

#include "scenegraph/core.h"

class QVSG_BBOX : public QVSG_CORE {
 public:
  QVSG_BBOX() { reset(); }
  QVSG_BBOX(const QVSG_BBOX&) = default;
  QVSG_BBOX& operator=(const QVSG_BBOX&) = default;

  // Empty: every minimum the largest float, every maximum its negative.
  void reset();
  void set(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax);
  // Per axis: the minimum takes a smaller value, the maximum a larger one
  // (independent tests: the first point of an empty box becomes both).
  void extend(float x, float y, float z);
  // this = the intersection of a and b (possibly empty); a or b may be this.
  void intersect(const QVSG_BBOX& a, const QVSG_BBOX& b);
  bool isEmpty() const { return xmin > xmax || ymin > ymax || zmin > zmax; }

  float xmin, xmax, ymin, ymax, zmin, zmax;
};

class QVSG_INT_BBOX : public QVSG_CORE {
 public:
  // Empty: every minimum INT32_MAX, every maximum INT32_MIN.
  QVSG_INT_BBOX();
  QVSG_INT_BBOX(const QVSG_INT_BBOX&) = default;
  QVSG_INT_BBOX& operator=(const QVSG_INT_BBOX&) = default;

  void set(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax, int32_t zmin, int32_t zmax);
  void intersect(const QVSG_INT_BBOX& a, const QVSG_INT_BBOX& b);
  bool isEmpty() const { return xmin > xmax || ymin > ymax || zmin > zmax; }

  int32_t xmin, xmax, ymin, ymax, zmin, zmax;
};
