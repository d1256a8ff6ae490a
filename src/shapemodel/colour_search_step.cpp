// The colour search step of model kinds 12 (face outline of 164 points) and
// 13 (24 outline points): per-landmark colour matchers, per-point records of
// their partial terms, the kind-12 score and three weighting schemes.
#include <cmath>

#include "foundation/elementary_functions.h"
#include "foundation/error_model.h"
#include "foundation/pool_buffer.h"
#include "shapemodel/profile_sampler.h"
#include "shapemodel/shape_constraint.h"
#include "shapemodel/shape_model_search.h"
#include "shapemodel/similarity_alignment.h"

namespace {

// One tangential shift tried at a point.
struct ColourShift {
  // ColourShift.offset is the step along the normal and shift the step along the tangent.
  // SetTarget takes both, with dx and dy, to place the target.
  int32_t offset;
  int32_t shift;
  float score;
  float dx;
  float dy;
};

// The per-point records of one step, one entry per matched point.
struct EntryRecords {
  // Entry k belongs to the k-th active point in visiting order. The weighting of scheme 66 reads
  // entry landmark - 98, so the active points of model kind 12 must come in landmark order from 98
  // on.
  QVFloatVector centreScore;
  QVFloatVector centreStep;
  QVFloatVector centreColour;
  QVFloatVector chosenStep;
  QVFloatVector chosenColourTerm;
  QVFloatVector centreChroma;
  explicit EntryRecords(int32_t n)
      : centreScore(n, true), centreStep(n, true), centreColour(n, true), chosenStep(n, true),
        chosenColourTerm(n, true), centreChroma(n, true) {
    // The colour entries are factors in the score's product, so they start at the neutral 1 while
    // the other records start at 0.
    centreColour.Fill(1.0f);
  }
};

// Sets the engine's profile length for one matcher call and puts it back.
class ProfileLengthFor {
 public:
  // The old length is saved in the initialiser list, before the body overwrites it. The destructor
  // restores it on each way out of the scope, an exception included, so the override must live in
  // the same block as the matcher call.
  ProfileLengthFor(int32_t& length, int32_t value) : length_(length), saved_(length) {
    length_ = value;
  }
  ~ProfileLengthFor() { length_ = saved_; }
  ProfileLengthFor(const ProfileLengthFor&) = delete;
  ProfileLengthFor& operator=(const ProfileLengthFor&) = delete;

 private:
  int32_t& length_;
  int32_t saved_;
};

// Stands in for profileLength during the two edge matchers of model kind 12; the other matchers
// keep the engine's own length.
constexpr int32_t kColourEdgeLength = 19;

// A profile without its first and last sample.
void Trim(const QVFloatVector& in, QVFloatVector& out) {
  // Output sample i is input sample i + 1, so five samples give three, numbers 1 to 3. This keeps
  // the colour sums in step with a derivative profile, which is two samples shorter than the line.
  // Two samples or fewer give an empty vector.
  const int32_t n = in.count > 2 ? in.count - 2 : 0;
  out.Resize(n, false);
  for (int32_t i = 0; i < n; ++i) out.data[i] = in.data[i + 1];
}

// Two runs of eleven landmarks. Those between them, 110 to 129, go to MatchAppearanceEdge, and the
// rest of model kind 12 to MatchLandmarkProfiles.
bool FaceEdgeLandmark(int32_t l) { return (l >= 99 && l <= 109) || (l >= 130 && l <= 140); }

}  // namespace

// Runs one iteration at the current level. Each active point is matched along its normal at
// several tangential shifts, and the shift with the lowest score sets its target. The weighted fit
// of the shape to the targets then yields the pose that builds the next start shape. The return
// value is that of FinishIteration; appearance is only handed on to MatchAppearanceEdge.
int32_t ZEPShapeModelSearch::SearchStepColour(ZEPShapeModelSearch* appearance) {
  // C1.
  if (level < 0) RaiseError(ZEP_ERR_SEARCH_LEVEL);
  CheckStepSettings();
  const int32_t n = LandmarkCount();
  if (startX.count != n || startY.count != n || currentX.count != n) {
    RaiseError(ZEP_ERR_INVALID_STATE);
  }
  // C2.
  const QV_Bitmap& image = *activePyramid->GetLevel(level);
  // Level 2 gives s = 4, offset = -3/8 = -0.375 and back = 1.5. A coordinate x becomes x/4 - 0.375
  // on the level, and multiplying by 4 and adding 1.5 returns x, so offset and back must change
  // together.
  const float s = qvmath::Pow(2.0f, static_cast<float>(level));
  const float offset = -(s - 1.0f) / qvmath::Pow(2.0f, static_cast<float>(level + 1));
  const float back = (s - 1.0f) / 2.0f;
  // C3.
  const float r = 1.0f / s;
  QVFloatVector xs, ys, sx(n, false), sy(n, false);
  LevelShape(s, offset, xs, ys);
  for (int32_t i = 0; i < n; ++i) {
    // The start shape is brought to the level beside the current one, because the centre below and
    // MatchSurroundEdge read it in level coordinates.
    sx.data[i] = startX.data[i] * r + (halfPixelShift != 0 ? offset : 0.0f);
    sy.data[i] = startY.data[i] * r + (halfPixelShift != 0 ? offset : 0.0f);
  }
  score = 0.0f;
  // C4. The model kind, the points it matches and its matchers.
  const int32_t entries = modelKind == 12 ? 66 : modelKind == 13 ? 24 : 0;
  const int32_t rows = contourPoints.Extent(0);
  int32_t active = 0;
  if (entries > 0) {
    if (contourPointActive.Extent(0) < contourCount ||
        contourPointActive.Extent(1) < contourCapacity) {
      RaiseError(ZEP_ERR_FRONT_ANALYSIS);
    }
    for (int32_t c = 0; c < contourCount; ++c) {
      const int32_t length = static_cast<int32_t>(contourLengths.data[c]);
      for (int32_t j = 0; j < length; ++j) {
        // Column-major access: element (c, j) lies at c + rows * j. The matching loop tests the
        // same flag for exactly 1, so this count bounds the index k into the records.
        if (contourPointActive.Data()[c + contourPointActive.Extent(0) * j] == 1.0f) ++active;
      }
    }
  }
  // Jets need no profile matcher. Without them, model kind 12 accepts modes 2, 3 and 5, and model
  // kind 13 accepts modes 2 to 5.
  const bool matcherless =
      useJets != 1 && ((modelKind == 12 && profileMode != 2 && profileMode != 3 &&
                        profileMode != 5) ||
                       (modelKind == 13 && (profileMode < 2 || profileMode > 5)));
  // The point counts follow from the first matched landmark, 98: 98 + 66 = 164 and 98 + 24 = 122.
  // Scheme 66 is limited to model kind 12 because it reads entry 140 - 98 = 42, beyond the 24
  // entries of model kind 13.
  if (entries == 0 || active != entries || n < (modelKind == 12 ? 164 : 122) || matcherless ||
      (uniformWeights == 66 && modelKind != 12)) {
    RaiseError(ZEP_ERR_FRONT_ANALYSIS);
  }
  EntryRecords records(entries);
  int32_t k = 0;
  // C5.
  const float cx = ((sx.data[109] + sx.data[110]) / 2.0f + (xs.data[0] + xs.data[24]) / 2.0f) / 2.0f;
  const float cy = ((sy.data[109] + sy.data[110]) / 2.0f + (ys.data[0] + ys.data[24]) / 2.0f) / 2.0f;
  // C6, C7.
  const float reach = halfProfile + searchHalfWidth;
  const int32_t half = static_cast<int32_t>(searchHalfWidth);
  const int32_t samples = static_cast<int32_t>(sampleCount);
  QVFloatVector px, py, tx, ty;
  QVFloatVector trimmedRed, trimmedGreen, trimmedBlue;
  QVFloatVector* channels[3] = {&profile[0], &profile[1], &profile[2]};
  // One slot per shift the loop below tries. Range 4 and step 3 give 8 / 3 + 1 = 3 slots, for -4,
  // -1 and 2.
  PoolBuffer<ColourShift> shifts(static_cast<size_t>(2 * tangentialRange / candidateStep + 1));
  if (!shifts.Valid()) RaiseError(ZEP_ERR_NO_MEMORY);
  for (int32_t c = 0; c < contourCount; ++c) {
    const int32_t length = ContourAtLevel(c, xs, ys, reach, px, py, tx, ty);
    for (int32_t j = 0; j < length; ++j) {
      if (contourPointActive.Data()[c + contourPointActive.Extent(0) * j] != 1.0f) continue;
      // The table holds landmark numbers from 1 up, stored as floats.
      const int32_t landmark = static_cast<int32_t>(contourPoints.Data()[c + rows * j]) - 1;
      // The tangent turned by a quarter, which gives back the normal N from T = (N.y, -N.x).
      const float nx = -ty.data[j];
      const float ny = tx.data[j];
      int32_t tried = 0;
      for (int32_t t = -tangentialRange; t <= tangentialRange; t += candidateStep) {
        PointMatch match;
        match.Clear();
        // C8.
        if (useJets == 1) {
          // The jets are compared at 2 * half + 1 positions, one per whole offset from -half to
          // half, so no longer profile line is needed here.
          BuildProfileLine(px.data[j], py.data[j], nx, ny, tx.data[j], ty.data[j],
                           static_cast<float>(half), 2 * half + 1, t, candidateX, candidateY);
          int32_t jetLevel = level, contour = c, position = j;
          MatchJetsColour(match, jetLevel, contour, position, candidateX, candidateY);
        } else {
          BuildProfileLine(px.data[j], py.data[j], nx, ny, tx.data[j], ty.data[j], reach, samples,
                           t, lineX, lineY);
          SampleColourSums(image, lineX, lineY, tx.data[j], ty.data[j], bandHalfWidth,
                           bilinearSampling != 0, channelRed, channelGreen, channelBlue);
          // The derivative profile (modes 2, 3, 5) or the values (0, 1).
          if (profileMode != 4) {
            ProfileOfKind(profileMode == 5 ? 2 : profileMode, channelRed, channelGreen,
                          channelBlue, channels);
          }
          const QVFloatVector& derivative = profile[0];
          if (modelKind == 12) {
            Trim(channelRed, trimmedRed);
            Trim(channelGreen, trimmedGreen);
            Trim(channelBlue, trimmedBlue);
            if (FaceEdgeLandmark(landmark)) {
              {
                ProfileLengthFor edge(profileLength, kColourEdgeLength);
                MatchFaceEdge(match, trimmedRed, trimmedGreen, trimmedBlue, derivative, c, j);
              }
              records.centreStep.data[k] = match.Word(6);
              records.centreColour.data[k] = match.Word(7);
              records.chosenStep.data[k] = match.Word(8);
              records.chosenColourTerm.data[k] = match.Word(9);
              records.centreChroma.data[k] = match.Word(16);
            } else if (landmark >= 110 && landmark <= 129) {
              const int32_t side = landmark <= 119 ? 0 : 1;
              // Landmarks 110 to 119 become positions 12 to 21 on side 0, and 120 to 129 become
              // positions 0 to 9 on side 1.
              const int32_t position = landmark <= 119 ? landmark - 98 : landmark - 120;
              ProfileLengthFor edge(profileLength, kColourEdgeLength);
              MatchAppearanceEdge(match, trimmedRed, trimmedGreen, trimmedBlue, derivative, c, j,
                                  channelRed, channelGreen, channelBlue, appearance, 0, side,
                                  position);
              records.centreStep.data[k] = 0.0f;
            } else {
              MatchLandmarkProfiles(match, derivative, profileMode, level, c, j, profileLength);
              records.centreStep.data[k] = 0.0f;
            }
            records.centreScore.data[k] = match.Word(5);
          } else if (profileMode == 4) {
            MatchColourProfile(match, channelRed, channelGreen, channelBlue);
          } else if (profileMode == 5) {
            Trim(channelRed, trimmedRed);
            Trim(channelGreen, trimmedGreen);
            Trim(channelBlue, trimmedBlue);
            MatchSurroundEdge(match, trimmedRed, trimmedGreen, trimmedBlue, derivative, c, j,
                              lineX, lineY, sx, sy, cx, cy);
            records.centreScore.data[k] = match.Word(5);
          } else {
            MatchLandmarkProfiles(match, derivative, profileMode, level, c, j, profileLength);
          }
        }
        shifts[tried++] = {match.offset, t, match.score, match.Word(2), match.Word(3)};
      }
      int32_t chosen = 0;
      for (int32_t q = 1; q < tried; ++q) {
        // The strict comparison keeps the first of equal scores, which is the most negative shift.
        if (shifts[q].score < shifts[chosen].score) chosen = q;
      }
      const ColourShift& best = shifts[chosen];
      // Only the finest level adds to the score. For model kind 12 this sum is replaced after the
      // loop.
      if (level == 0) score += best.score;
      // Advances once per matched point, not per shift, and inactive points are skipped before it,
      // so the records have no gaps.
      k += 1;
      SetTarget(landmark, px.data[j], py.data[j], tx.data[j], ty.data[j], best.shift, best.offset,
                best.dx, best.dy, s, back, best.score);
    }
  }
  // C10. The score of model kind 12 from the records of entries 1 to 41.
  if (modelKind == 12) {
    float sum = 0.0f;
    for (int32_t e = 1; e <= 41; ++e) {
      float term;
      if (e <= 11 || e >= 32) {
        // The clamp at -200 keeps the first factor at 1 or more: a step of 0 gives 3, -100 gives
        // 2, and -200 or lower gives 1.
        const float lumStep = std::fmax(records.centreStep.data[e], -200.0f);
        term = (2.0f * (1.0f + lumStep / 200.0f) + 1.0f) * records.centreColour.data[e] *
               records.centreChroma.data[e];
      } else {
        term = 0.108f * records.centreScore.data[e];
      }
      sum += term;
    }
    score = sum;
  }
  // C9, C11.
  const int32_t pinnedCount = PinTargets();
  // The moves are taken after PinTargets, so that any target it changes enters the distances and
  // weights below.
  moveX.SetDifference(targetX, currentX);
  moveY.SetDifference(targetY, currentY);
  auto distanceWeights = [&] {
    QVFloatVector d;
    ScaledSquaredDistances(d, moveX, moveY, s);
    // The weight falls from 1 for a point that does not move to 0.25 at a distance of 3. The added
    // 1 also avoids a division by zero.
    for (int32_t i = 0; i < n; ++i) weights.data[i] = 1.0f / (std::sqrt(d.data[i]) + 1.0f);
  };
  auto pinnedAndTotal = [&](float* pinnedSum, float* total) {
    *pinnedSum = 0.0f;
    *total = 0.0f;
    for (int32_t p = 0; p < pinnedCount; ++p) *pinnedSum += weights.data[PinnedLandmark(p)];
    for (int32_t i = 0; i < n; ++i) *total += weights.data[i];
  };
  if (uniformWeights == 66) {
    distanceWeights();
    for (int32_t l = 99; l <= 140; ++l) {
      if (!FaceEdgeLandmark(l)) continue;
      const float term = records.chosenColourTerm.data[l - 98];
      const float lumStep = std::fmax(records.chosenStep.data[l - 98], -200.0f);
      // A more negative step raises the weight: the last factor is 1 at a step of 0, 1.35 at -100
      // and 1.7 at the clamp of -200. A larger colour term lowers it.
      weights.data[l] = (1.7f - term) * weights.data[l] * (1.0f - lumStep / 200.0f * 0.7f);
    }
    if (pinnedCount > 0) {
      float pinnedSum = 0.0f, total = 0.0f;
      pinnedAndTotal(&pinnedSum, &total);
      // The pinned points together get half the weight of all others. If the others sum to 60 and
      // three are pinned, each gets 10. This comes after the edge weights have changed, since
      // total must include them.
      const float each = (total - pinnedSum) * 0.5f / static_cast<float>(pinnedCount);
      for (int32_t p = 0; p < pinnedCount; ++p) weights.data[PinnedLandmark(p)] = each;
    }
  } else if (modelKind == 13) {
    distanceWeights();
    for (int32_t p = 0; p < pinnedCount; ++p) weights.data[PinnedLandmark(p)] = pinnedWeight;
    if (pinnedCount > 0) {
      float pinnedSum = 0.0f, total = 0.0f;
      pinnedAndTotal(&pinnedSum, &total);
      // Pinned weights that sum to nothing stay as they are.
      if (pinnedSum > 0.0f) {
        // Scales the pinned weights until their sum equals that of the other points: 6 against 12
        // gives a factor of 2.
        const float factor = (total - pinnedSum) / pinnedSum;
        for (int32_t p = 0; p < pinnedCount; ++p) weights.data[PinnedLandmark(p)] *= factor;
      }
    }
  } else {
    // With uniformWeights at 1 the weights keep the values they had on entry, apart from the
    // pinned ones.
    if (uniformWeights != 1) RobustWeights(weights, moveX, moveY, s);
    for (int32_t p = 0; p < pinnedCount; ++p) weights.data[PinnedLandmark(p)] = pinnedWeight;
  }
  // C12, C13.
  const SimilarityPose pose2 = FitShapeToTargets(pinnedCount);
  // The start shape is rebuilt from the centred mean in each step, so it carries the pose alone
  // and none of the shape's own deformation.
  startX.Assign(centredMeanX);
  startY.Assign(centredMeanY);
  ApplyPose(pose2, startX, startY);
  // C14.
  return FinishIteration(s);
}
