// The radial warp of 2-D points: kernel |p - s_i| + 0.001 plus an affine
// part, fitted so that it maps every source onto its target.
#include <cmath>

#include "foundation/error_model.h"
#include "shapemodel/shape_model_search.h"

namespace {

// The pseudo-inverse works on at most this many rows.
constexpr int32_t kMaxWarpPoints = 1024 - 3;

// The 0.001 keeps the kernel above zero even where both points coincide, so the diagonal of the
// fitted matrix holds 0.001 instead of 0. An offset of (3, 4) gives 5.001. Fit and evaluation both
// go through this function; a change to it makes coefficients fitted earlier invalid.
float Kernel(float x, float y, float sx, float sy) {
  const float dx = x - sx;
  const float dy = y - sy;
  const float distance = std::sqrt(dx * dx + dy * dy);
  return distance + 0.001f;
}

}  // namespace

// Solves one linear system for both axes. Row i states that the kernel weights plus the affine
// part a x + b y + c reproduce target i; the last three rows ask that the weights, and the weights
// times source x and y, sum to zero. Column 0 of the result serves x, column 1 serves y.
void ZEPShapeModelSearch::FitRadialWarp(const QVFloatVector& sourceX, const QVFloatVector& sourceY,
                                        const QVFloatVector& targetX, const QVFloatVector& targetY,
                                        QV_MATRIX& coefficients) const {
  const int32_t n = sourceX.count;
  if (n < 1 || n > kMaxWarpPoints || sourceY.count != n || targetX.count != n ||
      targetY.count != n) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  const int32_t size = n + 3;
  QV_MATRIX k;
  // The loop below does not write the lower right 3 x 3 corner, and the last three rows of the
  // right side stay unwritten as well; the side conditions need zeros there, so both rest on what
  // Resize leaves.
  k.Resize(size, size, true);
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j < n; ++j) {
      k(i, j) = Kernel(sourceX.data[i], sourceY.data[i], sourceX.data[j], sourceY.data[j]);
    }
    k(i, n) = sourceX.data[i];
    k(i, n + 1) = sourceY.data[i];
    k(i, n + 2) = 1.0f;
    k(n, i) = sourceX.data[i];
    k(n + 1, i) = sourceY.data[i];
    k(n + 2, i) = 1.0f;
  }
  QV_MATRIX inverse;
  inverse.Invert(k);
  QV_MATRIX right;
  right.Resize(size, 2, true);
  for (int32_t i = 0; i < n; ++i) {
    right(i, 0) = targetX.data[i];
    right(i, 1) = targetY.data[i];
  }
  coefficients.Multiply(inverse, right);
}

// Maps a single point: element 0 of x and y goes to element 0 of the outputs, and further elements
// are left alone. The sources must be those of the fit, in the same order, because coefficient row
// i belongs to source i.
void ZEPShapeModelSearch::ApplyRadialWarp(const QVFloatVector& sourceX,
                                          const QVFloatVector& sourceY, const QVFloatVector& x,
                                          const QVFloatVector& y, QVFloatVector& outX,
                                          QVFloatVector& outY,
                                          const QV_MATRIX& coefficients) const {
  const int32_t n = sourceX.count;
  if (sourceY.count != n || coefficients.Rows() != n + 3 || coefficients.Cols() != 2 ||
      x.count < 1 || y.count < 1 || outX.count < 1 || outY.count < 1) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  const float px = x.data[0];
  const float py = y.data[0];
  float rx = 0.0f;
  float ry = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    const float kernel = Kernel(px, py, sourceX.data[i], sourceY.data[i]);
    rx += kernel * coefficients(i, 0);
    ry += kernel * coefficients(i, 1);
  }
  // Rows n, n + 1 and n + 2 are the x factor, y factor and constant, in the column order
  // FitRadialWarp uses.
  rx += px * coefficients(n, 0) + py * coefficients(n + 1, 0) + coefficients(n + 2, 0);
  ry += px * coefficients(n, 1) + py * coefficients(n + 1, 1) + coefficients(n + 2, 1);
  outX.data[0] = rx;
  outY.data[0] = ry;
}
