/*
 * Rejects side guide points whose relative positions are impossible, raising an error on the first
 * check that fails. Finiteness is tested first because comparisons with NaN are false, so such a
 * point would otherwise pass.
 */
#include "location/side_point_layout.h"

#include <cmath>

#include "foundation/error_model.h"

namespace {

// Accepted layouts satisfy, in x, S3 < FT < eye < S8 < S9 and, in y, FT < S3 < ear < FB, among
// others. A gap of exactly 1 passes: ear x 99 with S9 x 100 is accepted, 99.5 is not.
bool LayoutBroken(const SideGuidePoints& g) {
  const auto x = [&g](int32_t i) { return static_cast<double>(g.x[i]); };
  const auto y = [&g](int32_t i) { return static_cast<double>(g.y[i]); };
  if (x(kGuideEar) > x(kGuideS9) - 1) return true;
  return x(kGuideS3) > x(kGuideFT) - 1 || y(kGuideFT) + 1 > y(kGuideS3) ||
         x(kGuideFT) > x(kGuideS8) - 1 || y(kGuideFT) > y(kGuideS8) - 1 ||
         x(kGuideEar) + 1 > x(kGuideS8) || y(kGuideS8) > y(kGuideEar) - 1 ||
         x(kGuideS3) + 1 > x(kGuideEar) || y(kGuideS3) + 1 > y(kGuideEar) ||
         x(kGuideEar) + 1 > x(kGuideFB) || y(kGuideEar) + 1 > y(kGuideFB) ||
         x(kGuideS8) + 1 > x(kGuideS9) || y(kGuideS9) > y(kGuideFB) - 1 ||
         y(kGuideS8) + 1 > y(kGuideS9) || x(kGuideEye) + 1 > x(kGuideS8) ||
         x(kGuideFT) + 1 > x(kGuideEye) || x(kGuideEar) + 1 > x(kGuideEye) ||
         y(kGuideEye) > y(kGuideEar) - 1 || y(kGuideEye) > y(kGuideS9) - 1 ||
         y(kGuideFT) + 1 > y(kGuideEye);
}

}  // namespace

void CheckPointLayout(const SideGuidePoints& guide) {
  for (int32_t i = 0; i < kSideGuideCount; ++i) {
    if (!std::isfinite(guide.x[i]) || !std::isfinite(guide.y[i])) RaiseError(ZEP_ERR_SIDE_LAYOUT);
  }
  if (LayoutBroken(guide)) RaiseError(ZEP_ERR_SIDE_LAYOUT);
}
