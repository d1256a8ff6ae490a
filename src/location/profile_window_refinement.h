// Refinement of a level's chosen profile window. The level search scores
// windows two pixels apart, samples every third pixel and lets each
// quadrant take its best score within two pixels, so its choice can lie a
// few level pixels (up to a tenth of the head's span) from the head. The
// refinement scores every window within a small radius of the choice on
// every pixel, equalised as the model's windows were, without the
// quadrants' slack, and keeps the best.
#pragma once

#include <cstdint>

#include "foundation/grey_bitmap.h"
#include "location/profile_model.h"

// The orientation, rank and gradient-magnitude maps of one level.
struct ProfileLevelMaps {
  const QVGreyBitmapFloat* orientation = nullptr;
  const QVGreyBitmapFloat* rank = nullptr;
  const QVGreyBitmapFloat* magnitude = nullptr;
};

// The negated model score of the window at (x, y) over all its pixels:
// 4 / A_c times the histogram votes plus 1 / B_c times the template score
// of channels 0..2 (lower is better). The window must lie inside the maps.
float ProfileWindowScore(const ZEPProfileModel& model, const ProfileLevelMaps& maps, int32_t x,
                         int32_t y);

// Moves (x, y) to the best-scoring window within `radius` pixels in x and
// y whose left column lies in [x0, x1) and top row in [y0, y1); of equal
// scores the first in scan order (rows outer) wins. (x, y) itself must lie
// in the range.
struct ProfileWindowRange {
  int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};
void RefineProfileWindow(const ZEPProfileModel& model, const ProfileLevelMaps& maps,
                         const ProfileWindowRange& range, int32_t radius, int32_t* x, int32_t* y);
