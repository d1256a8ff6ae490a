// Projection of a model-frame residual onto the shape modes.
#pragma once

#include "foundation/float_vector.h"
#include "foundation/qv_matrix.h"

// db := modesT dW (plain projection) for the residual dW = (dX, dY).
void ProjectOnModes(const QV_MATRIX& modesT, const QVFloatVector& dX, const QVFloatVector& dY,
                    QV_MATRIX& db);
// db := pinv(modesT Wd modes) modesT Wd dW, Wd the point weights repeated for
// x and y: the weighted least-squares parameter change.
void WeightedProjectOnModes(const QV_MATRIX& modes, const QVFloatVector& weights,
                            const QVFloatVector& dX, const QVFloatVector& dY, QV_MATRIX& db);
// x_i := centredX_i + (modes b)_i, y_i := centredY_i + (modes b)_{n+i}.
void ShapeFromParameters(const QV_MATRIX& modes, const QV_MATRIX& b, const QVFloatVector& centredX,
                         const QVFloatVector& centredY, QVFloatVector& x, QVFloatVector& y);

// The parameter update of a step: b += db, b held within the Mahalanobis
// limit, then the model shape (x, y) := centred mean + modes b.
void UpdateShapeParameters(const QV_MATRIX& db, QV_MATRIX& b, const QVFloatVector& eigenvalues,
                           float limit, const QV_MATRIX& modes, const QVFloatVector& centredX,
                           const QVFloatVector& centredY, QVFloatVector& x, QVFloatVector& y);
