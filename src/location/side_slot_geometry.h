// Small geometry of the side slot array shared by the corrections.
#pragma once

#include <cstdint>

#include "foundation/float_vector.h"

class ZEPShapeModelSearch;

// Raises ZEP_ERR_SIZE_MISMATCH unless both vectors hold the 202 slots.
void RequireSideSlots(const QVFloatVector& xs, const QVFloatVector& ys);

float SlotDistance(const QVFloatVector& xs, const QVFloatVector& ys, int32_t a, int32_t b);

// The radial warp (kernel r + 0.001 with an affine part) that takes the
// slots `anchors` from their old positions (oldX, oldY, one per anchor) to
// their current ones moves the slots `moved`.
void WarpSlots(QVFloatVector& xs, QVFloatVector& ys, const int32_t* anchors, const float* oldX,
               const float* oldY, int32_t anchorCount, const int32_t* moved,
               int32_t movedCount);

// The side model's mean shape (134 points), centred on its mean when
// centred is set, aligned by AlignSimilarity onto the targets (model point
// modelPoints[i] onto (targetX[i], targetY[i]), weight 1; every other point
// weight 0). The aligned shape goes to outX, outY. A model that is not a
// 134-point model raises ZEP_ERR_SIZE_MISMATCH.
void AlignSideMeanShape(const ZEPShapeModelSearch& sideModel, bool centred,
                        const int32_t* modelPoints, const float* targetX, const float* targetY,
                        int32_t count, QVFloatVector& outX, QVFloatVector& outY);
