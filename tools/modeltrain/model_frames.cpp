/*
 * Builds transforms from two photo anchors that turn the anchor line onto the downward y axis,
 * scale it to a fixed length and put the first anchor at the patch centre. PatchFrame has one
 * scale for both axes and also runs backwards to resample the photo, while FeaturePointFrame
 * scales x by a face width and y by the anchor distance. The anchors must differ and the width
 * must not be zero, since both lengths are divisors.
 */
#include "modeltrain/model_frames.h"

#include <cmath>

namespace modeltrain {

namespace {

const float kAnchorDistance = static_cast<float>(kPatchSize * 0.36);
const float kFaceWidth = static_cast<float>(kPatchSize * 0.57);
const float kCentre = kPatchSize / 2 - 0.5f;

// Angle of the line from A to B measured from the downward y axis, turned
// back: the frame's cosine and sine.
void FrameTurn(float ax, float ay, float bx, float by, float* c, float* s, float* length) {
  const float dx = bx - ax;
  const float dy = by - ay;
  *length = std::sqrt(dx * dx + dy * dy);
  // B straight below A gives phi = 0 and no turn. B to the right (dx = 10, dy = 0) gives -90
  // degrees, c = 0 and s = -1, and PhotoToPatch then maps B below the centre.
  const float phi = -std::atan2(dx, dy);
  *c = std::cos(phi);
  *s = std::sin(phi);
}

}  // namespace

PatchFrame::PatchFrame(float ax, float ay, float bx, float by) : ax_(ax), ay_(ay) {
  float length = 0;
  FrameTurn(ax, ay, bx, by, &c_, &s_, &length);
  k_ = kAnchorDistance / length;
}

void PatchFrame::PhotoToPatch(float* x, float* y) const {
  const float u = *x - ax_;
  const float v = *y - ay_;
  *x = k_ * (u * c_ + v * s_) + kCentre;
  *y = k_ * (v * c_ - u * s_) + kCentre;
}

void PatchFrame::ExtractPatch(const QV_Bitmap& photo, QV_Bitmap& patch) const {
  patch.Resize(kPatchSize, kPatchSize);
  const float inverse = 1.0f / k_;
  const float maxX = static_cast<float>(photo.width - 1);
  const float maxY = static_cast<float>(photo.height - 1);
  for (int32_t i = 0; i < kPatchSize; ++i) {
    const float di = static_cast<float>(i) - kCentre;
    for (int32_t j = 0; j < kPatchSize; ++j) {
      const float dj = static_cast<float>(j) - kCentre;
      // The inverse of PhotoToPatch: the opposite rotation, divided by k_ and moved back to the
      // anchor. Going from patch to photo gives every patch pixel a value, without holes.
      float x = (dj * c_ - di * s_) * inverse + ax_;
      float y = (dj * s_ + di * c_) * inverse + ay_;
      x = std::fmin(std::fmax(x, 0.0f), maxX);
      y = std::fmin(std::fmax(y, 0.0f), maxY);
      patch.SetPixel(j, i, photo.SampleBilinear(x, y));
    }
  }
}

FeaturePointFrame::FeaturePointFrame(float ex, float ey, float fx, float fy, float width)
    : ex_(ex), ey_(ey) {
  float length = 0;
  FrameTurn(ex, ey, fx, fy, &c_, &s_, &length);
  kx_ = kFaceWidth / width;
  ky_ = kAnchorDistance / length;
}

void FeaturePointFrame::PhotoToFrame(float* x, float* y) const {
  const float u = *x - ex_;
  const float v = *y - ey_;
  *x = kx_ * (u * c_ + v * s_) + kCentre;
  *y = ky_ * (v * c_ - u * s_) + kCentre;
}

}  // namespace modeltrain
