// ForEachSetPoint: a visit of the set points of a feature-point set.
#pragma once

#include <cstdint>

#include "scenegraph/fp_coords.h"

// Calls visit(index, x, y, z, w) for every set point of set, in index order.
// The number of points is read once, before the first visit.
template <typename Visit>
void ForEachSetPoint(const QVSG_FPCOORDS& set, Visit visit) {
  const int32_t count = set.getNumPoints();
  for (int32_t i = 0; i < count; ++i) {
    float x;
    float y;
    float z;
    float w;
    if (set.getPointAt(i, &x, &y, &z, &w)) visit(i, x, y, z, w);
  }
}
