/*
 * Fits a weighted similarity by solving its normal equations directly, then moves the model points
 * with the result. AlignSimilarity gathers weighted sums in one pass, solves a 4 x 4 system, and
 * stores the rotation and scale twice: as angle and scale, and as a matrix. ApplyPose reads the
 * matrix while ResidualInModelFrame reads angle and scale, so both forms must describe the same
 * map.
 */
#include "shapemodel/similarity_alignment.h"

#include <cmath>

#include "foundation/elementary_functions.h"
#include "foundation/error_model.h"
#include "scenegraph/matrix4x4.h"

SimilarityPose AlignSimilarity(const QVFloatVector& targetX, const QVFloatVector& targetY,
                               QVFloatVector& modelX, QVFloatVector& modelY,
                               const QVFloatVector& weights) {
  const int32_t n = targetX.count;
  if (targetY.count != n || modelX.count != n || modelY.count != n || weights.count != n) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  float sx = 0.0f, sy = 0.0f, sX = 0.0f, sY = 0.0f, z = 0.0f, wt = 0.0f, c1 = 0.0f, c2 = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    const float w = weights.data[i];
    const float x = modelX.data[i];
    const float y = modelY.data[i];
    const float X = targetX.data[i];
    const float Y = targetY.data[i];
    sx += w * x;
    sy += w * y;
    sX += w * X;
    sY += w * Y;
    z += w * (x * x + y * y);
    wt += w;
    c1 += w * (X * x + Y * y);
    c2 += w * (Y * x - X * y);
  }
  QVSG_MATRIX4X4 m;
  // The unknowns run a, b, tx, ty. Rows 0 and 1 are the equations for tx and ty, rows 2 and 3
  // those for a and b, and rhs must keep this row order.
  const float rows[16] = {sx, -sy, wt, 0.0f, sy, sx, 0.0f, wt, z, 0.0f, sx, sy, 0.0f, z, -sy, sx};
  for (int i = 0; i < 16; ++i) m.e[i] = rows[i];
  QVSG_MATRIX4X4 inverse;
  const float det = inverse.invert(m);
  if (det == 0.0f || !std::isfinite(det)) RaiseError(ZEP_ERR_DEGENERATE);
  const float rhs[4] = {sX, sY, c1, c2};
  float solution[4];
  for (int r = 0; r < 4; ++r) {
    float sum = 0.0f;
    for (int c = 0; c < 4; ++c) sum += inverse.e[4 * r + c] * rhs[c];
    solution[r] = sum;
  }
  const float a = solution[0];
  const float b = solution[1];
  for (float v : solution) {
    if (!std::isfinite(v)) RaiseError(ZEP_ERR_DEGENERATE);
  }
  SimilarityPose pose;
  pose.tx = solution[2];
  pose.ty = solution[3];
  if (a == 0.0f) {
    pose.angle = b < 0.0f ? -1.5707964f : 1.5707964f;
    pose.scale = std::fabs(b);
    pose.m00 = pose.m11 = 0.0f;
    pose.m10 = b;
  } else {
    // The arctangent cannot tell (a, b) from (-a, -b), so the sign of a goes into scale: a = -3, b
    // = 3 gives angle -pi/4 and scale -4.24, and the products below return m00 = -3, m10 = 3.
    pose.angle = qvmath::Atan(b / a);
    pose.scale = std::copysign(qvmath::Hypot(a, b), a);
    pose.m00 = pose.m11 = pose.scale * qvmath::Cos(pose.angle);
    pose.m10 = pose.scale * qvmath::Sin(pose.angle);
  }
  pose.m01 = -pose.m10;
  if (pose.scale == 0.0f) RaiseError(ZEP_ERR_DEGENERATE);
  ApplyPose(pose, modelX, modelY);
  return pose;
}

void ApplyPose(const SimilarityPose& pose, QVFloatVector& x, QVFloatVector& y) {
  for (int32_t i = 0; i < x.count; ++i) {
    // Both old coordinates are read first, because the second line still needs x after the first
    // has overwritten it.
    const float px = x.data[i];
    const float py = y.data[i];
    x.data[i] = pose.m00 * px + pose.m01 * py + pose.tx;
    y.data[i] = pose.m10 * px + pose.m11 * py + pose.ty;
  }
}

void ResidualInModelFrame(const SimilarityPose& pose, const QVFloatVector& u,
                          const QVFloatVector& v, const QVFloatVector& modelX,
                          const QVFloatVector& modelY, QVFloatVector& dX, QVFloatVector& dY) {
  // Needs a scale other than 0; a negative scale also undoes the half turn it stands for.
  const float c = qvmath::Cos(-pose.angle) / pose.scale;
  const float d = qvmath::Sin(-pose.angle) / pose.scale;
  dX.Resize(u.count, false);
  dY.Resize(u.count, false);
  for (int32_t i = 0; i < u.count; ++i) {
    dX.data[i] = c * u.data[i] - d * v.data[i] - modelX.data[i];
    dY.data[i] = d * u.data[i] + c * v.data[i] - modelY.data[i];
  }
}
