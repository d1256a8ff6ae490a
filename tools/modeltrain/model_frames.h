// The frames the front models live in, as the search engine forms them: the
// 352-pixel patch frame of two anchors (the eye centre at (175.5, 175.5),
// "FB  " 126.72 pixels below it) and the feature-point frame (the eye centre
// at the same place, "FB  " 126.72 pixels below, the face between "FR3 " and
// "FL3 " 200.64 pixels wide). Single precision, in the engine's order of
// operations.
#pragma once

#include <vector>

#include "foundation/bitmap.h"

namespace modeltrain {

constexpr int kPatchSize = 352;

class PatchFrame {
 public:
  PatchFrame(float ax, float ay, float bx, float by);
  void PhotoToPatch(float* x, float* y) const;
  // The patch image: each patch pixel samples the photo bilinearly at its
  // place, the place clamped into the photo.
  void ExtractPatch(const QV_Bitmap& photo, QV_Bitmap& patch) const;

 private:
  float ax_, ay_, c_, s_, k_;
};

class FeaturePointFrame {
 public:
  // E the eye centre, F "FB  ", width the distance of "FR3 " and "FL3 ".
  FeaturePointFrame(float ex, float ey, float fx, float fy, float width);
  void PhotoToFrame(float* x, float* y) const;

 private:
  float ex_, ey_, c_, s_, kx_, ky_;
};

// Maps the points of two vectors in place.
template <typename Frame>
void MapPoints(const Frame& frame, void (Frame::*map)(float*, float*) const, std::vector<float>& xs,
               std::vector<float>& ys) {
  for (size_t i = 0; i < xs.size(); ++i) (frame.*map)(&xs[i], &ys[i]);
}

}  // namespace modeltrain
