// Linear-algebra builtins on QV_MATRIX.
#include "arraylib/mw_linear_algebra.h"

#include "arraylib/mw_array_internal.h"
#include "arraylib/mw_operators.h"
#include "arraylib/mw_reductions.h"
#include "arraylib/mw_shape_builtins.h"
#include "foundation/qv_matrix.h"

namespace {

// The single-precision cut-off, compared in double precision.
constexpr float kRelativeCutOff = 1e-7f;

// M = A (row-major there, column-major in the array).
void ToMatrix(const _mwArray& A, QV_MATRIX& M) {
  // Reads the elements as floats whether A is numeric or character; another type with elements
  // raises.
  const FloatElements a(A);
  M.Resize(A.rows, A.cols, true);
  // Resize is judged by the resulting dimensions, before anything is written into M.
  if (M.Rows() != A.rows || M.Cols() != A.cols) RaiseArrayError();
  for (int32_t i = 0; i < A.rows; ++i) {
    for (int32_t j = 0; j < A.cols; ++j) M(i, j) = a[i + j * A.rows];
  }
}

_mwArray FromMatrix(const QV_MATRIX& M) {
  _mwArray R(M.Rows(), M.Cols());
  for (int i = 0; i < M.Rows(); ++i) {
    for (int j = 0; j < M.Cols(); ++j) R.Floats()[i + j * M.Rows()] = M(i, j);
  }
  return R;
}

// How many of the n values exceed the cut-off relative to the first.
int32_t CountAboveCutOff(const _mwArray& s, int32_t n) {
  const float s1 = s.ElementAt(0);
  // Covers an all-zero matrix and a NaN first value, and keeps the division below away from a zero
  // s1. For values 4, 1 and 2e-7 the ratios are 1, 0.25 and 5e-8, so the count is 2.
  if (!(s1 > 0.0f)) return 0;
  int32_t r = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (static_cast<double>(s.ElementAt(k)) / static_cast<double>(s1) >
        static_cast<double>(kRelativeCutOff)) {
      ++r;
    }
  }
  return r;
}

}  // namespace

_mwArray inv(const _mwArray& A) {
  if (A.IsEmpty()) return mwEmptyArray;
  if (A.rows != A.cols) RaiseArrayError();
  QV_MATRIX M, inverse;
  ToMatrix(A, M);
  inverse.Invert(M);
  if (inverse.Rows() != A.rows || inverse.Cols() != A.cols) RaiseArrayError();
  return FromMatrix(inverse);
}

_mwArray pinv(const _mwArray& A) {
  if (A.IsEmpty()) return mwEmptyArray;
  // Invert is given only matrices with at least as many rows as columns. A 2 x 3 A recurses once
  // as 3 x 2, gets a 2 x 3 result and transposes it to 3 x 2.
  if (A.rows < A.cols) return transpose(pinv(transpose(A)));
  QV_MATRIX M, inverse;
  ToMatrix(A, M);
  inverse.Invert(M);
  if (inverse.Rows() != A.cols || inverse.Cols() != A.rows) RaiseArrayError();
  return FromMatrix(inverse);
}

_mwArray svd(_mwArray& S, _mwArray& V, const _mwArray& X) {
  if (X.IsEmpty()) {
    S = MakeEmptyArray();
    V = MakeEmptyArray();
    return mwEmptyArray;
  }
  QV_MATRIX M, u, w, v;
  // X is copied into M, and its column count is read, before S and V are assigned.
  ToMatrix(X, M);
  if (M.SVD(u, w, v) != 1) RaiseArrayError();
  const int32_t n = X.cols;
  S = zeros(n, n);
  V = zeros(n, n);
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j < n; ++j) {
      S.SetFloatElement(i, j, w(i, j));
      V.SetFloatElement(i, j, v(i, j));
    }
  }
  return FromMatrix(u);
}

_mwArray rank(const _mwArray& A) {
  _mwArray S, V;
  svd(S, V, A);
  if (S.IsEmpty()) return _mwArray(0.0f);
  const _mwArray s = diag(S);
  return _mwArray(static_cast<float>(CountAboveCutOff(s, A.cols)));
}

_mwArray null(const _mwArray& A) {
  if (A.IsEmpty()) return mwEmptyArray;
  _mwArray S, V;
  svd(S, V, A);
  // A single-row A has at most one non-zero singular value, so only the first is examined and r is
  // 0 or 1.
  const _mwArray s = A.rows >= 2 ? diag(S) : S.Extract(1);
  const int32_t r = CountAboveCutOff(s, s.Numel());
  // For the row [3 4 0] the singular value is 5, so r is 1 and columns 2 to 3 of V are returned.
  // At full column rank the range starts past A.cols and is empty.
  return V.Extract(colon(), colon(r + 1, A.cols));
}

_mwArray norm(const _mwArray& A) {
  if (A.IsEmpty()) return _mwArray(0.0f);
  _mwArray S, V;
  svd(S, V, A);
  return max(diag(S));
}
