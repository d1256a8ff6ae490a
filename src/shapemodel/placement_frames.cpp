// The point mappings of the placement frames: patch frame, feature-point
// frame and detail frame.
#include <cmath>

#include "foundation/elementary_functions.h"
#include "foundation/error_model.h"
#include "shapemodel/anchor_frame.h"
#include "shapemodel/shape_model_search.h"

namespace {

// The mappings below use xs.count to index both vectors, so this check comes first in each of
// them, before any coordinate is overwritten.
void RequireSameCount(const QVFloatVector& xs, const QVFloatVector& ys) {
  if (xs.count != ys.count) RaiseError(ZEP_ERR_SIZE_MISMATCH);
}

// The eye midpoint E, the chin F and the face width of the reference points.
struct FeatureFrame {
  AnchorFrame frame;
  // Horizontal scale from the measured face width; the vertical one is the scale of the
  // eye-to-chin anchor frame, so the two axes can stretch differently.
  float scaleX;
  float scaleY;
};

// Drops the third and fourth values of the point and passes on getPoint's result, leaving the
// caller to decide what a failed read means.
bool ReadPoint(const QVSG_FPCOORDS& points, uint32_t id, float* x, float* y) {
  float z = 0.0f;
  float w = 0.0f;
  return points.getPoint(id, x, y, &z, &w);
}

// Anchors the frame on the midpoint of EYR3 and EYL3 and on "FB  ", then replaces the horizontal
// scale by nominal over measured width. With FR3 and FL3 200 pixels apart and a nominal width of
// 100, scaleX is 0.5.
FeatureFrame MakeFeatureFrame(const QVSG_FPCOORDS& points, int32_t patchSize) {
  float rx, ry, lx, ly, fx, fy, wrx, wry, wlx, wly;
  // The chain stops at the first failed read and leaves the later coordinates unset, so nothing
  // below may run after a failure.
  if (!ReadPoint(points, MakeTag("EYR3"), &rx, &ry) || !ReadPoint(points, MakeTag("EYL3"), &lx, &ly) ||
      !ReadPoint(points, MakeTag("FB  "), &fx, &fy) || !ReadPoint(points, MakeTag("FR3 "), &wrx, &wry) ||
      !ReadPoint(points, MakeTag("FL3 "), &wlx, &wly)) {
    RaiseError(ZEP_ERR_FRONT_ANALYSIS);
  }
  const float ex = (rx + lx) * 0.5f;
  const float ey = (ry + ly) * 0.5f;
  const float wx = wrx - wlx;
  const float wy = wry - wly;
  const float width = std::sqrt(wx * wx + wy * wy);
  // Written as a negated comparison so that NaN is refused together with zero; width is a divisor
  // below.
  if (!(width > 0.0f) || !std::isfinite(width)) RaiseError(ZEP_ERR_DEGENERATE);
  FeatureFrame f;
  f.frame = MakeAnchorFrame(ex, ey, fx, fy, AnchorDistance(patchSize));
  f.scaleX = FaceWidth(patchSize) / width;
  f.scaleY = f.frame.scale;
  return f;
}

void ToFrame(const AnchorFrame& f, float scaleX, float scaleY, float centre, QVFloatVector& xs,
             QVFloatVector& ys) {
  for (int32_t i = 0; i < xs.count; ++i) {
    ToAnchorFrame(f, scaleX, scaleY, centre, xs.data[i], ys.data[i], &xs.data[i], &ys.data[i]);
  }
}

// Takes reciprocal scales, unlike ToFrame, so the callers divide once instead of once per point.
void FromFrame(const AnchorFrame& f, float inverseX, float inverseY, float centre,
               QVFloatVector& xs, QVFloatVector& ys) {
  for (int32_t i = 0; i < xs.count; ++i) {
    FromAnchorFrame(f, inverseX, inverseY, centre, xs.data[i], ys.data[i], &xs.data[i],
                    &ys.data[i]);
  }
}

}  // namespace

void ZEPShapeModelSearch::PhotoToPatch(QVFloatVector& xs, QVFloatVector& ys, float ax, float ay,
                                       float bx, float by) const {
  RequireSameCount(xs, ys);
  const AnchorFrame f = MakeAnchorFrame(ax, ay, bx, by, AnchorDistance(patchSize));
  ToFrame(f, f.scale, f.scale, FrameCentre(patchSize), xs, ys);
}

// Undoes PhotoToPatch only when given the same two anchor points and an unchanged patchSize, since
// the frame is rebuilt from them here.
void ZEPShapeModelSearch::PatchToPhoto(QVFloatVector& xs, QVFloatVector& ys, float ax, float ay,
                                       float bx, float by) const {
  RequireSameCount(xs, ys);
  const AnchorFrame f = MakeAnchorFrame(ax, ay, bx, by, AnchorDistance(patchSize));
  const float inverse = 1.0f / f.scale;
  FromFrame(f, inverse, inverse, FrameCentre(patchSize), xs, ys);
}

void ZEPShapeModelSearch::PhotoToPatchByFeaturePoints(QVFloatVector& xs, QVFloatVector& ys) const {
  RequireSameCount(xs, ys);
  const FeatureFrame f = MakeFeatureFrame(referencePoints, patchSize);
  ToFrame(f.frame, f.scaleX, f.scaleY, FrameCentre(patchSize), xs, ys);
}

// Rebuilds the frame from referencePoints; if these change after PhotoToPatchByFeaturePoints, the
// points no longer return to where they came from.
void ZEPShapeModelSearch::PatchToPhotoByFeaturePoints(QVFloatVector& xs, QVFloatVector& ys) const {
  RequireSameCount(xs, ys);
  const FeatureFrame f = MakeFeatureFrame(referencePoints, patchSize);
  FromFrame(f.frame, 1.0f / f.scaleX, 1.0f / f.scaleY, FrameCentre(patchSize), xs, ys);
}

// Moves (mx, my) to the patch centre, turning and scaling about it. With cosine 0, sine 1 and
// scale 2, a point at (3, 1) from (mx, my) lands at (2, -6) from the centre.
void ZEPShapeModelSearch::WorkingToDetailPatch(QVFloatVector& xs, QVFloatVector& ys, float ex,
                                               float ey, float gx, float gy) const {
  RequireSameCount(xs, ys);
  const DetailFrame d =
      MakeDetailFrame(ex, ey, gx, gy, static_cast<float>(detailAnchorDistance));
  const float centre = FrameCentre(workingSize);
  for (int32_t i = 0; i < xs.count; ++i) {
    // Both differences are taken before xs is overwritten, because the new y needs the old x as
    // well.
    const float u = xs.data[i] - d.mx;
    const float v = ys.data[i] - d.my;
    xs.data[i] = d.scale * (u * d.cosine + v * d.sine) + centre;
    ys.data[i] = d.scale * (v * d.cosine - u * d.sine) + centre;
  }
}

// Folds the two inverse mappings, detail to working and patch to photo, into one rotation, scale
// and shift, so each point is transformed once.
void ZEPShapeModelSearch::DetailPatchToPhoto(QVFloatVector& xs, QVFloatVector& ys, float ax,
                                             float ay, float bx, float by, float ex, float ey,
                                             float gx, float gy) const {
  RequireSameCount(xs, ys);
  const AnchorFrame f = MakeAnchorFrame(ax, ay, bx, by, AnchorDistance(patchSize));
  const DetailFrame d =
      MakeDetailFrame(ex, ey, gx, gy, static_cast<float>(detailAnchorDistance));
  const float centre = FrameCentre(workingSize);
  float px, py;
  const float inverse = 1.0f / f.scale;
  // Photo position of (mx, my), the point that lies at the detail patch's centre; the loop adds
  // each rotated offset to it.
  FromAnchorFrame(f, inverse, inverse, centre, d.mx, d.my, &px, &py);
  const float phi2 = d.angle + f.angle;
  const float c2 = qvmath::Cos(phi2);
  const float s2 = qvmath::Sin(phi2);
  // Scales multiply as the angles add: a length of 50 over an anchor distance of 100, with f.scale
  // 0.5, gives 0.5 / 0.5 = 1.
  const float k2 = (d.length / static_cast<float>(detailAnchorDistance)) / f.scale;
  for (int32_t i = 0; i < xs.count; ++i) {
    const float u = xs.data[i] - centre;
    const float v = ys.data[i] - centre;
    xs.data[i] = px + k2 * (u * c2 - v * s2);
    ys.data[i] = py + k2 * (u * s2 + v * c2);
  }
}
