// The named points of a profile: the located slots of the side slot array
// (photo pixels, the photo's own orientation) under their "FUND" tags,
// right-profile tags for view kind 2 and left-profile tags for every other
// kind. Slots 6-9, 24, 31-36, 40-44, 46-48, 51-54, 56, 61-63, 65-69, 72,
// 73, 77-79, 81, 86, 88, 91, 92, 94-99 and 182-198 are not written.
#pragma once

#include <cstdint>

class QVFloatVector;
class QVSG_FPCOORDS;

constexpr int32_t kSideWrittenPointCount = 137;

// Makes the set a "FUND" set (kept when it is one) and writes the 137 slots
// with z 0 and w 1. Vectors of fewer than 202 values raise
// ZEP_ERR_SIZE_MISMATCH.
void WriteSidePoints(const QVFloatVector& xs, const QVFloatVector& ys, QVSG_FPCOORDS& pointSet,
                     uint8_t viewKind);

// The tag of slot s written for a profile (right or left), 0 for a slot that
// is not written.
uint32_t SidePointTag(int32_t slot, bool rightProfile);
