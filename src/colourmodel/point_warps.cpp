// Least-squares point warps of the side analysis: the eight-parameter
// bilinear warp and the radial warp of the shape-model engine.
#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"
#include "shapemodel/shape_model_search.h"

namespace {

constexpr int32_t kMaxBilinearPoints = 65536;

}  // namespace

// Stacks two linear equations a point, tx = p0 x + p1 y + p2 xy + p3 and ty = p4 x + p5 y + p6 xy
// + p7, and solves them together for the eight parameters, x first.
void ZEPColourModelFitter::FitBilinearWarp(const QVFloatVector& sourceX,
                                           const QVFloatVector& sourceY,
                                           const QVFloatVector& targetX,
                                           const QVFloatVector& targetY, QV_MATRIX& parameters) {
  const int32_t n = sourceX.count;
  if (n < 1 || n > kMaxBilinearPoints || sourceY.count != n || targetX.count != n ||
      targetY.count != n) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  QV_MATRIX a(2 * n, 8);
  QV_MATRIX b(2 * n, 1);
  // A matrix that did not reach its requested size is taken as a failed allocation.
  if (a.Rows() != 2 * n || b.Rows() != 2 * n) RaiseError(ZEP_ERR_NO_MEMORY);
  // Each row fills only four of its eight columns; the others must be zero to keep the x and y
  // equations apart.
  a.Zero();
  for (int32_t i = 0; i < n; ++i) {
    const float x = sourceX.data[i];
    const float y = sourceY.data[i];
    const float xy = x * y;
    // Point (2, 3) going to (5, 7) gives the rows 2 3 6 1 0 0 0 0 with 5, and 0 0 0 0 2 3 6 1 with
    // 7.
    a(2 * i, 0) = x;
    a(2 * i, 1) = y;
    a(2 * i, 2) = xy;
    a(2 * i, 3) = 1.0f;
    a(2 * i + 1, 4) = x;
    a(2 * i + 1, 5) = y;
    a(2 * i + 1, 6) = xy;
    a(2 * i + 1, 7) = 1.0f;
    b(2 * i, 0) = targetX.data[i];
    b(2 * i + 1, 0) = targetY.data[i];
  }
  QV_MATRIX inverse;
  // The matrix is square only for four points; otherwise the inverse has to be an 8 by 2n one for
  // the product to come out 8 by 1, as checked below.
  inverse.Invert(a);
  parameters.Multiply(inverse, b);
  if (parameters.Rows() != 8 || parameters.Cols() != 1) RaiseError(ZEP_ERR_NO_MEMORY);
}

void ZEPColourModelFitter::FitRadialWarp(const QVFloatVector& sourceX, const QVFloatVector& sourceY,
                                         const QVFloatVector& targetX,
                                         const QVFloatVector& targetY, QV_MATRIX& coefficients) {
  ShapeSearchHolder holder;
  if (holder.engine == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  holder.engine->FitRadialWarp(sourceX, sourceY, targetX, targetY, coefficients);
}

// The engine is created for this call alone, so the coefficients from FitRadialWarp must be passed
// in, along with the source points.
void ZEPColourModelFitter::ApplyRadialWarp(const QVFloatVector& sourceX,
                                           const QVFloatVector& sourceY, const QVFloatVector& x,
                                           const QVFloatVector& y, QVFloatVector& outX,
                                           QVFloatVector& outY, const QV_MATRIX& coefficients) {
  ShapeSearchHolder holder;
  if (holder.engine == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  holder.engine->ApplyRadialWarp(sourceX, sourceY, x, y, outX, outY, coefficients);
}
