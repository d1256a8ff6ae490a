/*
 * Decides by fixed thresholds whether the result of a finished profile search can be used. A limit
 * set is chosen by mode and held against the fitter's four fit values, while the other tests
 * compare single points with guide points or with a point saved earlier. No state is kept between
 * calls.
 */
#include "location/side_profile_checks.h"

#include <cmath>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"
#include "foundation/float_vector.h"

namespace {

bool Within(float value, float limit) { return std::fabs(value) <= limit; }

}  // namespace

ProfileFitLimits UpperProfileLimits(bool automatic) {
  return automatic ? ProfileFitLimits{0.3f, 0.5f, 22.0f, 27.0f}
                   : ProfileFitLimits{0.3f, 0.5f, 11.0f, 13.5f};
}

ProfileFitLimits LowerProfileLimits(bool automatic) {
  return automatic ? ProfileFitLimits{0.22f, 0.22f, 32.0f, 25.0f}
                   : ProfileFitLimits{0.22f, 0.22f, 16.0f, 12.5f};
}

bool ProfileFitAccepted(const ZEPColourModelFitter& search, const ProfileFitLimits& limits,
                        int32_t attempt) {
  const bool accepted = Within(search.fitAngle, limits.rotation) &&
                        Within(search.fitScaleError, limits.scale) &&
                        Within(search.fitOffsetX, limits.offsetX) &&
                        Within(search.fitOffsetY, limits.offsetY);
  // Up to attempt 2 a misfit only returns false; from 3 on it raises.
  if (!accepted && attempt > 2) RaiseError(ZEP_ERR_SIDE_PART);
  return accepted;
}

bool UpperProfileNearGuides(const QVFloatVector& xs, const SideGuidePoints& guide,
                            bool automatic) {
  if (xs.count < 49) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  const double acrossS8 = std::fabs(static_cast<double>(xs.data[41]) - guide.x[kGuideS8]);
  const float acrossS9 = std::fabs(xs.data[48] - guide.x[kGuideS9]);
  return acrossS8 <= (automatic ? 26.0 : 13.0) && acrossS9 <= (automatic ? 22.0f : 11.0f);
}

bool LowerPartOverlaps(float sx, float sy, float x10, float y10, bool automatic) {
  // With (sx, sy) = (100, 200) and point 10 at (90, 195) the differences are 10 and -5, so nothing
  // overlaps; at y10 = 193 the second is -7 and it does.
  const bool near = sx - x10 < 13.0f && y10 - sy > -7.0f && (!automatic || sx - x10 > -4.0f);
  return !near;
}
