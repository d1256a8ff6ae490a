// Three-component vectors: QVSG_VECTOR3 (a class with a virtual destructor)
// and QVSG_POINT3 (a plain record of three floats laid over vertex
// positions, normals and plane data) with free functions. Float arithmetic.
#pragma once

#include "foundation/small_block_pool.h"

class QVSG_VECTOR3 : public PoolObject {
 public:
  QVSG_VECTOR3() = default;
  QVSG_VECTOR3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  QVSG_VECTOR3(const QVSG_VECTOR3&) = default;
  QVSG_VECTOR3& operator=(const QVSG_VECTOR3&) = default;
  virtual ~QVSG_VECTOR3() = default;

  void assign(const QVSG_VECTOR3& v) { x = v.x, y = v.y, z = v.z; }
  // this = a - b
  void subtract(const QVSG_VECTOR3& a, const QVSG_VECTOR3& b);
  // this = v * s
  void scale(const QVSG_VECTOR3& v, float s);
  // this = a x b (a or b may be this)
  void cross(const QVSG_VECTOR3& a, const QVSG_VECTOR3& b);
  float length() const;
  // Scales to unit length when the squared length is above 1e-4; otherwise
  // the vector stays as it is.
  void normalize();
  bool isOne() const { return x == 1.0f && y == 1.0f && z == 1.0f; }
  bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }

  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

struct QVSG_POINT3 {
  float x;
  float y;
  float z;

  float length() const;
  // out = this - b; returns out.
  QVSG_POINT3* subtract(QVSG_POINT3* out, const QVSG_POINT3& b) const;
  // out = this * s; returns out.
  QVSG_POINT3* scaled(QVSG_POINT3* out, float s) const;
  // this = this * s; returns this.
  QVSG_POINT3* scale(float s);
};

// out = a x b; returns out (a or b may be out).
QVSG_POINT3* cross3(QVSG_POINT3* out, const QVSG_POINT3& a, const QVSG_POINT3& b);
float dot3(const QVSG_POINT3& a, const QVSG_POINT3& b);
