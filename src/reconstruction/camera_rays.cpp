/*
 * Recovers the viewing direction and a point on the ray from a camera's matrix. Both functions
 * first call PlaneOf, which rejects degenerate cameras, so their later divisions by the length and
 * the determinant are defined.
 */
#include "reconstruction/camera_rays.h"

#include <cmath>

#include "foundation/error_model.h"

namespace {

// The first two rows of A and the determinant of A A'.
struct ImagePlane {
  double a[2][3];
  double g11, g12, g22, det;
};

ImagePlane PlaneOf(const QV3D_SoCam& camera) {
  // The centre is a stored member, but the rows below come from the current matrix, so
  // UpdateDerived must have followed any direct write.
  const _mwArray centre = camera.GetCentre();
  if (centre.rows != 4 || centre.cols != 1) RaiseError(ZEP_ERR_FP_MISMATCH);
  ImagePlane p{};
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 3; ++j) p.a[i][j] = camera.ElementAt(i, j);
  }
  auto dot = [&](int i, int k) {
    return p.a[i][0] * p.a[k][0] + p.a[i][1] * p.a[k][1] + p.a[i][2] * p.a[k][2];
  };
  p.g11 = dot(0, 0);
  p.g12 = dot(0, 1);
  p.g22 = dot(1, 1);
  p.det = p.g11 * p.g22 - p.g12 * p.g12;
  // The limit is relative, so the camera's scale does not matter: the sine of the angle between
  // the rows must exceed 1e-6. The negated test also rejects NaN and a zero row.
  if (!(p.det > 1e-12 * (p.g11 * p.g22)) || !std::isfinite(p.det)) RaiseError(ZEP_ERR_FP_MISMATCH);
  return p;
}

}  // namespace

RayPoint ViewDirection(const QV3D_SoCam& camera) {
  const ImagePlane p = PlaneOf(camera);
  RayPoint d;
  d.v[0] = p.a[0][1] * p.a[1][2] - p.a[0][2] * p.a[1][1];
  d.v[1] = p.a[0][2] * p.a[1][0] - p.a[0][0] * p.a[1][2];
  d.v[2] = p.a[0][0] * p.a[1][1] - p.a[0][1] * p.a[1][0];
  const double length = std::sqrt(d.v[0] * d.v[0] + d.v[1] * d.v[1] + d.v[2] * d.v[2]);
  for (double& c : d.v) c /= length;
  return d;
}

RayPoint BackProject(const QV3D_SoCam& camera, double u, double v) {
  const ImagePlane p = PlaneOf(camera);
  // The third row (0, 0, 0, w) fixes the homogeneous coordinate to 1 / w.
  const double w = camera.ElementAt(2, 3);
  if (w == 0.0) RaiseError(ZEP_ERR_FP_MISMATCH);
  const double bu = u - camera.ElementAt(0, 3) / w;
  const double bv = v - camera.ElementAt(1, 3) / w;
  // pinv(A) b = A' (A A')^-1 b
  const double c0 = (p.g22 * bu - p.g12 * bv) / p.det;
  const double c1 = (-p.g12 * bu + p.g11 * bv) / p.det;
  RayPoint x;
  // With rows (2, 0, 0) and (0, 2, 0), bu = 4 and bv = 6 give c0 = 1, c1 = 1.5 and the point (2,
  // 3, 0).
  for (int j = 0; j < 3; ++j) x.v[j] = p.a[0][j] * c0 + p.a[1][j] * c1;
  return x;
}
