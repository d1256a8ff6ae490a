// The three colour-model searches of the profile contour, each with a
// fitter of its own that borrows the main fitter's pyramid and clusters:
// the upper profile (block 0 of the side model file, 23 points), the lower
// profile (block 1, 26 points) and the part fitted with the nine prior maps
// (block 5, 17 points; the maps are block 6). All in the normalised frame.
#pragma once

#include <cstdint>

#include "location/side_guide_points.h"

class QVFloatVector;
class ZEPColourModelFitter;

// The model file and the analysis mode of one full analysis.
struct SideModelSource {
  const char* path;        // "90009" with guide points given, "90012" otherwise
  uint8_t guidePointsGiven;
  bool automatic;          // the wider limits of automatic location
};

// X, Y 35 .. 57 := the upper profile. Returns false, with the main fitter's
// rejection flag (retryMarker) set, when the fit is beyond its limits;
// beyond them on the final attempt (attempt > 2) raises ZEP_ERR_SIDE_PART.
bool SearchUpperProfile(ZEPColourModelFitter& main, const SideGuidePoints& guide,
                        QVFloatVector& xs, QVFloatVector& ys, int32_t featureType,
                        int32_t attempt, const SideModelSource& model);

// X, Y 56 .. 81 := the lower profile (its points 10 .. 35); overlap := whether
// its point 10 overlaps the saved upper-part point (savedX, savedY). Limits
// as for the upper profile.
bool SearchLowerProfile(ZEPColourModelFitter& main, const SideGuidePoints& guide,
                        QVFloatVector& xs, QVFloatVector& ys, int32_t featureType,
                        int32_t attempt, const SideModelSource& model, float savedX,
                        float savedY, bool& overlap);

// Slots 182 .. 198 := the prior-map part, fitted with the region clusters of
// the prior map whose trial fitted best.
void SearchPriorMapPart(ZEPColourModelFitter& main, const SideGuidePoints& guide,
                        QVFloatVector& slotX, QVFloatVector& slotY, int32_t featureType,
                        const SideModelSource& model);

// Raises ZEP_ERR_MODEL_VERSION when the loaded part has no point at the
// anchor index its feature type reads.
void RequireAnchorInPart(const ZEPColourModelFitter& fitter);
