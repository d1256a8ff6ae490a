/*
 * Fits a warp that carries centre points onto targets, then applies it to other points. The
 * centres and row weights feed a block system whose pseudo-inverse is kept, so new targets cost a
 * multiplication and no new inversion. Solving turns the centres' displacements into coefficients,
 * and evaluation adds the resulting shift to each point. The matrix-based methods convert their
 * input to four-column rows and pass it through the same stages.
 */
#include "reconstruction/rbf_fp_morph.h"

#include <cmath>

#include "arraylib/mw_linear_algebra.h"
#include "arraylib/mw_operators.h"
#include "arraylib/mw_shape_builtins.h"
#include "foundation/elementary_functions.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"

namespace {

// Keeps the logarithm away from zero when r is 0: t is then 1e-12 and the kernel about -2.8e-11,
// practically zero.
constexpr float kKernelOffset = 1e-6f;

[[noreturn]] void Refuse() { RaiseError(ZEP_ERR_FP_MISMATCH); }

// d counts the homogeneous column, so 3 means plane points and 4 means space points.
bool HasKernel(int d) { return d == 3 || d == 4; }

// The kernel of the point width d at distance r.
float Kernel(int d, float r) {
  if (d == 4) return r;
  const float t = (r + kKernelOffset) * (r + kKernelOffset);
  return t * qvmath::Log(t);
}

// Distance over the first d - 1 columns between row i of A and row j of B.
float Distance(const _mwArray& A, int i, const _mwArray& B, int j, int d) {
  float squared = 0.0f;
  for (int c = 0; c + 1 < d; ++c) {
    const float diff = A.ElementAt(i, c) - B.ElementAt(j, c);
    squared += diff * diff;
  }
  return std::sqrt(squared);
}

// The n x 3 points of m with a homogeneous column of ones.
_mwArray HomogeneousRows(const QV_MATRIX& m) {
  _mwArray rows(m.Rows(), 4);
  for (int i = 0; i < m.Rows(); ++i) {
    // A matrix with two columns gets z = 0.
    for (int j = 0; j < 3; ++j) rows.SetFloatElement(i, j, j < m.Cols() ? m(i, j) : 0.0f);
    rows.SetFloatElement(i, 3, 1.0f);
  }
  return rows;
}

}  // namespace

QV3D_RBFFPMorph::QV3D_RBFFPMorph() = default;

QV3D_RBFFPMorph::~QV3D_RBFFPMorph() {
  rowWeights.Release();
  coefficients.Release();
  inverseSystem.Release();
}

// Emptying kernelSites makes SolveTargets refuse until BuildKernel has run, and emptying targets
// does the same for Evaluate until SolveTargets has run. An inverse left from earlier centres is
// thus not used with the new ones.
void QV3D_RBFFPMorph::SetCentres(const _mwArray& C) {
  TickProgress(1);
  centres = C;
  rowWeights = eye(_mwArray(C.rows + C.cols));
  targets = MakeEmptyArray();
  kernelSites = MakeEmptyArray();
}

void QV3D_RBFFPMorph::SetCentresWeighted(const _mwArray& C, const _mwArray& w) {
  TickProgress(1);
  centres = C;
  targets = MakeEmptyArray();
  kernelSites = MakeEmptyArray();
  coefficients = MakeEmptyArray();
  // The weights must form a row, 1 x n; a column vector is refused unless n is 1.
  if (w.cols != C.rows) Refuse();
  const int n = C.rows, d = C.cols;
  rowWeights = eye(_mwArray(n + d));
  // Only the n centre equations are weighted; the d side conditions keep weight 1.
  for (int i = 0; i < n; ++i) rowWeights.SetFloatElement(i, i, w.ElementAt(i));
}

void QV3D_RBFFPMorph::BuildKernel(const _mwArray& X) {
  TickProgress(1);
  if (centres.IsEmpty()) Refuse();
  TickProgress(1);
  kernelSites = X;
  const int n = centres.rows, d = centres.cols, m = X.rows;
  // The side conditions below read the first m centres and not X, so m cannot exceed n and the
  // sites must follow the centres' order.
  if (X.cols != d || m > n) Refuse();
  TickProgress(1);
  _mwArray D(n, m);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < m; ++j) D.SetFloatElement(i, j, Distance(centres, i, X, j, d));
  }
  TickProgress(1);
  if (!HasKernel(d)) Refuse();
  TickProgress(1);
  // [K C; C(1:m, :)' 0]
  _mwArray S(n + d, m + d);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < m; ++j) S.SetFloatElement(i, j, Kernel(d, D.ElementAt(i, j)));
    for (int c = 0; c < d; ++c) S.SetFloatElement(i, m + c, centres.ElementAt(i, c));
  }
  // These rows make the kernel weights sum to zero against each coordinate and the constant, which
  // keeps the affine part separate from the radial part.
  for (int c = 0; c < d; ++c) {
    for (int j = 0; j < m; ++j) S.SetFloatElement(n + c, j, centres.ElementAt(j, c));
  }
  // With fewer sites than centres the system is not square: n = 10, m = 6, d = 4 gives 14 x 10.
  // The pseudo-inverse then yields a least-squares fit.
  inverseSystem = pinv(rowWeights * S);
}

void QV3D_RBFFPMorph::SolveTargets(const _mwArray& T) {
  if (centres.IsEmpty() || kernelSites.IsEmpty()) Refuse();
  targets = T;
  const int n = centres.rows, d = centres.cols, m = kernelSites.rows;
  if (T.cols != d || T.rows != n) Refuse();
  coefficients = MakeEmptyArray();
  if (inverseSystem.rows != m + d || inverseSystem.cols != n + d) Refuse();
  // Column k: the displacement of coordinate k at the centres, then d zero
  // side conditions.
  _mwArray B(n + d, d - 1);
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k + 1 < d; ++k) B.SetFloatElement(i, k, T.ElementAt(i, k) - centres.ElementAt(i, k));
  }
  // The right side needs the same row weights as the system in BuildKernel, or the weighted
  // equations would no longer match.
  coefficients = inverseSystem * rowWeights * B;
}

// Rows are collected in result and assigned last, so out may be the same array as P.
void QV3D_RBFFPMorph::Evaluate(const _mwArray& P, _mwArray& out) const {
  if (centres.IsEmpty() || kernelSites.IsEmpty() || targets.IsEmpty()) Refuse();
  const int d = centres.cols, m = kernelSites.rows;
  if (P.cols != d || !HasKernel(d) || coefficients.rows != m + d) Refuse();
  _mwArray result(P.rows, d);
  _mwArray g(1, m + d);
  for (int i = 0; i < P.rows; ++i) {
    // g must list its terms in the column order of the system: m kernel values, then the point's
    // own d entries for the affine part.
    for (int j = 0; j < m; ++j) g.SetFloatElement(j, Kernel(d, Distance(P, i, kernelSites, j, d)));
    for (int c = 0; c < d; ++c) g.SetFloatElement(m + c, P.ElementAt(i, c));
    const _mwArray shift = g * coefficients;
    for (int c = 0; c + 1 < d; ++c) result.SetFloatElement(i, c, P.ElementAt(i, c) + shift.ElementAt(c));
    result.SetFloatElement(i, d - 1, 1.0f);
  }
  out = result;
}

// Source and target rows correspond by position, and differing row counts are refused in
// SolveTargets.
void QV3D_RBFFPMorph::Fit(const QV_MATRIX& source, const QV_MATRIX& target) {
  TickProgress(1);
  const _mwArray C = HomogeneousRows(source);
  SetCentresWeighted(C, ones(_mwArray(1), _mwArray(C.rows)));
  TickProgress(1);
  BuildKernel(C);
  TickProgress(1);
  SolveTargets(HomogeneousRows(target));
  TickProgress(1);
}

// Needs SetSourcePoints first, since the kernel is built against the stored centres.
void QV3D_RBFFPMorph::BuildSystem(const QV_MATRIX& points) {
  TickProgress(1);
  BuildKernel(HomogeneousRows(points));
}

void QV3D_RBFFPMorph::SetSourcePoints(const QV_MATRIX& points) {
  TickProgress(1);
  SetCentres(HomogeneousRows(points));
}

void QV3D_RBFFPMorph::SolveCoefficients(const QV_MATRIX& target) {
  TickProgress(1);
  SolveTargets(HomogeneousRows(target));
}

// Runs one point through Evaluate, so it refuses until a fit has been solved.
void QV3D_RBFFPMorph::MapPoint(float x, float y, float z, float* outX, float* outY,
                               float* outZ) const {
  TickProgress(1);
  const float p[4] = {x, y, z, 1.0f};
  _mwArray out;
  Evaluate(_mwArray(1, 4, p), out);
  *outX = out.ElementAt(0);
  *outY = out.ElementAt(1);
  *outZ = out.ElementAt(2);
}
