/*
 * Derives rotated frames from two points and maps points into and out of them. The mapping
 * functions use only the stored origin and rotation: the caller passes the scale factors, so the
 * two undo each other only with reciprocal factors and the same centre.
 */
#include "shapemodel/anchor_frame.h"

#include <cmath>

#include "foundation/elementary_functions.h"
#include "foundation/error_model.h"

AnchorFrame MakeAnchorFrame(float ax, float ay, float bx, float by, float distance) {
  const float dx = bx - ax;
  const float dy = by - ay;
  const float length = std::sqrt(dx * dx + dy * dy);
  // The negated comparison also rejects a NaN length. A finite length with a finite A implies a
  // finite B, so B needs no test.
  if (!(length > 0.0f) || !std::isfinite(length) || !std::isfinite(ax) || !std::isfinite(ay)) {
    RaiseError(ZEP_ERR_DEGENERATE);
  }
  // B straight below A (dx 0, dy 10) gives phi 0. B to the right (dx 10, dy 0) gives -90 degrees,
  // and the forward mapping turns it to straight below.
  const float phi = -qvmath::Atan2(dx, dy);
  AnchorFrame f;
  f.ax = ax;
  f.ay = ay;
  f.cosine = qvmath::Cos(phi);
  f.sine = qvmath::Sin(phi);
  f.angle = phi;
  f.scale = distance / length;
  if (!(f.scale > 0.0f) || !std::isfinite(f.scale)) RaiseError(ZEP_ERR_DEGENERATE);
  return f;
}

void ToAnchorFrame(const AnchorFrame& f, float scaleX, float scaleY, float centre, float x, float y,
                   float* outX, float* outY) {
  const float u = x - f.ax;
  const float v = y - f.ay;
  *outX = scaleX * (u * f.cosine + v * f.sine) + centre;
  *outY = scaleY * (v * f.cosine - u * f.sine) + centre;
}

void FromAnchorFrame(const AnchorFrame& f, float inverseX, float inverseY, float centre, float x,
                     float y, float* outX, float* outY) {
  const float u = (x - centre) * inverseX;
  const float v = (y - centre) * inverseY;
  *outX = u * f.cosine - v * f.sine + f.ax;
  *outY = u * f.sine + v * f.cosine + f.ay;
}

float AnchorDistance(int32_t side) { return static_cast<float>(side * 0.36); }

float FaceWidth(int32_t side) { return static_cast<float>(side * 0.57); }

// Side 4 gives 1.5, midway between pixel indices 0 and 3.
float FrameCentre(int32_t side) { return static_cast<float>(side) * 0.5f - 0.5f; }

DetailFrame MakeDetailFrame(float ex, float ey, float gx, float gy, float distance) {
  const float dx = ex - gx;
  const float dy = ey - gy;
  DetailFrame f;
  f.length = std::sqrt(dx * dx + dy * dy);
  if (!(f.length > 0.0f) || !std::isfinite(f.length) || !std::isfinite(ex) || !std::isfinite(ey)) {
    RaiseError(ZEP_ERR_DEGENERATE);
  }
  f.mx = (ex + gx) * 0.5f;
  f.my = (ey + gy) * 0.5f;
  f.angle = qvmath::Atan2(dy, dx);
  f.cosine = qvmath::Cos(f.angle);
  f.sine = qvmath::Sin(f.angle);
  f.scale = distance / f.length;
  if (!(f.scale > 0.0f) || !std::isfinite(f.scale)) RaiseError(ZEP_ERR_DEGENERATE);
  return f;
}
