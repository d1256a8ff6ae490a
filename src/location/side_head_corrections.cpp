// The corrections of the head top, the forehead and the crown that need no
// shape model.
#include <cmath>

#include "foundation/elementary_functions.h"
#include "foundation/float_vector.h"
#include "location/side_corrections.h"
#include "location/side_slot_geometry.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"

namespace {

// The largest share of the height gap between slot 0 and the guide's "FT  " that slot 0 may climb.
constexpr float kHeadTopLimit = 0.7333333492279053f;

bool FrontPoint(const QVSG_FPCOORDS& set, uint32_t tag, float* x, float* y) {
  float z;
  float w;
  return set.getPoint(tag, x, y, &z, &w) && std::isfinite(*x) && std::isfinite(*y);
}

}  // namespace

void ExtendHeadTop(QVFloatVector& xs, QVFloatVector& ys, const SideGuidePoints& guide,
                   const QVSG_FPCOORDS& frontSet) {
  RequireSideSlots(xs, ys);
  const float topY = guide.y[kGuideFT];
  // y grows downward, so this goes on only while slot 0 lies below the guide point.
  if (!(ys.data[0] > topY)) return;
  float ftX, ftY, s9X, s9Y, fbX, fbY;
  if (!FrontPoint(frontSet, MakeTag("FT  "), &ftX, &ftY) ||
      !FrontPoint(frontSet, MakeTag("S9  "), &s9X, &s9Y) ||
      !FrontPoint(frontSet, MakeTag("FB  "), &fbX, &fbY)) {
    return;
  }
  const float lower = qvmath::Hypot(fbX - s9X, fbY - s9Y);
  const float profileLength = SlotDistance(xs, ys, 139, 171);
  if (!(lower > 0.0f) || !(profileLength > 0.0f)) return;
  // The front view's proportion: 60 from FT to S9 and 120 from S9 to FB give 1.5.
  const float q = (qvmath::Hypot(s9X - ftX, s9Y - ftY) + lower) / lower;
  const float ux = (xs.data[139] - xs.data[171]) / profileLength;
  const float uy = (ys.data[139] - ys.data[171]) / profileLength;
  // Projected on the direction from slot 171 to 139, g is what slot 0 lacks to reach q times the
  // height of slot 149 above 174: 1.5 times 80 less 100 leaves 20.
  const float g = q * ((xs.data[149] - xs.data[174]) * ux + (ys.data[149] - ys.data[174]) * uy) -
                  ((xs.data[0] - xs.data[174]) * ux + (ys.data[0] - ys.data[174]) * uy);
  const float d = ys.data[0] - topY;
  // With d = 30 the climb is capped at 22 pixels: g = 40 and uy = -0.8 would climb 32, so e
  // becomes 27.5.
  const float e = std::fabs(g * uy) / d > kHeadTopLimit ? d * kHeadTopLimit / std::fabs(uy) : g;
  if (!(g > 0.0f)) return;
  static const int32_t kAnchors[] = {0, 11, 138};
  static const int32_t kMoved[] = {12, 13, 14, 15, 135, 136, 137};
  // The old anchor positions are saved before slot 0 moves, since WarpSlots needs both states;
  // slots 11 and 138 hold still.
  float oldX[3], oldY[3];
  for (int32_t i = 0; i < 3; ++i) {
    oldX[i] = xs.data[kAnchors[i]];
    oldY[i] = ys.data[kAnchors[i]];
  }
  xs.data[0] += e * ux;
  ys.data[0] += e * uy;
  WarpSlots(xs, ys, kAnchors, oldX, oldY, 3, kMoved, 7);
}

void ClampForeheadSlots(QVFloatVector& xs, QVFloatVector& ys) {
  RequireSideSlots(xs, ys);
  const float dx = xs.data[139] - xs.data[135];
  float x0 = xs.data[135];
  if (std::fabs(dx) > 0.0f) {
    const float a = (ys.data[139] - ys.data[135]) / dx;
    if (a == 0.0f) return;
    // The line through slots 135 and 139 at the height of slot 15: (100, 200) and (120, 240) give
    // x0 = 110 at y 220. A vertical line uses the x of slot 135, and a level one ends the method.
    x0 = (ys.data[15] - (ys.data[139] - a * xs.data[139])) / a;
  }
  if (xs.data[15] > x0) {
    // Slot 15 ends left of the line by the x gap of slots 138 and 135: at 114, with a gap of 5 and
    // x0 = 110, it moves 9 to 105.
    const float m = std::fabs(xs.data[138] - xs.data[135]) + (xs.data[15] - x0);
    xs.data[15] -= m;
    xs.data[14] -= m;
  }
}

void EnforceCrownDistance(QVFloatVector& xs, QVFloatVector& ys) {
  RequireSideSlots(xs, ys);
  const float d = SlotDistance(xs, ys, 10, 181);
  const float q = SlotDistance(xs, ys, 12, 149);
  if (!(d > 0.0f) || !(q > 0.0f) || !(d / q < 0.4f)) return;
  static const int32_t kAnchors[] = {10, 13, 15};
  static const int32_t kMoved[] = {11, 12};
  float oldX[3], oldY[3];
  for (int32_t i = 0; i < 3; ++i) {
    oldX[i] = xs.data[kAnchors[i]];
    oldY[i] = ys.data[kAnchors[i]];
  }
  // Stretches the distance to 0.4 q: d = 30 and q = 100 give a factor of 4/3 and a new distance of
  // 40.
  const float f = 0.4f * q / d;
  xs.data[10] = xs.data[181] + (xs.data[10] - xs.data[181]) * f;
  ys.data[10] = ys.data[181] + (ys.data[10] - ys.data[181]) * f;
  WarpSlots(xs, ys, kAnchors, oldX, oldY, 3, kMoved, 2);
}
