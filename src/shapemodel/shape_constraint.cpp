/*
 * Measures shape parameters against their eigenvalues, scales them back when too large, and turns
 * suggested moves into weights.
 */
#include "shapemodel/shape_constraint.h"

#include <cmath>

float ShapeParameterNorm(const float* b, int32_t count, const QVFloatVector& lambda) {
  float sum = 0.0f;
  for (int32_t k = 0; k < count; ++k) sum += b[k] * b[k] / lambda.data[k];
  return std::sqrt(sum);
}

float ShapeParameterNorm(const QVFloatVector& b, const QVFloatVector& lambda) {
  return ShapeParameterNorm(b.data, b.count, lambda);
}

void LimitShapeParameters(float* b, int32_t count, const QVFloatVector& lambda, float limit) {
  const float norm = ShapeParameterNorm(b, count, lambda);
  // A NaN norm also returns here and leaves b as it is.
  if (!(norm > limit)) return;
  // With b = (6, 4) and lambda = (4, 1) the norm is 5; a limit of 3 gives factor 0.6 and b = (3.6,
  // 2.4).
  const double factor = static_cast<double>(limit) / static_cast<double>(norm);
  for (int32_t k = 0; k < count; ++k) b[k] = static_cast<float>(static_cast<double>(b[k]) * factor);
}

void ScaledSquaredDistances(QVFloatVector& out, const QVFloatVector& dx, const QVFloatVector& dy,
                            float s) {
  out.Resize(dx.count, false);
  const float r = 1.0f / s;
  for (int32_t i = 0; i < dx.count; ++i) {
    const float x = dx.data[i] * r;
    const float y = dy.data[i] * r;
    out.data[i] = x * x + y * y;
  }
}

void RobustWeights(QVFloatVector& out, const QVFloatVector& dx, const QVFloatVector& dy, float s) {
  ScaledSquaredDistances(out, dx, dy, s);
  // Adding 1 keeps the divisor at 1 or more; a 6-pixel move with s = 2 gives 1 / (9 + 1) = 0.1.
  for (int32_t i = 0; i < out.count; ++i) out.data[i] = 1.0f / (out.data[i] + 1.0f);
}
