// Refinement of a level's chosen profile window. The level search scores
// windows two pixels apart, samples every third pixel and lets each
// quadrant take its best score within two pixels, so its choice can lie a
// few level pixels (up to a tenth of the head's span) from the head; and a
// head up to half a level step larger or smaller than the window pulls the
// whole window towards its more distinct upper half. The refinement scores
// every window within a small radius of the choice on every pixel,
// equalised as the model's windows were, finds the best position of the
// upper half (rows 0..42) and of the lower half (rows 43..85) on their
// own, and centres the window between them.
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

// Negated model scores of the window at (x, y) over all pixels of its
// upper and lower half: 4 / A_c times the histogram votes plus 1 / B_c
// times the template score of channels 0..2 (lower is better). The window
// must lie inside the maps.
struct ProfileHalfScores {
  float upper = 0.0f;
  float lower = 0.0f;
};
ProfileHalfScores ProfileWindowScores(const ZEPProfileModel& model, const ProfileLevelMaps& maps,
                                      int32_t x, int32_t y);

// Windows whose left column lies in [x0, x1) and top row in [y0, y1).
struct ProfileWindowRange {
  int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

// The refined position of the window chosen at (x, y), which must lie in
// the range: the mean of the best positions of the two halves among the
// windows of the range within `radius` pixels in x and y (of equal scores
// the first in scan order, rows outer), so it may fall on half pixels.
void RefineProfileWindow(const ZEPProfileModel& model, const ProfileLevelMaps& maps,
                         const ProfileWindowRange& range, int32_t radius, int32_t x, int32_t y,
                         double* refinedX, double* refinedY);
