// The 84 x 86 profile windows of a right profile as the profile locator
// sees them when it lies on the head: "S8  " at window pixel (71, 40) and
// "FB  " at (71, 72).
//
// Locator windows come from the locator's pyramid of the padded photo,
// scaled so that the vertical distance of "S8  " and "FB  " spans 32 window
// rows and their midpoint lands on (71, 56); no rotation, as the locator
// slides an upright window. Feature windows come from the small upright
// cut-out that the automatic side analysis scores (the padded photo
// normalised by "S8  " and "FB  ", level 2 of its pyramid normalised again
// at distance 31.25, the 104 x 106 block at (94, 110)).
//
// Values are as the scores read them: orientation (255 for none); rank,
// equalised over the window in rows 0..42 and as mapped below them (the
// score grid of the lower quadrants never meets the equalisation grid);
// gradient magnitude equalised by quadrants; the colour-cell map; and the
// gradient magnitude as mapped.
#pragma once

#include <array>

#include "foundation/bitmap.h"
#include "location/profile_model.h"

namespace modeltrain {

using ProfileWindow = std::array<float, kProfileWindowPixels>;

struct LocatorWindows {
  ProfileWindow orientation{};
  ProfileWindow rank{};
  ProfileWindow magnitude{};
};

struct FeatureWindows {
  ProfileWindow cells{};
  ProfileWindow magnitude{};     // as mapped
  ProfileWindow equalised{};     // equalised by quadrants
};

// The locator windows of the photo with "S8  " at (ax, ay) and "FB  " at
// (bx, by) (photo pixels), the pair spanning `span` times the window's 32
// rows about its midpoint (1: exactly; the search meets heads up to half a
// level step, a factor of about 1.12, larger or smaller than its windows).
// False when "FB  " does not lie below "S8  " or the window leaves the
// level.
bool CutLocatorWindows(const QV_Bitmap& photo, double ax, double ay, double bx, double by,
                       double span, LocatorWindows* out);

// The feature windows of the same photo. False when the points coincide.
bool CutFeatureWindows(const QV_Bitmap& photo, double ax, double ay, double bx, double by,
                       FeatureWindows* out);

// The small upright cut-out (104 x 106) of the photo that the profile
// features are scored on, "S8  " and "FB  " at (81, 49.375) and
// (81, 80.625).
void SmallProfileCutOut(const QV_Bitmap& photo, double ax, double ay, double bx, double by,
                        QV_Bitmap* block);

}  // namespace modeltrain
