/*
 * Multiplies and inverts quaternions and derives one from a rotation matrix.
 */
#include "scenegraph/quaternion.h"

#include <cmath>

#include "scenegraph/matrix4x4.h"

void QVSG_QUATERNION::multiply(const QVSG_QUATERNION& a, const QVSG_QUATERNION& b) {
  // All four results are held in locals until the members are written, since a or b may be this
  // object.
  const float rw = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
  const float rx = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
  const float ry = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
  const float rz = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
  x = rx;
  y = ry;
  z = rz;
  w = rw;
}

void QVSG_QUATERNION::setInverse(const QVSG_QUATERNION& q) {
  const float n = q.x * q.x + q.w * q.w + q.y * q.y + q.z * q.z;
  const float d = n > 1e-5f ? std::sqrt(n) : n;
  const float qx = q.x;
  const float qy = q.y;
  const float qz = q.z;
  const float qw = q.w;
  x = -qx / d;
  y = -qy / d;
  z = -qz / d;
  w = qw / d;
}

void QVSG_QUATERNION::setFromMatrix(const QVSG_MATRIX4X4& m) {
  const float t = m.at(1, 1) + m.at(0, 0) + m.at(2, 2);
  // A positive trace keeps s above 1, so dividing by it is harmless; the identity gives t = 3, s =
  // 2, w = 1.
  if (t > 0.0f) {
    const float s = std::sqrt(t + 1.0f);
    w = s / 2.0f;
    const float f = 0.5f / s;
    x = (m.at(1, 2) - m.at(2, 1)) * f;
    y = (m.at(2, 0) - m.at(0, 2)) * f;
    z = (m.at(0, 1) - m.at(1, 0)) * f;
    return;
  }
  // Otherwise the largest diagonal entry is solved first, to keep s well away from zero. Diagonal
  // (1, -1, -1) picks i = 0, s = 2, x = 1.
  int i = 0;
  if (m.at(1, 1) > m.at(0, 0)) i = 1;
  if (m.at(2, 2) > m.at(i, i)) i = 2;
  const int j = (i + 1) % 3;
  const int k = (j + 1) % 3;
  const float s = std::sqrt(m.at(i, i) - (m.at(k, k) + m.at(j, j)) + 1.0f);
  float v[3];
  v[i] = s / 2.0f;
  const float f = 0.5f / s;
  w = (m.at(j, k) - m.at(k, j)) * f;
  v[j] = (m.at(i, j) + m.at(j, i)) * f;
  v[k] = (m.at(i, k) + m.at(k, i)) * f;
  x = v[0];
  y = v[1];
  z = v[2];
}
