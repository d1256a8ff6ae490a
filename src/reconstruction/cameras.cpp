#include "reconstruction/cameras.h"

#include "arraylib/mw_linear_algebra.h"
#include "arraylib/mw_operators.h"
#include "arraylib/mw_shape_builtins.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"

namespace {

bool IsCameraShape(const _mwArray& P) { return P.IsNumeric() && P.rows == 3 && P.cols == 4; }

// C, S and Q of P, or false when P has no single centre (wrong shape, or a
// null space that is not one direction).
bool DeriveMembers(const _mwArray& P, _mwArray& centre, _mwArray& scale, _mwArray& pose) {
  if (!IsCameraShape(P)) return false;
  centre = null(P);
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
