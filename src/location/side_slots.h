// The side slot array: 202 points of a profile, first in the normalised
// side frame, at the end in photo pixels.
//   0 .. 99     named head points (52 of them filled by the side model fit)
//   100 .. 134  ear contour
//   135 .. 181  profile contour (upper search 135 .. 157, lower 156 .. 181)
//   182 .. 198  prior-map part (used by the crown correction only)
//   199 .. 201  three further ear points, copies of ear-contour slots
#pragma once

#include <cstdint>

constexpr int32_t kSideSlotCount = 202;
constexpr int32_t kSideModelPointCount = 134;
constexpr int32_t kSideFittedSlotCount = 182;  // slots the side model fit writes
constexpr int32_t kSideEarFirstSlot = 100;
constexpr int32_t kSideEarPointCount = 35;
constexpr int32_t kSideProfileFirstSlot = 135;
constexpr int32_t kSidePriorFirstSlot = 182;
constexpr int32_t kSidePriorPointCount = 17;

// The slot of side model point m (0 .. 133).
int32_t SideSlotOfModelPoint(int32_t m);
