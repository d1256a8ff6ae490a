/*
 * Runs one iteration of an active-shape-model search. MatchContours compares the image with the
 * model at the contour points, and SetTarget stores the best position as the landmark's target.
 * UpdateShape turns targets into moves and weights, FitShapeToTargets refits pose and parameters
 * to rebuild the current shape, and FinishIteration decides when to go one level finer. Current
 * shape, targets and moves are shared members in level-0 pixels, while matching works in level
 * pixels. The stages must run in this order, after the preparation has sized the vectors, because
 * each reads what the one before wrote.
 */
#include <cmath>

#include "foundation/elementary_functions.h"
#include "foundation/pool_buffer.h"

#include "foundation/job_state.h"
#include "foundation/error_model.h"
#include "shapemodel/contour_normals.h"
#include "shapemodel/mode_projection.h"
#include "shapemodel/profile_sampler.h"
#include "shapemodel/shape_constraint.h"
#include "shapemodel/shape_model_search.h"
#include "shapemodel/similarity_alignment.h"

namespace {

// One tangential shift tried at a point.
struct ShiftEntry {
  int32_t offset;
  int32_t shift;
  float score;
  float dx;
  float dy;
};

}  // namespace

int32_t ZEPShapeModelSearch::SearchStep() {
  TickProgress(1);
  // S1.
  if (level < 0) RaiseError(ZEP_ERR_SEARCH_LEVEL);
  // The settings are public fields that may change between steps, so they are checked again before
  // activePyramid is dereferenced and candidateStep drives a loop.
  CheckStepSettings();
  // S2.
  const QV_Bitmap& image = *activePyramid->GetLevel(level);
  const float s = qvmath::Pow(2.0f, static_cast<float>(level));
  // offset and back undo each other. At level 2, s is 4, offset -0.375 and back 1.5, so coordinate
  // 10 becomes 10 / 4 - 0.375 = 2.125 in LevelShape and 2.125 * 4 + 1.5 = 10 again in SetTarget.
  const float offset = -(s - 1.0f) / qvmath::Pow(2.0f, static_cast<float>(level + 1));
  const float back = (s - 1.0f) / 2.0f;
  MatchContours(s, offset, back, image, nullptr);
  UpdateShape(s, false);
  return FinishIteration(s);
}

int32_t ZEPShapeModelSearch::FinishIteration(float s) {
  // S14.
  const int32_t n = LandmarkCount();
  const float r = 1.0f / s;
  int32_t close = 0;
  for (int32_t i = 0; i < n; ++i) {
    const float mx = moveX.data[i] * r;
    const float my = moveY.data[i] * r;
    // The moves are those measured before the refit, taken here in level pixels. With a
    // searchHalfWidth of 5 a landmark counts as close below 2.5 level pixels, which is 5 level-0
    // pixels at level 1.
    if (std::sqrt(mx * mx + my * my) < searchHalfWidth / 2.0f) ++close;
  }
  if (static_cast<float>(close) / static_cast<float>(n) >= convergenceFraction) {
    // Jumps to the last iteration, so the increment below ends this level early; with a fraction
    // of 0.9 and 66 landmarks, 60 close ones suffice and 59 do not.
    iteration = iterationsPerLevel - 1;
  }
  resultX.Assign(currentX);
  resultY.Assign(currentY);
  iteration += 1;
  if (iteration >= iterationsPerLevel) {
    level -= 1;
    iteration = 0;
  }
  return level < 0 ? 1 : 0;
}

void ZEPShapeModelSearch::MatchContours(float s, float offset, float back, const QV_Bitmap& image,
                                        const ShapeSearchArrayHolder* face98Parts) {
  // S3.
  QVFloatVector xs, ys;
  LevelShape(s, offset, xs, ys);
  // Cleared on each call and added to only at level 0, so the final score is that of the last
  // iteration there.
  score = 0.0f;
  const float reach = halfProfile + searchHalfWidth;
  const int32_t half = static_cast<int32_t>(searchHalfWidth);
  const int32_t samples = static_cast<int32_t>(sampleCount);
  const int32_t rows = contourPoints.Extent(0);
  QVFloatVector px, py, tx, ty;
  QVFloatVector* channels[3] = {&profile[0], &profile[1], &profile[2]};
  // One slot for each shift of the loop below: range 5 with step 2 gives 10 / 2 + 1 = 6 slots for
  // -5, -3, -1, 1, 3, 5. Range 0 leaves the single shift 0.
  PoolBuffer<ShiftEntry> shifts(static_cast<size_t>(2 * tangentialRange / candidateStep + 1));
  if (!shifts.Valid()) RaiseError(ZEP_ERR_NO_MEMORY);
  // S4.
  for (int32_t c = 0; c < contourCount; ++c) {
    if (face98Parts == nullptr) TickProgress(1);
    const int32_t length = ContourAtLevel(c, xs, ys, reach, px, py, tx, ty);
    // S5.
    for (int32_t j = 0; j < length; ++j) {
      // The 98-point step searches only the active contour points.
      if (face98Parts != nullptr && contourPointActive.Data()[c + rows * j] != 1.0f) continue;
      if (face98Parts == nullptr) TickProgress(1);
      const float nx = -ty.data[j];
      const float ny = tx.data[j];
      int32_t tried = 0;
      // S6.
      for (int32_t t = -tangentialRange; t <= tangentialRange; t += candidateStep) {
        PointMatch match;
        if (face98Parts != nullptr) {
          // Two lines share centre and shift: the short one holds the candidate positions, the
          // longer one adds halfProfile at both ends so that the outermost candidates still have a
          // full profile.
          BuildProfileLine(px.data[j], py.data[j], nx, ny, tx.data[j], ty.data[j],
                           static_cast<float>(half), 2 * half + 1, t, candidateX, candidateY);
          BuildProfileLine(px.data[j], py.data[j], nx, ny, tx.data[j], ty.data[j], reach, samples,
                           t, lineX, lineY);
          SampleColourSums(image, lineX, lineY, tx.data[j], ty.data[j], bandHalfWidth,
                           bilinearSampling != 0, channelRed, channelGreen, channelBlue);
          ProfileOfKind(profileMode, channelRed, channelGreen, channelBlue, channels);
          const int32_t landmark = static_cast<int32_t>(contourPoints.Data()[c + rows * j]) - 1;
          MatchFace98Point(match, c, j, landmark, *face98Parts);
        } else if (useJets == 1) {
          TickProgress(1);
          BuildProfileLine(px.data[j], py.data[j], nx, ny, tx.data[j], ty.data[j],
                           static_cast<float>(half), 2 * half + 1, t, candidateX, candidateY);
          match = MatchJetsWithDisplacement(level, c, j, candidateX, candidateY);
        } else {
          TickProgress(1);
          BuildProfileLine(px.data[j], py.data[j], nx, ny, tx.data[j], ty.data[j], reach, samples,
                           t, lineX, lineY);
          SampleColourSums(image, lineX, lineY, tx.data[j], ty.data[j], bandHalfWidth,
                           bilinearSampling != 0, channelRed, channelGreen, channelBlue);
          ProfileOfKind(profileMode, channelRed, channelGreen, channelBlue, channels);
          match = MatchProfile(channels, profileMode, level, c, j, profileLength);
        }
        shifts[tried++] = {match.offset, t, match.score, match.Word(2), match.Word(3)};
      }
      // S7.
      int32_t chosen = 0;
      for (int32_t k = 1; k < tried; ++k) {
        // The strict comparison keeps the earliest, most negative shift on a tie.
        if (shifts[k].score < shifts[chosen].score) chosen = k;
      }
      const ShiftEntry& best = shifts[chosen];
      if (level == 0) {
        score += face98Parts != nullptr ? best.score : best.score / static_cast<float>(coordCount);
      }
      // S8.
      const int32_t landmark = static_cast<int32_t>(contourPoints.Data()[c + rows * j]) - 1;
      // A landmark that lies on several contours keeps the target of the last one visited.
      SetTarget(landmark, px.data[j], py.data[j], tx.data[j], ty.data[j], best.shift, best.offset,
                best.dx, best.dy, s, back, best.score);
    }
  }
}

void ZEPShapeModelSearch::LevelShape(float s, float offset, QVFloatVector& xs,
                                     QVFloatVector& ys) const {
  const int32_t n = LandmarkCount();
  const float r = 1.0f / s;
  xs.Resize(n, false);
  ys.Resize(n, false);
  for (int32_t i = 0; i < n; ++i) {
    xs.data[i] = currentX.data[i] * r;
    ys.data[i] = currentY.data[i] * r;
    if (halfPixelShift != 0) {
      xs.data[i] += offset;
      ys.data[i] += offset;
    }
  }
}

int32_t ZEPShapeModelSearch::ContourAtLevel(int32_t c, const QVFloatVector& xs,
                                            const QVFloatVector& ys, float reach,
                                            QVFloatVector& px, QVFloatVector& py,
                                            QVFloatVector& tx, QVFloatVector& ty) const {
  const int32_t rows = contourPoints.Extent(0);
  const int32_t length = static_cast<int32_t>(contourLengths.data[c]);
  px.Resize(length, false);
  py.Resize(length, false);
  for (int32_t j = 0; j < length; ++j) {
    const int32_t landmark = static_cast<int32_t>(contourPoints.Data()[c + rows * j]) - 1;
    px.data[j] = xs.data[landmark];
    py.data[j] = ys.data[landmark];
  }
  QVFloatVector ax, ay, bx, by;
  ContourNormals(px, py, ax, ay, bx, by, tx, ty, reach, static_cast<int32_t>(contourOpen.data[c]));
  return length;
}

void ZEPShapeModelSearch::SetTarget(int32_t landmark, float px, float py, float tx, float ty,
                                    int32_t shift, int32_t offset, float dx, float dy, float s,
                                    float back, float cost) {
  const float reach = halfProfile + searchHalfWidth;
  const int32_t samples = static_cast<int32_t>(sampleCount);
  // lineX and lineY may still hold the line of another shift, so the line is built again with the
  // winning shift before offset indexes it.
  BuildProfileLine(px, py, -ty, tx, tx, ty, reach, samples, shift, lineX, lineY);
  // With 31 samples the centre is index 15, so offset -3 picks index 12.
  const int32_t at = samples / 2 + offset;
  // The line has the length the preparation gave it; a search width widened
  // since then can choose a candidate beyond its ends.
  if (at < 0 || at >= lineX.count) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  float qx = lineX.data[at];
  float qy = lineY.data[at];
  if (useJets == 1) {
    // The position is rounded to a whole level pixel before the displacement is added, so 7.6 with
    // dx 0.3 gives 8.3, not 7.9.
    qx = std::floor(qx + 0.5f) + dx;
    qy = std::floor(qy + 0.5f) + dy;
  }
  targetX.data[landmark] = qx * s + (halfPixelShift != 0 ? back : 0.0f);
  targetY.data[landmark] = qy * s + (halfPixelShift != 0 ? back : 0.0f);
  pointCost.data[landmark] = cost;
}

int32_t ZEPShapeModelSearch::PinTargets() {
  const bool pinned = usePinnedPoints == 1;
  const int32_t pinnedCount = pinned ? pinnedIndex.count : 0;
  if (pinned && (pinnedX.count < pinnedCount || pinnedY.count < pinnedCount)) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  // S9.
  for (int32_t p = 0; p < pinnedCount; ++p) {
    const int32_t i = PinnedLandmark(p);
    targetX.data[i] = pinnedX.data[p];
    targetY.data[i] = pinnedY.data[p];
  }
  return pinnedCount;
}

SimilarityPose ZEPShapeModelSearch::UpdateShape(float s, bool partMask) {
  const int32_t pinnedCount = PinTargets();
  // S10.
  moveX.SetDifference(targetX, currentX);
  moveY.SetDifference(targetY, currentY);
  // When uniformWeights is 1 the weights stay as they were, starting from the 1 that Prepare fills
  // in.
  if (uniformWeights != 1) RobustWeights(weights, moveX, moveY, s);
  if (partMask) ApplyPartMask();
  // Written last so that neither the robust weighting nor the part mask can change a pinned
  // landmark's weight.
  for (int32_t p = 0; p < pinnedCount; ++p) weights.data[PinnedLandmark(p)] = pinnedWeight;
  return FitShapeToTargets(pinnedCount);
}

SimilarityPose ZEPShapeModelSearch::FitShapeToTargets(int32_t pinnedCount) {
  const int32_t n = LandmarkCount();
  // S11.
  QVFloatVector copyX(modelX);
  QVFloatVector copyY(modelY);
  const SimilarityPose pose1 = AlignSimilarity(currentX, currentY, copyX, copyY, weights);
  // The second alignment must start from the model points again, whatever the first did to the
  // copies.
  copyX.Assign(modelX);
  copyY.Assign(modelY);
  SimilarityPose pose2;
  if (alignToCurrentShape == 1) {
    pose2 = AlignSimilarity(currentX, currentY, copyX, copyY, weights);
  } else {
    pose2 = AlignSimilarity(targetX, targetY, copyX, copyY, weights);
    // Only the x translation is held at that of fit.pose, which this method does not update; the
    // rest of the pose comes from the alignment.
    if (keepPreviousTx == 1) pose2.tx = fit.pose.tx;
  }
  // S12.
  const float meanMoveX = moveX.Mean();
  const float meanMoveY = moveY.Mean();
  QVFloatVector x1(n, false);
  QVFloatVector y1(n, false);
  for (int32_t i = 0; i < n; ++i) {
    // Translation is left out: pose1 contributes only its matrix, and the mean move is subtracted.
    // If all landmarks move by 3 in x, each adds 3 - 3 = 0 and the parameters see no change of
    // shape.
    x1.data[i] = pose1.m00 * modelX.data[i] + pose1.m01 * modelY.data[i];
    y1.data[i] = pose1.m10 * modelX.data[i] + pose1.m11 * modelY.data[i];
    x1.data[i] += moveX.data[i] - meanMoveX;
    y1.data[i] += moveY.data[i] - meanMoveY;
  }
  QVFloatVector dX;
  QVFloatVector dY;
  ResidualInModelFrame(pose2, x1, y1, modelX, modelY, dX, dY);
  // S13.
  QV_MATRIX db;
  if (weightedProjection == 0) {
    ProjectOnModes(modesT, dX, dY, db);
  } else if (weightedProjection == 1) {
    WeightedProjectOnModes(modes, weights, dX, dY, db);
  } else {
    // Other values hand on a zero parameter step, leaving the pose to follow the targets.
    db.Resize(modeCount, 1, true);
  }
  UpdateShapeParameters(db, params, eigenvalues, mahalanobisLimit, modes, centredMeanX,
                        centredMeanY, modelX, modelY);
  currentX.Assign(modelX);
  currentY.Assign(modelY);
  ApplyPose(pose2, currentX, currentY);
  // The model only approximates the pins, so they are written back exactly; with unchanged pins
  // their next move is 0.
  for (int32_t p = 0; p < pinnedCount; ++p) {
    const int32_t i = PinnedLandmark(p);
    currentX.data[i] = pinnedX.data[p];
    currentY.data[i] = pinnedY.data[p];
  }
  return pose2;
}
