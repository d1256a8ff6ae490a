/*
 * Float and integer boxes share one scheme: intersect works out all six limits before set stores
 * them, so the result may overwrite an operand.
 */
#include "scenegraph/bbox.h"

#include <algorithm>
#include <cfloat>

void QVSG_BBOX::reset() {
  xmin = ymin = zmin = FLT_MAX;
  xmax = ymax = zmax = -FLT_MAX;
}

void QVSG_BBOX::set(float x0, float x1, float y0, float y1, float z0, float z1) {
  xmin = x0;
  xmax = x1;
  ymin = y0;
  ymax = y1;
  zmin = z0;
  zmax = z1;
}

// A NaN coordinate fails both tests and leaves its axis unchanged.
void QVSG_BBOX::extend(float x, float y, float z) {
  if (x < xmin) xmin = x;
  if (x > xmax) xmax = x;
  if (y < ymin) ymin = y;
  if (y > ymax) ymax = y;
  if (z < zmin) zmin = z;
  if (z > zmax) zmax = z;
}

// Boxes that do not meet give a minimum above its maximum: x ranges 0..1 and 2..3 become 2..1,
// which isEmpty reports.
void QVSG_BBOX::intersect(const QVSG_BBOX& a, const QVSG_BBOX& b) {
  set(std::max(a.xmin, b.xmin), std::min(a.xmax, b.xmax), std::max(a.ymin, b.ymin),
      std::min(a.ymax, b.ymax), std::max(a.zmin, b.zmin), std::min(a.zmax, b.zmax));
}

QVSG_INT_BBOX::QVSG_INT_BBOX()
    : xmin(INT32_MAX), xmax(INT32_MIN), ymin(INT32_MAX), ymax(INT32_MIN), zmin(INT32_MAX),
      zmax(INT32_MIN) {}

void QVSG_INT_BBOX::set(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z0, int32_t z1) {
  xmin = x0;
  xmax = x1;
  ymin = y0;
  ymax = y1;
  zmin = z0;
  zmax = z1;
}

void QVSG_INT_BBOX::intersect(const QVSG_INT_BBOX& a, const QVSG_INT_BBOX& b) {
  set(std::max(a.xmin, b.xmin), std::min(a.xmax, b.xmax), std::max(a.ymin, b.ymin),
      std::min(a.ymax, b.ymax), std::max(a.zmin, b.zmin), std::min(a.zmax, b.zmax));
}
