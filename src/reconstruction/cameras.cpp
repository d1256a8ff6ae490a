#include "reconstruction/cameras.h"

#include <cmath>

#include "arraylib/mw_shape_builtins.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"

namespace {

bool IsCameraShape(const _mwArray& P) { return P.IsNumeric() && P.rows == 3 && P.cols == 4; }

// null(P) of a 3 x 4 P in closed form: the signed 3 x 3 minors of P (the
// generalised cross product of its rows), computed in double on P with its
// rows and columns scaled to unit length, so that a camera that maps a large
// model to a few pixels keeps its single centre. Empty when the rows do not
// span three dimensions (relative size below 1e-6).
_mwArray CentreOf(const _mwArray& P) {
  double m[3][4];
  double columnScale[4] = {1, 1, 1, 1};
  for (int j = 0; j < 4; ++j) {
    double squared = 0.0;
    for (int i = 0; i < 3; ++i) squared += static_cast<double>(P.ElementAt(i, j)) * P.ElementAt(i, j);
    if (squared > 0.0) columnScale[j] = 1.0 / std::sqrt(squared);
  }
  for (int i = 0; i < 3; ++i) {
    double squared = 0.0;
    for (int j = 0; j < 4; ++j) {
      m[i][j] = P.ElementAt(i, j) * columnScale[j];
      squared += m[i][j] * m[i][j];
    }
    if (!(squared > 0.0) || !std::isfinite(squared)) return MakeEmptyArray();
    for (int j = 0; j < 4; ++j) m[i][j] /= std::sqrt(squared);
  }
  auto minor = [&](int skip) {
    int c[3] = {0, 0, 0};
    int k = 0;
    for (int j = 0; j < 4; ++j) {
      if (j != skip) c[k++] = j;
    }
    return m[0][c[0]] * (m[1][c[1]] * m[2][c[2]] - m[1][c[2]] * m[2][c[1]]) -
           m[0][c[1]] * (m[1][c[0]] * m[2][c[2]] - m[1][c[2]] * m[2][c[0]]) +
           m[0][c[2]] * (m[1][c[0]] * m[2][c[1]] - m[1][c[1]] * m[2][c[0]]);
  };
  double n[4];
  double length = 0.0;
  for (int j = 0; j < 4; ++j) {
    n[j] = ((j % 2 == 0) ? 1.0 : -1.0) * minor(j);
    length += n[j] * n[j];
  }
  if (!(std::sqrt(length) > 1e-6)) return MakeEmptyArray();
  double back = 0.0;
  for (int j = 0; j < 4; ++j) {
    n[j] *= columnScale[j];
    back += n[j] * n[j];
  }
  back = std::sqrt(back);
  _mwArray c(4, 1);
  for (int j = 0; j < 4; ++j) c.SetFloatElement(j, static_cast<float>(n[j] / back));
  return c;
}

// C, S and Q of P, or false when P has no single centre (wrong shape, or a
// null space that is not one direction). S = diag(-s, -s, 1) with s the
// length of the first three entries of P's first row, Q = pinv(S) P.
bool DeriveMembers(const _mwArray& P, _mwArray& centre, _mwArray& scale, _mwArray& pose) {
  if (!IsCameraShape(P)) return false;
  const _mwArray c = CentreOf(P);
  if (c.rows != 4 || c.cols != 1) return false;
  TickProgress(1);
  double squared = 0.0;
  for (int j = 0; j < 3; ++j) squared += static_cast<double>(P.ElementAt(0, j)) * P.ElementAt(0, j);
  const float s = static_cast<float>(std::sqrt(squared));
  const float diagonal[3] = {-s, -s, 1.0f};
  _mwArray sm(3, 3), q(3, 4);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) sm.SetFloatElement(i, j, i == j ? diagonal[i] : 0.0f);
    // The pseudo-inverse of S: a zero scale gives zero pose rows.
    for (int j = 0; j < 4; ++j) {
      q.SetFloatElement(i, j, diagonal[i] != 0.0f ? P.ElementAt(i, j) / diagonal[i] : 0.0f);
    }
  }
  centre = c;
  scale = sm;
  pose = q;
  return true;
}

}  // namespace

QV3D_ProjCam::QV3D_ProjCam() {
  Assign(horzcat(eye(_mwArray(3)), zeros(_mwArray(3), _mwArray(1))));
  centre = CentreOf(*this);
}

QV3D_ProjCam::~QV3D_ProjCam() { centre.Release(); }

QV3D_SoCam::QV3D_SoCam() {
  const float rows[12] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};  // column-major
  Assign(_mwArray(3, 4, rows));
  UpdateDerived();
}

QV3D_SoCam::~QV3D_SoCam() {
  pose.Release();
  scale.Release();
}

void QV3D_SoCam::SetMatrix(const _mwArray& M) {
  _mwArray c, s, q;
  if (!DeriveMembers(M, c, s, q)) RaiseError(ZEP_ERR_FP_MISMATCH);
  Assign(M);
  centre = c;
  scale = s;
  pose = q;
}

void QV3D_SoCam::UpdateDerived() {
  _mwArray c, s, q;
  if (!DeriveMembers(*this, c, s, q)) RaiseError(ZEP_ERR_FP_MISMATCH);
  centre = c;
  scale = s;
  pose = q;
}
