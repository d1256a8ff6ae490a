// 4 x 4 float matrix, row-major (element (r, c) at index 4r + c). Points are
// column vectors transformed as p' = M p, so the translation lies in
// elements 3, 7 and 11. Operations taking other matrices may be given this
// matrix as an operand.
#pragma once

#include "foundation/small_block_pool.h"

class QVSG_QUATERNION;

class QVSG_MATRIX4X4 : public PoolObject {
 public:
  QVSG_MATRIX4X4() { setIdentity(); }
  QVSG_MATRIX4X4(const QVSG_MATRIX4X4&) = default;
  QVSG_MATRIX4X4& operator=(const QVSG_MATRIX4X4&) = default;

  void copy(const QVSG_MATRIX4X4& m) { *this = m; }
  void assign(const QVSG_MATRIX4X4& m) { *this = m; }
  float& at(int r, int c) { return e[4 * r + c]; }
  float at(int r, int c) const { return e[4 * r + c]; }

  void setIdentity();
  void setZero();
  // Identity with elements 3, 7, 11 = x, y, z.
  void setTranslation(float x, float y, float z);
  // diag(x, y, z, 1)
  void setScale(float x, float y, float z);
  // The rotation matrix of q for column vectors.
  void setRotation(const QVSG_QUATERNION& q);
  // this = a b
  void multiply(const QVSG_MATRIX4X4& a, const QVSG_MATRIX4X4& b);
  void transpose(const QVSG_MATRIX4X4& m);
  // this = adj(m) / det(m); returns det(m). A determinant of exactly 0
  // leaves this unchanged and returns 0.
  float invert(const QVSG_MATRIX4X4& m);
  // What invert(m) would return, and, when that is not 0, the first three
  // entries of the last column of the inverse it would make, bit for bit the
  // same, from the seven minors they need instead of all sixteen.
  static float InvertedLastColumn(const QVSG_MATRIX4X4& m, float column[3]);
  // out = M in for 4-component vectors; out may be the same vector as in.
  void transform(const float in[4], float out[4]) const;
  // Negates the upper-left 3 x 3 block.
  void negate3x3();
  void add(const QVSG_MATRIX4X4& a, const QVSG_MATRIX4X4& b);
  void scale(float s);

  float e[16];
};

// A stack of heap copies of matrices for traversals.
class QVSG_MATRIXSTACK : public PoolObject {
 public:
  QVSG_MATRIXSTACK() = default;
  // Deletes every stacked matrix and the array.
  virtual ~QVSG_MATRIXSTACK();
  QVSG_MATRIXSTACK(const QVSG_MATRIXSTACK&) = delete;
  QVSG_MATRIXSTACK& operator=(const QVSG_MATRIXSTACK&) = delete;

  // Stores a copy of m on top and returns it; null when out of memory.
  QVSG_MATRIX4X4* push(const QVSG_MATRIX4X4& m);
  // Removes the top matrix and returns it (the caller deletes it); null when
  // the stack is empty.
  QVSG_MATRIX4X4* pop();
  // The top matrix, or null.
  QVSG_MATRIX4X4* top() const { return depth > 0 ? stack[depth - 1] : nullptr; }
  int getDepth() const { return depth; }

 private:
  int depth = 0;
  int capacity = 0;
  QVSG_MATRIX4X4** stack = nullptr;  // owned, as are the matrices
};
