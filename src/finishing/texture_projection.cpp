/*
 * Turns a point into texture coordinates: matrix first, then the projection's own formula, then a
 * linear fit into the target box. The target's limits may run backwards, which flips that axis.
 * The transformed w is not divided out.
 */
#include "finishing/texture_projection.h"

#include <algorithm>
#include <cmath>

#include "foundation/elementary_functions.h"

namespace {

constexpr float kPi = 3.14159265358979f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

void QV_PROJECTION::map(float x, float y, float z, float w, float* u, float* v) const {
  const float in[4] = {x, y, z, w};
  float p[4];
  matrix.transform(in, p);
  project(p, u, v);
  *u = target.xmin + *u * (target.xmax - target.xmin);
  *v = target.ymin + *v * (target.ymax - target.ymin);
}

void QV_PLANARPROJECTION::project(const float p[4], float* u, float* v) const {
  *u = p[0];
  *v = p[1];
}

void QV_CYLPROJECTION::project(const float p[4], float* u, float* v) const {
  const float centreZ = (source.zmin + source.zmax) / 2.0f;
  const float a = (qvmath::Atan2(p[0], p[2] - centreZ) + kPi) / (2.0f * kPi);
  // b runs from 0 at the back seam to 1 at the front (+z). For a = 0.25, b = 0.5 and side =
  // 0.1875; a = 0.5 gives u = 0.5.
  const float b = 2.0f * std::min(a, 1.0f - a);
  const float side = (b * b + b) / 4.0f;
  float uu = a < 0.5f ? side : 1.0f - side;
  float vv = p[1];
  if (p[1] > 0.8f) {
    const float h = 5.0f * (p[1] - 0.8f);
    const float pu = 5.711f * uu * uu * uu - 2.8555f * uu * uu * uu * uu - 3.1241f * uu * uu +
                     0.2686f * uu + 0.1153f;
    const float qh = 1.7945f * h * h * h - 1.3466f * h * h + 0.5625f * h - 0.0037f;
    // The fit can overshoot: at height 1 and uu = 0 it gives about 1.07, which the clamp below
    // brings back to 1.
    vv = 0.8f + (3.0f * pu + qh) / 5.0f;
  }
  *u = Clamp01(uu);
  *v = Clamp01(vv);
}
