// Cameras of the reconstruction. Each is itself its 3 x 4 matrix P (the
// array base), mapping homogeneous head points (x, y, z, 1) to homogeneous
// image points (u, v, w).
//
// QV3D_ProjCam adds the centre C = null(P). QV3D_SoCam, the scaled-
// orthographic camera, also keeps P = S * Q with S = diag(-s, -s, 1) (s the
// length of the first three entries of P's first row) and the pose Q.
// Writing P through the array interface leaves C, S and Q stale until
// UpdateDerived is called.
#pragma once

#include "arraylib/mw_array.h"

class QV3D_ProjCam : public _mwArray {
 public:
  // P = [I3 | 0], C = null(P).
  QV3D_ProjCam();
  QV3D_ProjCam(const QV3D_ProjCam&) = delete;
  QV3D_ProjCam& operator=(const QV3D_ProjCam&) = delete;
  ~QV3D_ProjCam() override;

  // A copy of C.
  _mwArray GetCentre() const { return centre; }

  _mwArray centre;
};

class QV3D_SoCam : public QV3D_ProjCam {
 public:
  // P with rows (1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 0, 1) and its derived
  // members.
  QV3D_SoCam();
  ~QV3D_SoCam() override;

  // P = M and the derived members recomputed. M must be 3 x 4 and of rank 3
  // (a single centre); otherwise raises 44 and the camera stays as it was.
  void SetMatrix(const _mwArray& M);
  // Recomputes C, S and Q from the current P. A P that is not 3 x 4 or
  // whose null space is not one direction raises 44, the derived members
  // unchanged.
  void UpdateDerived();

  // Copies of S and Q.
  _mwArray GetScaleMatrix() const { return scale; }
  _mwArray GetPoseMatrix() const { return pose; }

  _mwArray scale;
  _mwArray pose;
};
