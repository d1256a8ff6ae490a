// Viewing rays of a scaled-orthographic camera P = [A t; 0 0 0 1]: every
// ray is parallel to the unit direction d of the camera's centre, and the
// ray of an image point (u, v) passes X0 = pinv(A) ((u, v) - t), its point
// nearest to the origin (P (X0, 1) = (u, v, 1)). Computed in double.
#pragma once

#include "reconstruction/cameras.h"

struct RayPoint {
  double v[3] = {0, 0, 0};
};

// The unit direction of projection. A camera whose centre is not one
// 4 x 1 column, or whose first two rows do not span a plane, raises 44.
RayPoint ViewDirection(const QV3D_SoCam& camera);
// X0 of the image point (u, v); raises 44 as ViewDirection does.
RayPoint BackProject(const QV3D_SoCam& camera, double u, double v);
