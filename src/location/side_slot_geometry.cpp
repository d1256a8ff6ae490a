/*
 * Moves side slots so that they follow other slots, and fits the side model's mean shape to chosen
 * targets. WarpSlots works in place on the slot vectors, while AlignSideMeanShape fills separate
 * outputs and touches no slots. Slot and model-point indices are used as given, so they must lie
 * in range.
 */
#include "location/side_slot_geometry.h"

#include <cmath>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"
#include "foundation/qv_matrix.h"
#include "location/side_slots.h"
#include "shapemodel/shape_model_search.h"
#include "shapemodel/similarity_alignment.h"

void RequireSideSlots(const QVFloatVector& xs, const QVFloatVector& ys) {
  if (xs.count < kSideSlotCount || ys.count < kSideSlotCount) RaiseError(ZEP_ERR_SIZE_MISMATCH);
}

float SlotDistance(const QVFloatVector& xs, const QVFloatVector& ys, int32_t a, int32_t b) {
  const float dx = xs.data[a] - xs.data[b];
  const float dy = ys.data[a] - ys.data[b];
  return std::sqrt(dx * dx + dy * dy);
}

void WarpSlots(QVFloatVector& xs, QVFloatVector& ys, const int32_t* anchors, const float* oldX,
               const float* oldY, int32_t anchorCount, const int32_t* moved,
               int32_t movedCount) {
  QVFloatVector sourceX(anchorCount, true), sourceY(anchorCount, true);
  QVFloatVector targetX(anchorCount, true), targetY(anchorCount, true);
  // The anchors must already be at their new places in xs and ys, with the old places saved by the
  // caller beforehand.
  for (int32_t i = 0; i < anchorCount; ++i) {
    sourceX.data[i] = oldX[i];
    sourceY.data[i] = oldY[i];
    targetX.data[i] = xs.data[anchors[i]];
    targetY.data[i] = ys.data[anchors[i]];
  }
  QV_MATRIX coefficients;
  ZEPColourModelFitter::FitRadialWarp(sourceX, sourceY, targetX, targetY, coefficients);
  ShapeSearchHolder warp;
  if (warp.engine == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  QVFloatVector px(1, true), py(1, true), outX(1, true), outY(1, true);
  // Each slot is read, warped and written back on its own, so a slot listed twice in moved would
  // be warped twice. The fit is unaffected by these writes because it used copies of the anchors.
  for (int32_t i = 0; i < movedCount; ++i) {
    px.data[0] = xs.data[moved[i]];
    py.data[0] = ys.data[moved[i]];
    warp.engine->ApplyRadialWarp(sourceX, sourceY, px, py, outX, outY, coefficients);
    xs.data[moved[i]] = outX.data[0];
    ys.data[moved[i]] = outY.data[0];
  }
}

void AlignSideMeanShape(const ZEPShapeModelSearch& sideModel, bool centred,
                        const int32_t* modelPoints, const float* targetX, const float* targetY,
                        int32_t count, QVFloatVector& outX, QVFloatVector& outY) {
  if (sideModel.meanX.count != kSideModelPointCount ||
      sideModel.meanY.count != kSideModelPointCount) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  outX.Resize(kSideModelPointCount, false);
  outY.Resize(kSideModelPointCount, false);
  const float mx = centred ? sideModel.meanX.Mean() : 0.0f;
  const float my = centred ? sideModel.meanY.Mean() : 0.0f;
  outX.SetSum(sideModel.meanX, -mx);
  outY.SetSum(sideModel.meanY, -my);
  QVFloatVector goalX(kSideModelPointCount, true), goalY(kSideModelPointCount, true);
  QVFloatVector weights(kSideModelPointCount, true);
  // Points not listed keep weight 0, so their goal of (0, 0) does not pull on the fit. A model
  // point listed twice keeps only its last target, still with weight 1.
  for (int32_t i = 0; i < count; ++i) {
    const int32_t m = modelPoints[i];
    goalX.data[m] = targetX[i];
    goalY.data[m] = targetY[i];
    weights.data[m] = 1.0f;
  }
  // outX and outY are both input and result here, so the mean shape must be in them before the
  // call.
  AlignSimilarity(goalX, goalY, outX, outY, weights);
}
