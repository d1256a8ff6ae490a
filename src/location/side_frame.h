// The normalised side frame in which every search of a profile runs: the
// colour fitter's normalisation fixed by two photo points A and B at a
// distance of 125 with their midpoint at (centre, centre), the profile
// resampled into a (centre + extent + 1) pixels square image, and the
// Gaussian pyramid of that image, which the fitter (and every engine that
// searches) borrows.
#pragma once

#include <cstdint>

#include "foundation/bitmap.h"
#include "foundation/gaussian_pyramid.h"
#include "location/side_guide_points.h"

class ZEPColourModelFitter;

struct SideFrameLayout {
  int32_t centre;          // where the midpoint of A and B lands, x and y
  int32_t extent;          // pixels of the image past the midpoint
  int32_t pyramidSetting;  // the fitter's pyramid-level setting; levels = setting + 1
};

// The full analyses: "S8  " and "FB  ", 418 x 418, five levels.
constexpr SideFrameLayout kGuidedSideFrame{300, 117, 4};
// The profile search of automatic location: 918 x 918, six levels.
constexpr SideFrameLayout kLocatingSideFrame{500, 417, 5};

constexpr float kSideFrameDistance = 125.0f;

class SideFrame {
 public:
  SideFrame() = default;
  SideFrame(const SideFrame&) = delete;
  SideFrame& operator=(const SideFrame&) = delete;

  // Normalises the photo with A and B into image, builds the pyramid and
  // gives it to the fitter (its pyramid-level setting becomes the layout's).
  // Coincident A and B raise ZEP_ERR_DEGENERATE (from the fitter).
  void Build(ZEPColourModelFitter& fitter, const QV_Bitmap& photo, float ax, float ay, float bx,
             float by, const SideFrameLayout& layout);

  QV_Bitmap image;
  QV_GaussianPyramid pyramid;
  int32_t centre = 0;
};

// The seven guide points from photo pixels into the frame of the fitter's
// normalisation (midpoint at (centre, centre)) and back.
void GuidePointsToFrame(const ZEPColourModelFitter& fitter, int32_t centre,
                        SideGuidePoints& guide);
void GuidePointsToPhoto(const ZEPColourModelFitter& fitter, int32_t centre,
                        SideGuidePoints& guide);
