// The plausibility checks of the profile searches: the limits on the final
// alignment of a search's fit, the distance of the upper profile from the
// guide points, and the overlap of the lower part with the upper one.
#pragma once

#include <cstdint>

#include "location/side_guide_points.h"

class QVFloatVector;
class ZEPColourModelFitter;

// Limits on the four fit values (absolute rotation, scale deviation, x and
// y offset of the final alignment).
struct ProfileFitLimits {
  float rotation;
  float scale;
  float offsetX;
  float offsetY;
};

ProfileFitLimits UpperProfileLimits(bool automatic);
ProfileFitLimits LowerProfileLimits(bool automatic);

// True when every fit value of the searched fitter is within its limit (a
// value that is not a number is not). Beyond a limit on the final attempt
// (attempt > 2) raises ZEP_ERR_SIDE_PART.
bool ProfileFitAccepted(const ZEPColourModelFitter& search, const ProfileFitLimits& limits,
                        int32_t attempt);

// The upper profile (X 35 .. 57) lies near its guide points: point 41 within
// 13 (automatic 26) of "S8  " across, point 48 within 11 (22) of "S9  ".
bool UpperProfileNearGuides(const QVFloatVector& xs, const SideGuidePoints& guide,
                            bool automatic);

// Whether point 10 of the lower search (x10, y10) overlaps the saved upper-
// part point (sx, sy): it lies 13 or more to its left, or 7 or more above
// it, or (automatic) 4 or more to its right.
bool LowerPartOverlaps(float sx, float sy, float x10, float y10, bool automatic);
