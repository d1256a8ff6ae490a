// The displacement search step of the front-photo analysis and the contour
// loop with tangential shifts that it shares with the 74-point face steps.
#include <cmath>

#include "foundation/elementary_functions.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "foundation/pool_buffer.h"
#include "shapemodel/candidate_scores.h"
#include "shapemodel/profile_sampler.h"
#include "shapemodel/shape_model_search.h"

namespace {

constexpr int32_t kMinColourExampleLength = 7;

// What a step keeps of each tangential offset tried at a point.
struct OffsetEntry {
  int32_t offset;  // chosen normal offset
  int32_t shift;   // the tangential offset
  bool tried;
  float score;     // word 1
  float words[6];  // words 2, 3 and 18, 19, 20 (displacement step) or 4, 12, 13, 15
};

// Per-point weight of the sums taken at level 1, iteration 2.
float LevelOneWeight(int32_t point) {
  if (point < 14) return 1.0f;
  if (point <= 36) return 0.5f;
  return 0.3f;
}

}  // namespace

// Counts an iteration and drops one level when the level's share is used up. With three
// iterations, the third call moves from level 1 to level 0 and resets the counter. The result is
// true once the level lies below lowest.
bool ZEPShapeModelSearch::AdvanceLevel(int32_t lowest) {
  iteration += 1;
  if (iteration >= iterationsPerLevel) {
    level -= 1;
    iteration = 0;
  }
  return level < lowest;
}

// Matches all contours at the current level, moves the shape and advances the level counter. It
// returns 0 while more steps are due and 1 after the last one; a call after that raises an error.
int32_t ZEPShapeModelSearch::SearchStepDisplacement() {
  TickProgress(1);
  if (level < 0 || displacementFinished_) RaiseError(ZEP_ERR_SEARCH_LEVEL);
  CheckStepSettings();
  if (useJets == 1) {
    // Offset 0 must be tried, or the sums read the fills of skipped offsets.
    if (tangentialRange % candidateStep != 0) RaiseError(ZEP_ERR_INVALID_STATE);
    CheckOwnExamples();
  }
  const QV_Bitmap& image = *activePyramid->GetLevel(level);
  const double scale = qvmath::Pow(2.0, level);
  const float s = static_cast<float>(scale);
  // At level 1, s is 2, offset -0.25 and back 0.5, and (x/2 - 0.25) * 2 + 0.5 returns x.
  const float offset = static_cast<float>(-(scale - 1.0) / qvmath::Pow(2.0, level + 1));
  const float back = static_cast<float>((scale - 1.0) * 0.5);
  // The sums are taken at level 1 and below, so the score cleared here builds up over later steps,
  // while the two factor sums hold the current step only.
  if (level == 2) score = 0.0f;
  edgeFactorSum = 0.0f;
  colourFactorSum = 0.0f;
  MatchContoursWithShifts(s, offset, back, image, kDisplacementStep, nullptr);
  TickProgress(1);
  UpdateShape(s, false);
  TickProgress(1);
  // Copied before the level advances, so the result is the newest shape after each step, not just
  // after the last.
  resultX.Assign(currentX);
  resultY.Assign(currentY);
  if (!AdvanceLevel(endLevel)) return 0;
  displacementFinished_ = true;
  return 1;
}

void ZEPShapeModelSearch::CheckOwnExamples() const {
  // The colour test needs at least two outer samples (P >= 7), and every
  // candidate's window must lie in the sampled derivative profile.
  const int32_t length = exampleLength;
  const int32_t samples = static_cast<int32_t>(sampleCount);
  const int32_t profileCount = profileMode == 2 || profileMode == 3 ? samples - 2 : samples;
  // The length must be odd to have a middle sample. With 23 samples in mode 2 the profile has 21,
  // half of which is 10; an example of 13 needs 6 on each side and so leaves room for a candidate
  // half width of 4, not 5.
  if (length < kMinColourExampleLength || length % 2 == 0 ||
      (length - 1) / 2 + CandidateHalfWidth(searchHalfWidth) > profileCount / 2 ||
      exampleCount < 1) {
    RaiseError(ZEP_ERR_MODEL_VERSION);
  }
}

// Tries each tangential offset at each contour point, keeps the best as the point's target and
// adds to the sums of the step in question. parts is read only with jets in a step other than the
// displacement step, which is why that step may pass null.
void ZEPShapeModelSearch::MatchContoursWithShifts(float s, float offset, float back,
                                                  const QV_Bitmap& image, int32_t kind,
                                                  const ShapeSearchArrayHolder* parts) {
  const bool displacement = kind == kDisplacementStep;
  const bool jets = useJets == 1;
  QVFloatVector xs, ys;
  LevelShape(s, offset, xs, ys);
  const float reach = halfProfile + searchHalfWidth;
  const int32_t half = CandidateHalfWidth(searchHalfWidth);
  const int32_t samples = static_cast<int32_t>(sampleCount);
  const int32_t rows = contourPoints.Extent(0);
  const int32_t range = tangentialRange;
  // Candidates tried along the normal: a half width of 6 with step 2 gives 7. The four output
  // vectors are sized by it.
  const int32_t visited = 2 * half / candidateStep + 1;
  QVFloatVector px, py, tx, ty;
  QVFloatVector spareOut(visited, false), distanceOut(visited, false), jetOut(visited, false),
      fillOut(visited, false);
  QVFloatVector* channels[3] = {&profile[0], &profile[1], &profile[2]};
  // Sized for each whole offset and not just the tried ones, because entries are indexed by m +
  // range.
  PoolBuffer<OffsetEntry> entries(static_cast<size_t>(2 * range + 1));
  if (!entries.Valid()) RaiseError(ZEP_ERR_NO_MEMORY);
  // Points of the 74-point steps counted over all contours.
  int32_t q = 0;
  const float perCoord = 1.0f / static_cast<float>(coordCount);
  for (int32_t c = 0; c < contourCount; ++c) {
    if (displacement) TickProgress(1);
    const int32_t length = ContourAtLevel(c, xs, ys, reach, px, py, tx, ty);
    for (int32_t j = 0; j < length; ++j) {
      if (displacement) TickProgress(1);
      const int32_t landmark = static_cast<int32_t>(contourPoints.Data()[c + rows * j]) - 1;
      const float nx = -ty.data[j];
      const float ny = tx.data[j];
      // Fresh entries; with jets the words the sums read start at 1e8 so
      // that an offset the candidate step skips never wins.
      for (int32_t e = 0; e <= 2 * range; ++e) {
        OffsetEntry& entry = entries[e];
        entry = OffsetEntry{0, e - range, false, jets ? kUnvisitedScore : 0.0f, {0, 0, 0, 0, 0, 0}};
        if (jets && displacement) {
          for (int32_t w = 2; w < 5; ++w) entry.words[w] = kUnvisitedScore;
        }
      }
      for (int32_t m = -range; m <= range; m += candidateStep) {
        if (displacement) TickProgress(1);
        if (jets) {
          BuildProfileLine(px.data[j], py.data[j], nx, ny, tx.data[j], ty.data[j],
                           static_cast<float>(half), 2 * half + 1, m, candidateX, candidateY);
        }
        BuildProfileLine(px.data[j], py.data[j], nx, ny, tx.data[j], ty.data[j], reach, samples, m,
                         lineX, lineY);
        SampleColourSums(image, lineX, lineY, tx.data[j], ty.data[j], bandHalfWidth,
                         bilinearSampling != 0, channelRed, channelGreen, channelBlue);
        ProfileOfKind(profileMode, channelRed, channelGreen, channelBlue, channels);
        if (displacement) TickProgress(1);
        PointMatch match;
        if (!jets) {
          match = MatchProfile(channels, profileMode, level, c, j, profileLength);
        } else if (displacement) {
          // MatchProfileColourJet fills the match passed to it, so it is cleared first to keep
          // values of an earlier offset out.
          match.Clear();
          MatchProfileColourJet(level, c, j, candidateX, candidateY, profile[0], channelRed,
                                channelGreen, channelBlue, m, match, spareOut, distanceOut,
                                jetOut, fillOut);
        } else {
          MatchFace74Point(match, kind, c, j, landmark, *parts);
        }
        OffsetEntry& entry = entries[m + range];
        entry.offset = match.offset;
        entry.tried = true;
        entry.score = match.score;
        if (jets) {
          // Without jets these two words stay 0, and SetTarget then receives zero for both.
          entry.words[0] = match.Word(2);
          entry.words[1] = match.Word(3);
        }
        if (displacement) {
          entry.words[2] = match.Word(18);
          entry.words[3] = match.Word(19);
          entry.words[4] = match.Word(20);
        } else if (jets) {
          entry.words[2] = match.Word(4);
          entry.words[3] = match.Word(12);
          entry.words[4] = match.Word(13);
          entry.words[5] = match.Word(15);
        }
      }
      if (displacement) TickProgress(1);
      // The best offset among those tried (first on ties).
      int32_t chosen = -1;
      for (int32_t e = 0; e <= 2 * range; ++e) {
        if (entries[e].tried && (chosen < 0 || entries[e].score < entries[chosen].score)) {
          chosen = e;
        }
      }
      // The loop over m runs at least for -range, so with a range of 0 or more one entry is tried
      // and chosen is valid.
      const OffsetEntry& best = entries[chosen];
      // The sums.
      if (displacement) {
        const bool atLevelOne = colourTestAtLevel1 != 0;
        // With colourTestAtLevel1 set, the sums come from one step, the third iteration of level
        // 1. Otherwise they come from the last iteration of each level from 1 down.
        const bool summing = atLevelOne ? level == 1 && iteration == 2
                                        : level <= 1 && iteration == iterationsPerLevel - 1;
        if (summing) {
          // Each of the three minima is taken on its own, so they may stem from different offsets,
          // and none needs to belong to the best offset.
          float least[3] = {entries[0].words[2], entries[0].words[3], entries[0].words[4]};
          for (int32_t e = 1; e <= 2 * range; ++e) {
            for (int32_t w = 0; w < 3; ++w) least[w] = std::fmin(least[w], entries[e].words[w + 2]);
          }
          const float weight = atLevelOne ? LevelOneWeight(j) : 1.0f;
          // The point weight applies to the minimum only: weight 0.5, minimum 0.4 and best score
          // 0.6 add 0.2 + 0.3 = 0.5.
          score += weight * least[2] + 0.5f * best.score;
          edgeFactorSum += least[0];
          colourFactorSum += least[1];
        }
      } else {
        // Only the first 36 points over all contours count, and only at level 0. Points 0 to 17
        // also go into the A sums and 18 to 35 into the B sums, so the contour order decides which
        // half a point falls in.
        if (q < 36 && level == 0) {
          score += best.score * perCoord;
          magnitudeSum += best.words[2] * perCoord;
          centreJetSum += best.words[3] * perCoord;
          centreSingleLevelSum += best.words[4] * perCoord;
          centrePhaseSum += best.words[5] * perCoord;
          float* jet = q < 18 ? &centreJetSumA : &centreJetSumB;
          float* single = q < 18 ? &centreSingleLevelSumA : &centreSingleLevelSumB;
          float* phase = q < 18 ? &centrePhaseSumA : &centrePhaseSumB;
          *jet += best.words[3] * perCoord;
          *single += best.words[4] * perCoord;
          *phase += best.words[5] * perCoord;
        }
        // Counted at every level and past 36, so that q remains the point's position over all
        // contours.
        q += 1;
      }
      SetTarget(landmark, px.data[j], py.data[j], tx.data[j], ty.data[j], best.shift, best.offset,
                best.words[0], best.words[1], s, back, best.score);
    }
  }
}
