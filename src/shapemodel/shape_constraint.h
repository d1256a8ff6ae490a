// Helpers of the parameter update: the Mahalanobis norm of the shape
// parameters and the weights from suggested moves.
#pragma once

#include "foundation/float_vector.h"

// sqrt(sum b_k^2 / lambda_k), the sum kept in float.
float ShapeParameterNorm(const QVFloatVector& b, const QVFloatVector& lambda);
float ShapeParameterNorm(const float* b, int32_t count, const QVFloatVector& lambda);
// When the norm exceeds the limit, every b_k is multiplied by limit / norm.
void LimitShapeParameters(float* b, int32_t count, const QVFloatVector& lambda, float limit);
// out_i = 1 / ((dx_i r)^2 + (dy_i r)^2 + 1), r the float 1/s.
void RobustWeights(QVFloatVector& out, const QVFloatVector& dx, const QVFloatVector& dy, float s);
// out_i = (dx_i r)^2 + (dy_i r)^2.
void ScaledSquaredDistances(QVFloatVector& out, const QVFloatVector& dx, const QVFloatVector& dy,
                            float s);
