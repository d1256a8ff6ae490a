// Which colour costs an attempt of a profile search uses, decided by
// window tests of the main fitter at the guide points (normalised frame).
#pragma once

#include <cstdint>

#include "location/side_guide_points.h"

class ZEPColourModelFitter;

enum class ProfilePart { kUpper, kLower };

// Attempt k of the cascade: 0 chromaticity costs (1, 2, 3) when the windows
// beside "S9  " (type 1) and beside "S8  " (type 2; lower profile: beside
// "FB  ", type 3) lack the learnt chromaticity clusters; 1 RGB costs (4, 5,
// 22) when they lack the RGB clusters; 2 chromaticity costs when they lack
// the clusters window by window and at least one chromaticity cluster
// flag is clear after both tests; 3 the contrast costs (19, 20, 22) always.
// The automatic analysis tests the windows below the points. Attempt 4
// raises ZEP_ERR_SIDE_PART. An attempt that does not apply leaves the
// types as they were.
bool SelectProfileCosts(ZEPColourModelFitter& fitter, int32_t attempt, ProfilePart part,
                        bool automatic, const SideGuidePoints& guide, int32_t featureTypes[3]);
