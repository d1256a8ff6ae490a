/*
 * Does componentwise float arithmetic for two vector types. The class writes results into itself,
 * while the point record mostly fills a caller's out, which must not be null, and returns that
 * pointer.
 */
#include "scenegraph/vector3.h"

#include <cmath>

void QVSG_VECTOR3::subtract(const QVSG_VECTOR3& a, const QVSG_VECTOR3& b) {
  x = a.x - b.x;
  y = a.y - b.y;
  z = a.z - b.z;
}

void QVSG_VECTOR3::scale(const QVSG_VECTOR3& v, float s) {
  x = v.x * s;
  y = v.y * s;
  z = v.z * s;
}

void QVSG_VECTOR3::cross(const QVSG_VECTOR3& a, const QVSG_VECTOR3& b) {
  // The products go to locals first, because writing x straight away would spoil cy and cz when a
  // or b is this vector.
  const float cx = a.y * b.z - a.z * b.y;
  const float cy = a.z * b.x - a.x * b.z;
  const float cz = a.x * b.y - a.y * b.x;
  x = cx;
  y = cy;
  z = cz;
}

float QVSG_VECTOR3::length() const { return std::sqrt(x * x + y * y + z * z); }

void QVSG_VECTOR3::normalize() {
  const float squared = x * x + y * y + z * z;
  // The limit is on the squared length, so vectors up to about 0.01 long stay unscaled; the
  // negated test also catches NaN.
  if (!(squared > 1e-4f)) return;
  const float inverse = 1.0f / std::sqrt(squared);
  x *= inverse;
  y *= inverse;
  z *= inverse;
}

float QVSG_POINT3::length() const { return std::sqrt(x * x + y * y + z * z); }

QVSG_POINT3* QVSG_POINT3::subtract(QVSG_POINT3* out, const QVSG_POINT3& b) const {
  *out = {x - b.x, y - b.y, z - b.z};
  return out;
}

QVSG_POINT3* QVSG_POINT3::scaled(QVSG_POINT3* out, float s) const {
  *out = {x * s, y * s, z * s};
  return out;
}

QVSG_POINT3* QVSG_POINT3::scale(float s) {
  x *= s;
  y *= s;
  z *= s;
  return this;
}

QVSG_POINT3* cross3(QVSG_POINT3* out, const QVSG_POINT3& a, const QVSG_POINT3& b) {
  *out = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  return out;
}

float dot3(const QVSG_POINT3& a, const QVSG_POINT3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
