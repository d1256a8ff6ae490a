/*
 * Converts point residuals to changes of the shape parameters, and parameters back to points. A
 * projection yields db, which UpdateShapeParameters adds to b before it rebuilds the shape.
 * Columns multiplied with the mode matrices, and the products that give a shape, hold the n x
 * values first and the n y values after them.
 */
#include "shapemodel/mode_projection.h"

#include "shapemodel/shape_constraint.h"

void ProjectOnModes(const QV_MATRIX& modesT, const QVFloatVector& dX, const QVFloatVector& dY,
                    QV_MATRIX& db) {
  const int32_t n = dX.count;
  QV_MATRIX column(2 * n, 1);
  for (int32_t i = 0; i < n; ++i) {
    column.Data()[i] = dX.data[i];
    column.Data()[n + i] = dY.data[i];
  }
  db.Multiply(modesT, column);
}

void WeightedProjectOnModes(const QV_MATRIX& modes, const QVFloatVector& weights,
                            const QVFloatVector& dX, const QVFloatVector& dY, QV_MATRIX& db) {
  const int32_t n = dX.count;
  const int32_t m = modes.Cols();
  // Normal equations: entry (k, l) sums mode k times weight times mode l over both coordinates, so
  // normal is m x m and rhs m x 1.
  QV_MATRIX normal(m, m);
  QV_MATRIX rhs(m, 1);
  for (int32_t k = 0; k < m; ++k) {
    double right = 0.0;
    for (int32_t i = 0; i < 2 * n; ++i) {
      // One weight serves both coordinates of a point: with n = 4, i = 1 and i = 5 both take
      // weight 1.
      const double w = weights.data[i % n];
      const double residual = i < n ? dX.data[i] : dY.data[i - n];
      right += static_cast<double>(modes(i, k)) * w * residual;
    }
    rhs(k, 0) = static_cast<float>(right);
    for (int32_t l = 0; l < m; ++l) {
      double sum = 0.0;
      for (int32_t i = 0; i < 2 * n; ++i) {
        sum += static_cast<double>(modes(i, k)) * weights.data[i % n] * modes(i, l);
      }
      normal(k, l) = static_cast<float>(sum);
    }
  }
  db.SolveLeastSquares(normal, rhs);
}

void ShapeFromParameters(const QV_MATRIX& modes, const QV_MATRIX& b, const QVFloatVector& centredX,
                         const QVFloatVector& centredY, QVFloatVector& x, QVFloatVector& y) {
  const int32_t n = centredX.count;
  QV_MATRIX d;
  d.Multiply(modes, b);
  x.Resize(n, false);
  y.Resize(n, false);
  for (int32_t i = 0; i < n; ++i) {
    x.data[i] = centredX.data[i] + d.Data()[i];
    y.data[i] = centredY.data[i] + d.Data()[n + i];
  }
}

void UpdateShapeParameters(const QV_MATRIX& db, QV_MATRIX& b, const QVFloatVector& eigenvalues,
                           float limit, const QV_MATRIX& modes, const QVFloatVector& centredX,
                           const QVFloatVector& centredY, QVFloatVector& x, QVFloatVector& y) {
  const int32_t m = b.Rows();
  for (int32_t k = 0; k < m; ++k) b.Data()[k] += db.Data()[k];
  // Limiting comes before rebuilding, so that x and y agree with the b the caller gets back.
  LimitShapeParameters(b.Data(), m, eigenvalues, limit);
  ShapeFromParameters(modes, b, centredX, centredY, x, y);
}
