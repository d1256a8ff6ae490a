/*
 * Drives shape model engines in two ways for a side view: stepwise searches on an image pyramid
 * for the ear, and fits to pinned points for the outline and the whole side shape. The ear
 * searches fill values 0 .. 34 of the shared profile vectors; the outline fit reads the values
 * after them, and the side fit takes both plus the outline's result, so it comes after the other
 * two. Searches and fits configure the engine passed in, start from its mean shape and copy the
 * result out. The example check then works on the slots alone and rewrites them only when no
 * example is near.
 */
#include "location/side_model_fits.h"

#include <cmath>
#include <memory>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"
#include "foundation/float_vector.h"
#include "foundation/qv_matrix.h"
#include "location/image_analysis_side.h"
#include "location/side_slot_geometry.h"
#include "location/side_slots.h"
#include "shapemodel/shape_model_search.h"
#include "shapemodel/similarity_alignment.h"

namespace {

// A minimum, not an exact size: longer vectors pass. Callers index the data directly up to n - 1
// afterwards.
void RequireCount(const QVFloatVector& v, int32_t n) {
  if (v.count < n) RaiseError(ZEP_ERR_SIZE_MISMATCH);
}

// Here the count must match exactly, because point numbers are fixed per model; an engine loaded
// with another model is stopped before its points are misread.
void RequireModelPoints(const ZEPShapeModelSearch& engine, int32_t n) {
  if (engine.meanX.count != n || engine.meanY.count != n) RaiseError(ZEP_ERR_SIZE_MISMATCH);
}

// The pose translation that puts the mean shape's point 0 on (px, py).
void PlaceMeanAt(ZEPShapeModelSearch& engine, float px, float py) {
  // The translation places the centre of the mean shape, so point 0's distance from that centre is
  // taken off. With a mean x of 50, point 0 at 30 and px 100, tx is 120; point 0 lies 20 before
  // the centre and lands on 100, given no rotation and scale 1.
  engine.fit.pose.tx = engine.meanX.Mean() + px - engine.meanX.data[0];
  engine.fit.pose.ty = engine.meanY.Mean() + py - engine.meanY.data[0];
}

// The translation equals the mean shape's own centre, so the fit starts with that shape where its
// stored coordinates put it.
void CentreMean(ZEPShapeModelSearch& engine) {
  engine.fit.pose.tx = engine.meanX.Mean();
  engine.fit.pose.ty = engine.meanY.Mean();
}

// Sizes the three parallel pin vectors; the caller must then fill every entry 0 .. count - 1 with
// Pin, which does no range check.
void SetPins(ZEPShapeModelSearch& engine, int32_t count) {
  engine.usePinnedPoints = 1;
  engine.pinnedX.Resize(count, true);
  engine.pinnedY.Resize(count, true);
  engine.pinnedIndex.Resize(count, true);
}

void Pin(ZEPShapeModelSearch& engine, int32_t p, float x, float y, int32_t modelPoint) {
  engine.pinnedX.data[p] = x;
  engine.pinnedY.data[p] = y;
  // The index shares the float vector type of the coordinates; point numbers this small are held
  // exactly.
  engine.pinnedIndex.data[p] = static_cast<float>(modelPoint);
}

void RequireResult(const ZEPShapeModelSearch& engine, int32_t n) {
  if (engine.resultX.count < n || engine.resultY.count < n) RaiseError(ZEP_ERR_SIZE_MISMATCH);
}

// (x, y) := the first n points of the engine's result.
void TakeResult(const ZEPShapeModelSearch& engine, int32_t n, QVFloatVector& x,
                QVFloatVector& y) {
  RequireResult(engine, n);
  x.Resize(n, false);
  y.Resize(n, false);
  for (int32_t i = 0; i < n; ++i) {
    x.data[i] = engine.resultX.data[i];
    y.data[i] = engine.resultY.data[i];
  }
}

}  // namespace

// Allows iterationsPerLevel + 1 steps on each level from startLevel down to 0, plus one. The ear
// settings, start level 1 and 3 iterations, give 2 * 4 + 1 = 9.
int32_t SearchStepBound(int32_t startLevel, int32_t iterationsPerLevel) {
  return (startLevel + 1) * (iterationsPerLevel + 1) + 1;
}

namespace {

void SetEarSearch(ZEPShapeModelSearch& ear, QVPyramid& pyramid) {
  RequireModelPoints(ear, kSideEarPointCount);
  ear.halfPixelShift = 0;
  ear.profileMode = 2;
  ear.firstJetLevel = 2;
  ear.searchHalfWidth = 8.0f;
  ear.tangentialRange = 4;
  ear.mahalanobisLimit = 3.0f;
  ear.iterationsPerLevel = 3;
  ear.startLevel = 1;
  ear.useJets = 1;
  ear.candidateStep = 4;
  ear.TransposeJetTables();
  // The engine keeps a pointer, not a copy, so the pyramid must outlive every search run with this
  // setup.
  ear.activePyramid = &pyramid;
}

// One ear search from the engine's current pose; the found ear into
// (foundX, foundY).
void RunEarSearch(ZEPShapeModelSearch& ear, QVFloatVector& foundX, QVFloatVector& foundY) {
  ear.score = 0.0f;
  ear.InitSearch();
  const int32_t bound = SearchStepBound(ear.startLevel, ear.iterationsPerLevel);
  int32_t steps = 0;
  while (ear.SearchStep() != 1) {
    // Only unfinished steps are counted. With a bound of 9 a search may still finish on its ninth
    // call; a ninth call that leaves it unfinished raises the error instead of looping on.
    if (++steps >= bound) RaiseError(ZEP_ERR_SEARCH_LEVEL);
  }
  // Copying the points out lets the caller keep them while the engine runs its next search.
  TakeResult(ear, kSideEarPointCount, foundX, foundY);
}

// Rotation and scale of the found ear, centred, aligned onto the mean ear;
// false for an ear collapsed onto one point or not finite.
bool EarPose(const ZEPShapeModelSearch& ear, const QVFloatVector& foundX,
             const QVFloatVector& foundY, float& rotation, float& scale) {
  QVFloatVector centredX(kSideEarPointCount, true), centredY(kSideEarPointCount, true);
  // Both coordinates are moved to mean 0, so that position plays no part and the alignment yields
  // just rotation and scale.
  centredX.SetSum(foundX, -foundX.Mean());
  centredY.SetSum(foundY, -foundY.Mean());
  const float spread = centredX.MeanAbs() + centredY.MeanAbs();
  // A zero spread means all points coincide, which leaves no scale or angle to measure. The
  // outputs stay untouched on this path.
  if (!std::isfinite(spread) || !(spread > 0.0f)) return false;
  QVFloatVector weights(kSideEarPointCount, true);
  for (int32_t i = 0; i < kSideEarPointCount; ++i) weights.data[i] = 1.0f;
  const SimilarityPose pose = AlignSimilarity(ear.meanX, ear.meanY, centredX, centredY, weights);
  rotation = pose.angle;
  scale = pose.scale;
  return true;
}

// Checks the output vectors, sets the ear search on the pyramid and places
// the mean ear at the ear guide point (gx, gy).
void StartEarSearch(ZEPShapeModelSearch& ear, QVPyramid& pyramid, float gx, float gy,
                    const QVFloatVector& xs, const QVFloatVector& ys) {
  RequireCount(xs, kProfileVectorCount);
  RequireCount(ys, kProfileVectorCount);
  // The setup comes before the placement because it checks the model's point count, and
  // PlaceMeanAt reads point 0 of the mean shape.
  SetEarSearch(ear, pyramid);
  PlaceMeanAt(ear, gx, gy);
}

}  // namespace

void SearchEar(ZEPShapeModelSearch& ear, QVPyramid& pyramid, const SideGuidePoints& guide,
               QVFloatVector& xs, QVFloatVector& ys) {
  const float gx = guide.x[kGuideEar];
  const float gy = guide.y[kGuideEar];
  StartEarSearch(ear, pyramid, gx, gy, xs, ys);
  QVFloatVector foundX, foundY;
  RunEarSearch(ear, foundX, foundY);
  const float dx = foundX.data[0] - gx;
  const float dy = foundY.data[0] - gy;
  float r = 0.0f;
  float c = 0.0f;
  // An ear that cannot be aligned counts as implausible: the mean ear stands in.
  const bool plausible = EarPose(ear, foundX, foundY, r, c) && std::fabs(r) <= 0.4f &&
                         std::fabs(1.0f - c) <= 0.4f && std::fabs(dx) <= 12.5f &&
                         std::fabs(dy) <= 30.0f;
  for (int32_t i = 0; i < kSideEarPointCount; ++i) {
    // The fallback shifts the mean ear so that its point 0 falls exactly on the guide point,
    // unrotated and unscaled. The choice is made for the whole ear, so found and mean points are
    // never mixed.
    xs.data[i] = plausible ? foundX.data[i] : ear.meanX.data[i] + gx - ear.meanX.data[0];
    ys.data[i] = plausible ? foundY.data[i] : ear.meanY.data[i] + gy - ear.meanY.data[0];
  }
}

// Lower scores are better. The first test tightens as profileScore grows: at 5000 it asks for p <=
// -0.315, the same as the fixed limit below it, and at 10000 for p <= -0.34. The tests written as
// a negated <= also reject NaN, which a plain > would let through.
bool AutomaticEarRejected(float p, float r, float c, float dx, float dy, float profileScore) {
  if (!(p + 0.29f + 0.000005f * profileScore <= 0.0f)) return true;
  if (!(p <= -0.315f)) return true;
  // Only a borderline score, above -0.325 and up to -0.315, meets these narrower limits; a better
  // one goes straight to the wide limits below.
  if (p > -0.325f && (r < -0.2f || r > 0.1f || std::fabs(1.0f - c) > 0.25f || dx < -40.0f ||
                      dx > 25.0f || dy < -30.0f || dy > 30.0f)) {
    return true;
  }
  return !(std::fabs(r) <= 0.4f && std::fabs(1.0f - c) <= 0.4f && std::fabs(dx) <= 65.0f &&
           std::fabs(dy) <= 65.0f);
}

void SearchEarAuto(ZEPShapeModelSearch& ear, QVPyramid& pyramid, const SideGuidePoints& guide,
                   float profileScore, QVFloatVector& xs, QVFloatVector& ys) {
  const float gx = guide.x[kGuideEar];
  const float gy = guide.y[kGuideEar];
  StartEarSearch(ear, pyramid, gx, gy, xs, ys);
  // Saved before the loop, which overwrites the pose; the offsets of every start are taken from
  // this one placement.
  const float baseX = ear.fit.pose.tx;
  const float baseY = ear.fit.pose.ty;
  const ShapeFit start;
  float bestScore = 1e10f;
  int32_t best = -1;
  QVFloatVector bestX(kSideEarPointCount, true), bestY(kSideEarPointCount, true);
  QVFloatVector foundX, foundY;
  for (int32_t row = 0; row < 3; ++row) {
    for (int32_t column = 0; column < 3; ++column) {
      const int32_t i = 3 * row + column;
      // The index runs row by row, with the column moving x and the row moving y: 0 is (-40, -40),
      // 6 is (-40, 40) and 8 is (40, 40). Index 2, (40, -40), is kept, which leaves six starts.
      if (i == 0 || i == 6 || i == 8) continue;
      // Every start from the mean ear, moved by the offset.
      ear.fit.pose = start.pose;
      // The shape parameters are reset along with the pose; otherwise a start would carry over the
      // state of the previous search and the result would depend on the order of the starts.
      ear.fit.b.Resize(1, true);
      ear.fit.pose.tx = baseX + 40.0f * static_cast<float>(column - 1);
      ear.fit.pose.ty = baseY + 40.0f * static_cast<float>(row - 1);
      RunEarSearch(ear, foundX, foundY);
      // The first search is taken whatever its score, so bestX and bestY always hold a found ear
      // after the loop.
      if (best < 0 || ear.score < bestScore) {
        bestScore = ear.score;
        best = i;
        bestX.Assign(foundX);
        bestY.Assign(foundY);
      }
    }
  }
  float r = 0.0f;
  float c = 0.0f;
  const float dx = bestX.data[0] - gx;
  const float dy = bestY.data[0] - gy;
  if (!EarPose(ear, bestX, bestY, r, c) ||
      AutomaticEarRejected(bestScore, r, c, dx, dy, profileScore)) {
    // Raised before xs and ys are written, so a rejected ear leaves the caller's vectors as they
    // were.
    RaiseError(ZEP_ERR_PROFILE_NOT_FOUND);
  }
  for (int32_t i = 0; i < kSideEarPointCount; ++i) {
    xs.data[i] = bestX.data[i];
    ys.data[i] = bestY.data[i];
  }
}

void FitOutlineModel(ZEPShapeModelSearch& outline, const QVFloatVector& xs,
                     const QVFloatVector& ys, QVFloatVector& outlineX, QVFloatVector& outlineY) {
  RequireCount(xs, kProfileVectorCount);
  RequireCount(ys, kProfileVectorCount);
  RequireModelPoints(outline, kOutlinePointCount);
  // 82 - 35 = 47 pins: value 35 goes to model point 15 and value 81 to point 61, the last of the
  // 62.
  const int32_t n = kProfileVectorCount - 35;
  SetPins(outline, n);
  for (int32_t p = 0; p < n; ++p) Pin(outline, p, xs.data[35 + p], ys.data[35 + p], 15 + p);
  outline.uniformWeights = 0;
  outline.iterationsPerLevel = 1;
  CentreMean(outline);
  outline.FitToPoints();
  TakeResult(outline, kOutlinePointCount, outlineX, outlineY);
}

void FitSideModel(ZEPShapeModelSearch& side, const QVFloatVector& xs, const QVFloatVector& ys,
                  const SideGuidePoints& guide, const QVFloatVector& outlineX,
                  const QVFloatVector& outlineY, bool lowerPartOverlap, QVFloatVector& slotX,
                  QVFloatVector& slotY) {
  RequireCount(xs, kProfileVectorCount);
  RequireCount(ys, kProfileVectorCount);
  RequireSideSlots(slotX, slotY);
  RequireModelPoints(side, kSideModelPointCount);
  side.mahalanobisLimit = 4.5f;
  side.iterationsPerLevel = 1;
  SetPins(side, kProfileVectorCount + 1);
  // Value 0 is pinned to model point 52 and value 81 to point 133, the last of the 134. The eye
  // takes the one extra pin, number 82.
  for (int32_t p = 0; p < kProfileVectorCount; ++p) Pin(side, p, xs.data[p], ys.data[p], 52 + p);
  Pin(side, kProfileVectorCount, guide.x[kGuideEye], guide.y[kGuideEye], 28);
  side.uniformWeights = 0;
  CentreMean(side);
  side.FitToPoints();
  QVFloatVector fittedX(kSideFittedSlotCount, true), fittedY(kSideFittedSlotCount, true);
  QVFloatVector modelX, modelY;
  TakeResult(side, kSideModelPointCount, modelX, modelY);
  ZEPImageAnalysisSide::EngineToSideSlots(modelX, modelY, fittedX, fittedY);
  // With an overlap only the 35 ear values replace fitted ones and the profile slots keep the
  // model's shape. Without it one loop covers ear and profile, which relies on the profile slots
  // following the ear slots directly.
  const int32_t found = lowerPartOverlap ? kSideEarPointCount : kProfileVectorCount;
  for (int32_t i = 0; i < found; ++i) {
    fittedX.data[kSideEarFirstSlot + i] = xs.data[i];
    fittedY.data[kSideEarFirstSlot + i] = ys.data[i];
  }
  CopyAnchorPoint(fittedX, fittedY, outlineX, outlineY);
  for (int32_t s = 0; s < kSideFittedSlotCount; ++s) {
    slotX.data[s] = fittedX.data[s];
    slotY.data[s] = fittedY.data[s];
  }
}

void CheckAgainstExamples(QVFloatVector& slotX, QVFloatVector& slotY, const char* examplesPath) {
  RequireSideSlots(slotX, slotY);
  QVFloatVector modelX(kSideModelPointCount, true), modelY(kSideModelPointCount, true);
  ZEPImageAnalysisSide::SideSlotsToEngine(slotX, slotY, modelX, modelY);
  QV_MATRIX examples;
  QV_MATRIX* first = nullptr;
  QV_MATRIX* second = nullptr;
  ReadExampleSetSide(examplesPath, examples, &first, &second);
  // The two arrays are owned from here on, ahead of the checks, so they are released on every way
  // out, including a raised error.
  const std::unique_ptr<QV_MATRIX[]> firstSet(first);
  const std::unique_ptr<QV_MATRIX[]> secondSet(second);
  if (examples.Rows() < 1 || examples.Cols() != 2 * kSideModelPointCount || first == nullptr ||
      second == nullptr) {
    RaiseError(ZEP_ERR_MODEL_VERSION);
  }
  ScaleExampleSet(examples, first, second, 0.5f);
  // Distances are compared in the engine's point order, hence the conversion above. At 1000 or
  // less the slots are left exactly as passed in and the converted copy is dropped.
  const float best = ZEPColourModelFitter::ChooseExampleShape(first, modelX, modelY, examples,
                                                              nullptr, 100);
  if (best > 1000.0f) {
    ZEPColourModelFitter::ChooseExampleShapeFallback(second, modelX, modelY, examples, nullptr,
                                                     100);
    ZEPImageAnalysisSide::EngineToSideSlots(modelX, modelY, slotX, slotY);
  }
}
