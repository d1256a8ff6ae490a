/*
 * Builds the matrix that carries one three-point frame onto another. Frame turns each point triple
 * into a matrix, and AlignFrames multiplies the target frame by the inverse of the source frame.
 */
#include "finishing/align_frames.h"

#include "scenegraph/vector3.h"

namespace {

QVSG_MATRIX4X4 Frame(const QVSG_VECTOR3& a, const QVSG_VECTOR3& b, const QVSG_VECTOR3& c) {
  QVSG_VECTOR3 e;
  e.subtract(b, a);
  const float length = e.length();
  QVSG_VECTOR3 toC;
  toC.subtract(c, a);
  QVSG_VECTOR3 n;
  n.cross(toC, e);
  QVSG_VECTOR3 m;
  m.cross(e, n);
  const QVSG_VECTOR3* columns[3] = {&n, &m, &e};
  QVSG_MATRIX4X4 frame;
  for (int col = 0; col < 3; ++col) {
    QVSG_VECTOR3 axis = *columns[col];
    axis.normalize();
    // All axes get the same length, so the quotient of two frames scales uniformly: with |B - A| 2
    // and |E - D| 6 the factor is 3.
    axis.scale(axis, length);
    frame.at(0, col) = axis.x;
    frame.at(1, col) = axis.y;
    frame.at(2, col) = axis.z;
  }
  frame.at(0, 3) = a.x;
  frame.at(1, 3) = a.y;
  frame.at(2, 3) = a.z;
  return frame;
}

}  // namespace

QVSG_MATRIX4X4 AlignFrames(const QVSG_VECTOR3& a, const QVSG_VECTOR3& b, const QVSG_VECTOR3& c,
                           const QVSG_VECTOR3& d, const QVSG_VECTOR3& e, const QVSG_VECTOR3& f) {
  QVSG_MATRIX4X4 inverseSource;
  inverseSource.invert(Frame(a, b, c));
  QVSG_MATRIX4X4 result;
  result.multiply(Frame(d, e, f), inverseSource);
  return result;
}
