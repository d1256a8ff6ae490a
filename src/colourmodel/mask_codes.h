// The codes the fitter writes into a label mask (one byte a pixel, 0 =
// untouched). 180 (inside a contour polygon, in a working mask) and 13 (no
// chromaticity cluster near; or a row above a contour's ends) are in
// region_sampling.h.
//
// 128: the pixel matches a chromaticity cluster; or the colour class that
//      dominates the reference areas inside a contour polygon.
// 200: a pixel of code 254 that matches a chromaticity cluster; a pixel of
//      code 128 that matches a region cluster.
// 254: the other colour class inside a contour polygon; a pixel of code 13
//      that matches a region cluster.
#pragma once

#include <cstdint>

constexpr uint8_t kMaskChromaMatch = 128;
constexpr uint8_t kMaskSecondMatch = 200;
constexpr uint8_t kMaskMinorityClass = 254;
