// Rotation quaternion (x, y, z, w); the identity is (0, 0, 0, 1).
#pragma once

#include "foundation/small_block_pool.h"

class QVSG_MATRIX4X4;

class QVSG_QUATERNION : public PoolObject {
 public:
  QVSG_QUATERNION() = default;
  QVSG_QUATERNION(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  QVSG_QUATERNION(const QVSG_QUATERNION&) = default;
  QVSG_QUATERNION& operator=(const QVSG_QUATERNION&) = default;
  virtual ~QVSG_QUATERNION() = default;

  void copy(const QVSG_QUATERNION& q) { x = q.x, y = q.y, z = q.z, w = q.w; }
  // this = a b (Hamilton product, a on the left); a or b may be this.
  void multiply(const QVSG_QUATERNION& a, const QVSG_QUATERNION& b);
  // this = (-q.x, -q.y, -q.z, q.w) / d with n = |q|^2, d = sqrt(n) when
  // n > 1e-5, else d = n.
  void setInverse(const QVSG_QUATERNION& q);
  bool isIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }
  // The rotation whose matrix is the transpose of m's upper-left 3 x 3 block.
  void setFromMatrix(const QVSG_MATRIX4X4& m);

  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;
};
