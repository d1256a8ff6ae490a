// The image pyramid of the face and profile searches and the feature maps
// of its levels.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/bitmap.h"
#include "foundation/gaussian_pyramid.h"
#include "foundation/grey_bitmap.h"
#include "location/face_templates.h"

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
// from each level's mean-grey image (widened by `pad` pixels on every
// side, see PadByReplication); entries of other levels stay empty.
void ComputeLevelMaps(QV_GaussianPyramid& pyramid, int32_t coarsest, int32_t finest,
                      std::vector<LocatorLevelMaps>& maps, int32_t pad = 0);

// The image widened by `pad` pixels on every side, each new pixel a copy
// of the nearest pixel of the image (an empty image stays empty).
void PadByReplication(const QVGreyBitmapFloat& image, int32_t pad, QVGreyBitmapFloat& out);

// The byte images of the orientation, rank and magnitude maps of one
// level or image, and their face windows at one position.
struct FaceMapWindows {
  QVGreyBitmapByte orientation;
  QVGreyBitmapByte rank;
  QVGreyBitmapByte magnitude;
  QVGreyBitmapByte orientationWindow;
  QVGreyBitmapByte rankWindow;
  QVGreyBitmapByte magnitudeWindow;

  // The maps' third bytes.
  void SetMaps(const QV_Bitmap& orientationMap, const QV_Bitmap& rankMap,
               const QV_Bitmap& magnitudeMap);
  // The three 54 x 66 windows at (x, y), not equalised.
  void Cut(int32_t x, int32_t y);
  // The histogram scores of the three windows, in that order.
  void AddHistogramScores(const FaceWorkTable& t, const WindowGrid& g, float* accumulator) const;
};

// Copies the window of width x height at (x, y) of the image, which must
// lie inside it, into the window image (allocated to that size when it
// has another).
void CutWindow(const QVGreyBitmapByte& image, int32_t x, int32_t y, int32_t width,
               int32_t height, QVGreyBitmapByte& window);
void CutWindow(const QVGreyBitmapFloat& image, int32_t x, int32_t y, int32_t width,
               int32_t height, QVGreyBitmapFloat& window);
