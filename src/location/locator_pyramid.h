// The image pyramid of the face and profile searches and the feature maps
// of its levels.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/bitmap.h"
#include "foundation/gaussian_pyramid.h"
#include "foundation/grey_bitmap.h"

struct LocatorLevelMaps {
  QV_Bitmap orientation;
  QV_Bitmap rank;
  QV_Bitmap magnitude;
};

// Sets the pyramid up over the borrowed photo: the 3-tap kernel of the
// locators, levels shrinking by 1.26 (ratio 0.7936508), at most `levels`
// levels, no padding. Returns the level count the pyramid has.
int32_t BuildLocatorPyramid(QV_GaussianPyramid& pyramid, QV_Bitmap& photo, int32_t levels);

// The orientation, rank and magnitude maps of levels finest..coarsest,
// from each level's mean-grey image; entries of other levels stay empty.
void ComputeLevelMaps(QV_GaussianPyramid& pyramid, int32_t coarsest, int32_t finest,
                      std::vector<LocatorLevelMaps>& maps);

// Copies the window of width x height at (x, y) of the image, which must
// lie inside it, into the window image (allocated to that size when it
// has another).
void CutWindow(const QVGreyBitmapByte& image, int32_t x, int32_t y, int32_t width,
               int32_t height, QVGreyBitmapByte& window);
void CutWindow(const QVGreyBitmapFloat& image, int32_t x, int32_t y, int32_t width,
               int32_t height, QVGreyBitmapFloat& window);
