#include "reconstruction/cameras.h"

#include <cmath>

#include "arraylib/mw_linear_algebra.h"
#include "arraylib/mw_operators.h"
#include "arraylib/mw_shape_builtins.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"

namespace {

bool IsCameraShape(const _mwArray& P) { return P.IsNumeric() && P.rows == 3 && P.cols == 4; }

// null(P), taken on P with its columns scaled to unit length (a zero
// column kept): a camera that maps a large model to a few pixels has
// columns of very different sizes, and its small singular value would
// otherwise fall below the rank cut-off. The direction is scaled back and
// given unit length.
_mwArray EquilibratedNull(const _mwArray& P) {
  float columnScale[4];
  _mwArray scaled(3, 4);
  for (int j = 0; j < 4; ++j) {
    double squared = 0.0;
    for (int i = 0; i < 3; ++i) squared += static_cast<double>(P.ElementAt(i, j)) * P.ElementAt(i, j);
    columnScale[j] = squared > 0.0 ? static_cast<float>(1.0 / std::sqrt(squared)) : 1.0f;
    for (int i = 0; i < 3; ++i) scaled.SetFloatElement(i, j, P.ElementAt(i, j) * columnScale[j]);
  }
  const _mwArray n = null(scaled);
  if (n.rows != 4 || n.cols != 1) return n;
  double length = 0.0;
  for (int j = 0; j < 4; ++j) length += static_cast<double>(n.ElementAt(j) * columnScale[j]) * (n.ElementAt(j) * columnScale[j]);
  length = std::sqrt(length);
  _mwArray c(4, 1);
  for (int j = 0; j < 4; ++j) c.SetFloatElement(j, static_cast<float>(n.ElementAt(j) * columnScale[j] / length));
  return c;
}

// C, S and Q of P, or false when P has no single centre (wrong shape, or a
// null space that is not one direction).
bool DeriveMembers(const _mwArray& P, _mwArray& centre, _mwArray& scale, _mwArray& pose) {
  if (!IsCameraShape(P)) return false;
  centre = EquilibratedNull(P);
  if (centre.rows != 4 || centre.cols != 1) return false;
  TickProgress(1);
  const float s = norm(P.Extract(_mwArray(1), colon(_mwArray(1), _mwArray(3)))).ScalarValue();
  const float diagonal[3] = {-s, -s, 1.0f};
  scale = diag(_mwArray(1, 3, diagonal));
  pose = inv(scale) * P;
  return true;
}

}  // namespace

QV3D_ProjCam::QV3D_ProjCam() {
  Assign(horzcat(eye(_mwArray(3)), zeros(_mwArray(3), _mwArray(1))));
  centre = null(*this);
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
