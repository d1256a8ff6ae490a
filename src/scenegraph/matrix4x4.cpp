/*
 * Does the arithmetic on row-major 4 x 4 matrices and keeps a growing stack of heap copies of
 * them. Results are built in local arrays, or from cofactors taken beforehand, and stored last, so
 * an operand may be the matrix being written. invert and InvertedLastColumn share the minor code
 * and the order of summation, on which their equal results depend; change them together.
 */
#include "scenegraph/matrix4x4.h"

#include <cstring>
#include <initializer_list>

#include "scenegraph/quaternion.h"

namespace {

// Determinant of the 3 x 3 minor of m without row R and column C, k(i, j)
// being its element (i, j), expanded along its first row.
template <int R, int C>
[[gnu::always_inline]] inline float FixedMinor(const float* m) {
  // Indices at or past the removed row or column move up by one: for R = 1, C = 2, k(1, 2) is row
  // 2, column 3, so m[11].
  auto k = [m](int i, int j) { return m[4 * (i < R ? i : i + 1) + (j < C ? j : j + 1)]; };
  return k(0, 0) * (k(1, 1) * k(2, 2) - k(1, 2) * k(2, 1)) -
         k(0, 1) * (k(1, 0) * k(2, 2) - k(1, 2) * k(2, 0)) +
         k(0, 2) * (k(1, 0) * k(2, 1) - k(1, 1) * k(2, 0));
}

// Row R of the cofactor matrix into out.
template <int R>
[[gnu::always_inline]] inline void CofactorRow(const float* m, float* out) {
  const float minors[4] = {FixedMinor<R, 0>(m), FixedMinor<R, 1>(m), FixedMinor<R, 2>(m),
                           FixedMinor<R, 3>(m)};
  // Signs alternate like a chessboard: row 1 starts with minus, so out[4] is -minors[0] and out[5]
  // is +minors[1].
  for (int j = 0; j < 4; ++j) out[4 * R + j] = (R + j) % 2 == 0 ? minors[j] : -minors[j];
}

}  // namespace

void QVSG_MATRIX4X4::setIdentity() {
  setZero();
  e[0] = e[5] = e[10] = e[15] = 1.0f;
}

void QVSG_MATRIX4X4::setZero() {
  for (float& v : e) v = 0.0f;
}

void QVSG_MATRIX4X4::setTranslation(float x, float y, float z) {
  setIdentity();
  e[3] = x;
  e[7] = y;
  e[11] = z;
}

void QVSG_MATRIX4X4::setScale(float x, float y, float z) {
  setIdentity();
  e[0] = x;
  e[5] = y;
  e[10] = z;
}

void QVSG_MATRIX4X4::setRotation(const QVSG_QUATERNION& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  setZero();
  // q is used without normalising, so it must have length 1 to give a pure rotation. A quarter
  // turn about z has z = w = sqrt(1/2): e[0] = 0, e[1] = -1, e[4] = 1, which takes (1, 0, 0) to
  // (0, 1, 0).
  e[0] = 1.0f - 2.0f * (y * y + z * z);
  e[1] = 2.0f * (x * y - z * w);
  e[2] = 2.0f * (x * z + y * w);
  e[4] = 2.0f * (x * y + z * w);
  e[5] = 1.0f - 2.0f * (x * x + z * z);
  e[6] = 2.0f * (y * z - x * w);
  e[8] = 2.0f * (x * z - y * w);
  e[9] = 2.0f * (y * z + x * w);
  e[10] = 1.0f - 2.0f * (x * x + y * y);
  e[15] = 1.0f;
}

void QVSG_MATRIX4X4::multiply(const QVSG_MATRIX4X4& a, const QVSG_MATRIX4X4& b) {
  float r[16];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      // Row i of a times column j of b, so applied to a point the product acts with b first and a
      // second.
      for (int k = 0; k < 4; ++k) sum += a.e[4 * i + k] * b.e[4 * k + j];
      r[4 * i + j] = sum;
    }
  }
  for (int i = 0; i < 16; ++i) e[i] = r[i];
}

void QVSG_MATRIX4X4::transpose(const QVSG_MATRIX4X4& m) {
  float r[16];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) r[4 * j + i] = m.e[4 * i + j];
  }
  for (int i = 0; i < 16; ++i) e[i] = r[i];
}

float QVSG_MATRIX4X4::invert(const QVSG_MATRIX4X4& m) {
  float cofactor[16];
  CofactorRow<0>(m.e, cofactor);
  CofactorRow<1>(m.e, cofactor);
  CofactorRow<2>(m.e, cofactor);
  CofactorRow<3>(m.e, cofactor);
  float det = 0.0f;
  for (int j = 0; j < 4; ++j) det += m.e[j] * cofactor[j];
  // Only exactly 0 is refused, since a small determinant can be sound: a scale by 0.001 on three
  // axes has about 1e-9 and inverts well. Nothing has been written to e yet.
  if (det == 0.0f) return 0.0f;
  for (int i = 0; i < 4; ++i) {
    // The swapped indices transpose the cofactors into the adjugate: e[3] comes from cofactor[12].
    for (int j = 0; j < 4; ++j) e[4 * i + j] = cofactor[4 * j + i] / det;
  }
  return det;
}

float QVSG_MATRIX4X4::InvertedLastColumn(const QVSG_MATRIX4X4& m, float column[3]) {
  // The determinant from the cofactors of row 0, summed as invert sums them;
  // entry (i, 3) of the inverse is the cofactor (3, i) over it.
  float det = 0.0f;
  det += m.e[0] * FixedMinor<0, 0>(m.e);
  det += m.e[1] * -FixedMinor<0, 1>(m.e);
  det += m.e[2] * FixedMinor<0, 2>(m.e);
  det += m.e[3] * -FixedMinor<0, 3>(m.e);
  if (det == 0.0f) return 0.0f;
  // The signs follow 3 + column, odd giving minus. For a translation by (5, 0, 0) the minor is 5
  // and det is 1, so column[0] is -5.
  column[0] = -FixedMinor<3, 0>(m.e) / det;
  column[1] = FixedMinor<3, 1>(m.e) / det;
  column[2] = -FixedMinor<3, 2>(m.e) / det;
  return det;
}

void QVSG_MATRIX4X4::transform(const float in[4], float out[4]) const {
  const float v[4] = {in[0], in[1], in[2], in[3]};  // out may be in
  for (int i = 0; i < 4; ++i) {
    out[i] = e[4 * i] * v[0] + e[4 * i + 1] * v[1] + e[4 * i + 2] * v[2] + e[4 * i + 3] * v[3];
  }
}

void QVSG_MATRIX4X4::negate3x3() {
  // The translation in 3, 7 and 11 and the bottom row keep their signs.
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) e[i] = -e[i];
}

void QVSG_MATRIX4X4::add(const QVSG_MATRIX4X4& a, const QVSG_MATRIX4X4& b) {
  // Through a local sum, which the compiler knows overlaps neither operand
  // and so adds in vector lanes.
  float sum[16];
  for (int i = 0; i < 16; ++i) sum[i] = a.e[i] + b.e[i];
  std::memcpy(e, sum, sizeof sum);
}

void QVSG_MATRIX4X4::scale(float s) {
  // All sixteen elements are scaled, e[15] included, unlike the diagonal that setScale builds.
  for (float& v : e) v *= s;
}

QVSG_MATRIXSTACK::~QVSG_MATRIXSTACK() {
  // Only entries below depth are deleted; popped matrices belong to the caller.
  for (int i = 0; i < depth; ++i) delete stack[i];
  PoolDeleteArray(stack);
}

QVSG_MATRIX4X4* QVSG_MATRIXSTACK::push(const QVSG_MATRIX4X4& m) {
  if (depth == capacity) {
    // Capacity runs 1, 2, 4, 8 and so on. Only the table of pointers moves, so matrices handed out
    // earlier stay where they are.
    const int grown = capacity == 0 ? 1 : capacity * 2;
    QVSG_MATRIX4X4** table = PoolNewArray<QVSG_MATRIX4X4*>(static_cast<size_t>(grown));
    if (table == nullptr) return nullptr;
    for (int i = 0; i < depth; ++i) table[i] = stack[i];
    PoolDeleteArray(stack);
    stack = table;
    capacity = grown;
  }
  QVSG_MATRIX4X4* copy = new QVSG_MATRIX4X4(m);
  if (copy == nullptr) return nullptr;
  stack[depth++] = copy;
  return copy;
}

QVSG_MATRIX4X4* QVSG_MATRIXSTACK::pop() {
  if (depth == 0) return nullptr;
  // The pointer stays in its slot, but above depth, where the destructor ignores it and the next
  // push overwrites it.
  return stack[--depth];
}
