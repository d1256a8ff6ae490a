// The corrections of the side slot array that predict slots from the side
// shape model (block 3, 134 points, model point m at SideSlotOfModelPoint(m)).
#include <cmath>
#include <initializer_list>

#include "arraylib/polyline_resampling.h"
#include "foundation/elementary_functions.h"
#include "foundation/error_model.h"
#include "foundation/float_vector.h"
#include "foundation/qv_matrix.h"
#include "location/side_corrections.h"
#include "location/side_slot_geometry.h"
#include "location/side_slots.h"
#include "shapemodel/shape_model_search.h"

namespace {

// Aligns the mean shape onto the slots of the given model points.
void AlignOntoOwnSlots(const ZEPShapeModelSearch& model, bool centred, const QVFloatVector& xs,
                       const QVFloatVector& ys, const int32_t* modelPoints, int32_t count,
                       QVFloatVector& outX, QVFloatVector& outY) {
  // The buffers hold one target per model point, so count must not exceed kSideModelPointCount.
  float tx[kSideModelPointCount];
  float ty[kSideModelPointCount];
  for (int32_t i = 0; i < count; ++i) {
    const int32_t slot = SideSlotOfModelPoint(modelPoints[i]);
    tx[i] = xs.data[slot];
    ty[i] = ys.data[slot];
  }
  AlignSideMeanShape(model, centred, modelPoints, tx, ty, count, outX, outY);
}

void TakeModelPoint(QVFloatVector& xs, QVFloatVector& ys, const QVFloatVector& mx,
                    const QVFloatVector& my, int32_t m) {
  const int32_t slot = SideSlotOfModelPoint(m);
  xs.data[slot] = mx.data[m];
  ys.data[slot] = my.data[m];
}

void AverageWithModelPoint(QVFloatVector& xs, QVFloatVector& ys, const QVFloatVector& mx,
                           const QVFloatVector& my, int32_t m) {
  const int32_t slot = SideSlotOfModelPoint(m);
  xs.data[slot] = (xs.data[slot] + mx.data[m]) * 0.5f;
  ys.data[slot] = (ys.data[slot] + my.data[m]) * 0.5f;
}

// The first prior-map slot (182 .. 191) nearest to slot s; s is kept from
// lying to its left.
void KeepRightOfPriorSlot(QVFloatVector& xs, QVFloatVector& ys, int32_t s) {
  int32_t nearest = kSidePriorFirstSlot;
  float best = 0.0f;
  for (int32_t p = kSidePriorFirstSlot; p < kSidePriorFirstSlot + 10; ++p) {
    const float d = SlotDistance(xs, ys, s, p);
    // The first candidate sets the distance, and the strict comparison keeps the earlier slot on a
    // tie.
    if (p == kSidePriorFirstSlot || d < best) {
      best = d;
      nearest = p;
    }
  }
  // Changes x alone: a slot at x 90 whose nearest prior slot is at 96 moves to 96, while one at
  // 100 stays.
  if (xs.data[s] < xs.data[nearest]) xs.data[s] = xs.data[nearest];
}

// Fits the side model to five pinned points (the crown refit).
void FitCrown(ZEPShapeModelSearch& model, const QVFloatVector& xs, const QVFloatVector& ys,
              const SideGuidePoints& guide) {
  const float px[] = {guide.x[kGuideS3], guide.x[kGuideFT], xs.data[140], xs.data[149],
                      xs.data[173]};
  const float py[] = {guide.y[kGuideS3], guide.y[kGuideFT], ys.data[140], ys.data[149],
                      ys.data[173]};
  // Model points in the order of px and py: 8 and 0 take the guide's S3 and FT, and 92, 101 and
  // 125 belong to slots 140, 149 and 173, each 48 higher.
  const float index[] = {8, 0, 92, 101, 125};
  // These settings stay in the engine, so it should not be reused for a step that expects the
  // model as loaded.
  model.iterationsPerLevel = 1;
  model.usePinnedPoints = 1;
  model.pinnedX.Resize(5, false);
  model.pinnedY.Resize(5, false);
  model.pinnedIndex.Resize(5, false);
  for (int32_t i = 0; i < 5; ++i) {
    model.pinnedX.data[i] = px[i];
    model.pinnedY.data[i] = py[i];
    model.pinnedIndex.data[i] = index[i];
  }
  model.mahalanobisLimit = 3.0f;
  model.uniformWeights = 0;
  model.fit.pose.tx = model.meanX.Mean();
  model.fit.pose.ty = model.meanY.Mean();
  model.FitToPoints();
  // CorrectCrown reads result points 6, 7 and 20, so a result of another size must stop here.
  if (model.resultX.count != kSideModelPointCount) RaiseError(ZEP_ERR_SIZE_MISMATCH);
}

// Index of the first sample among rows first .. last - 1 whose coordinate
// (column) is nearest to value.
int32_t NearestSampleBy(const QV_MATRIX& samples, int32_t last, int32_t column, float value) {
  // The strict comparison returns the earliest of equally near rows. With last = 0 the result is
  // row 0, so the caller must make sure that the matrix has rows.
  int32_t best = 0;
  float bestDistance = 0.0f;
  for (int32_t i = 0; i < last; ++i) {
    const float d = std::fabs(samples(i, column) - value);
    if (i == 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace

void PredictUpperProfileSlots(ZEPShapeModelSearch& sideModel, QVFloatVector& xs,
                              QVFloatVector& ys) {
  RequireSideSlots(xs, ys);
  static const int32_t kTargets[] = {89, 90, 91, 92};
  QVFloatVector mx, my;
  // Places the mean shape by four neighbouring profile points, then takes over model points 12 and
  // 45 completely, without averaging.
  AlignOntoOwnSlots(sideModel, true, xs, ys, kTargets, 4, mx, my);
  TakeModelPoint(xs, ys, mx, my, 12);
  TakeModelPoint(xs, ys, mx, my, 45);
}

// Refits the crown when the guide points lie inside the fitted outline, derives new guide points
// from the refitted line, and rebuilds the crown slots from them. The new FT and S3 also go back
// to the caller through guide.
void CorrectCrown(ZEPShapeModelSearch& fitModel, ZEPShapeModelSearch& alignModel,
                  QVFloatVector& xs, QVFloatVector& ys, SideGuidePoints& guide) {
  RequireSideSlots(xs, ys);
  // FT below slot 0, or S3 to the right of slot 12, means that the outline reaches beyond the
  // guide points.
  if (guide.y[kGuideFT] > ys.data[0] || guide.x[kGuideS3] > xs.data[12]) {
    FitCrown(fitModel, xs, ys, guide);
    xs.data[12] = guide.x[kGuideS3];
    ys.data[12] = guide.y[kGuideS3];
    xs.data[0] = guide.x[kGuideFT];
    ys.data[0] = guide.y[kGuideFT];
    xs.data[10] = fitModel.resultX.data[6];
    ys.data[10] = fitModel.resultY.data[6];
    xs.data[11] = fitModel.resultX.data[7];
    ys.data[11] = fitModel.resultY.data[7];
    const float h = fitModel.resultX.data[20];

    // The slots are listed in their order along the outline, from the back of the crown over the
    // top to the forehead, so that resampling follows one continuous line.
    static const int32_t kLine[] = {10, 11, 12, 0, 135, 139};
    QV_MATRIX line(6, 2);
    for (int32_t i = 0; i < 6; ++i) {
      line(i, 0) = xs.data[kLine[i]];
      line(i, 1) = ys.data[kLine[i]];
    }
    QV_MATRIX samples;
    ResampleBySpacing(line, 10.0f, samples);
    const int32_t n = samples.Rows();
    if (n >= 2) {
      // The line can pass the eye's height at both ends, so the search is limited to the first
      // half, which starts at slot 10; of 40 samples, rows 0 to 19 are compared.
      const int32_t atEye = NearestSampleBy(samples, n / 2, 1, guide.y[kGuideEye]);
      const float s3x = samples(atEye, 0) + 5.0f;
      // Finds the line's height 25 pixels left of model point 20, comparing x over the whole line.
      // The new FT is then set 5 pixels below that sample, as y grows downward.
      const int32_t atTop = NearestSampleBy(samples, n, 0, h - 25.0f);
      guide.x[kGuideFT] = h - 25.0f;
      guide.y[kGuideFT] = samples(atTop, 1) + 5.0f;
      guide.x[kGuideS3] = s3x;
      guide.y[kGuideS3] = guide.y[kGuideEye];
    }
    // The slots must take the new guide points before the alignments, which use them as targets
    // for model points 8 and 0. With fewer than two samples the guide points are unchanged here.
    xs.data[12] = guide.x[kGuideS3];
    ys.data[12] = guide.y[kGuideS3];
    xs.data[0] = guide.x[kGuideFT];
    ys.data[0] = guide.y[kGuideFT];

    static const int32_t kThree[] = {8, 0, 87};
    QVFloatVector mx, my;
    AlignOntoOwnSlots(alignModel, false, xs, ys, kThree, 3, mx, my);
    // The alignment on three points replaces five crown slots. The second one, with two more
    // targets, is averaged into model points 6 and 7, so those end halfway between both
    // predictions.
    for (int32_t m : {9, 10, 11, 6, 7}) TakeModelPoint(xs, ys, mx, my, m);
    static const int32_t kFive[] = {8, 0, 87, 101, 127};
    AlignOntoOwnSlots(alignModel, false, xs, ys, kFive, 5, mx, my);
    AverageWithModelPoint(xs, ys, mx, my, 6);
    AverageWithModelPoint(xs, ys, mx, my, 7);
  }
  // Runs even when no refit was needed, so slots 10 and 11 are held against the prior-map part in
  // either case.
  KeepRightOfPriorSlot(xs, ys, 10);
  KeepRightOfPriorSlot(xs, ys, 11);
}

void PredictForeheadSlots(ZEPShapeModelSearch& sideModel, QVFloatVector& xs, QVFloatVector& ys) {
  RequireSideSlots(xs, ys);
  static const int32_t kTargets[] = {0, 87};
  QVFloatVector mx, my;
  AlignOntoOwnSlots(sideModel, false, xs, ys, kTargets, 2, mx, my);
  // Averaging keeps half of the present position: a slot at x 100 with a prediction of 110 goes to
  // 105. A repeated call would pull it further toward the model.
  AverageWithModelPoint(xs, ys, mx, my, 10);
  AverageWithModelPoint(xs, ys, mx, my, 11);
}

bool CorrectEyeRegion(ZEPShapeModelSearch& sideModel, QVFloatVector& xs, QVFloatVector& ys,
                      const SideGuidePoints& guide) {
  RequireSideSlots(xs, ys);
  float nearest = 0.0f;
  for (int32_t s = kSideProfileFirstSlot; s < kSideFittedSlotCount; ++s) {
    const float d = qvmath::Hypot(xs.data[s] - guide.x[kGuideEye], ys.data[s] - guide.y[kGuideEye]);
    if (s == kSideProfileFirstSlot || d < nearest) nearest = d;
  }
  // A profile slot within 31 pixels of the eye guide point counts as a good fit, and the slots
  // stay as they are.
  if (!(nearest > 31.0f)) return false;
  int32_t profile[kSideFittedSlotCount - kSideProfileFirstSlot];
  // The targets are the model points from 87 on, one for each fitted profile slot, so the whole
  // profile places the mean shape.
  for (int32_t i = 0; i < kSideFittedSlotCount - kSideProfileFirstSlot; ++i) profile[i] = 87 + i;
  QVFloatVector mx, my;
  AlignOntoOwnSlots(sideModel, true, xs, ys, profile, kSideFittedSlotCount - kSideProfileFirstSlot,
                    mx, my);
  // Replaces x alone; the heights stay as fitted. The true result keeps RunFullSideAnalysis from
  // writing the eye guide point into slot 39.
  for (int32_t m : {28, 30, 31, 38, 39, 48}) xs.data[SideSlotOfModelPoint(m)] = mx.data[m];
  return true;
}
