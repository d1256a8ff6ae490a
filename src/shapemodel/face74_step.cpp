// The 74-point face search steps: matchers chosen by level and iteration,
// result words of the first 36 points and the weight mask of part 3.
#include <cmath>

#include "foundation/elementary_functions.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "shapemodel/candidate_scores.h"
#include "shapemodel/profile_sampler.h"
#include "shapemodel/shape_model_search.h"

namespace {

constexpr int32_t kFace74Points = 74;
// Parts are numbered 0 to 5 in the landmark maps, and the part number is the index into the
// engines.
constexpr int32_t kPartEngines = 6;

}  // namespace

void ZEPShapeModelSearch::CheckPartEngines(const ShapeSearchArrayHolder& parts,
                                           bool pairedWithJets) const {
  if (parts.engines == nullptr || parts.count < kPartEngines) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  // The sampled profile the matchers cut their windows from.
  const int32_t samples = static_cast<int32_t>(sampleCount);
  // Modes 2 and 3 work on a profile two samples shorter than the sampled one, so 41 samples leave
  // 39.
  const int32_t profileCount = profileMode == 2 || profileMode == 3 ? samples - 2 : samples;
  const int32_t half = CandidateHalfWidth(searchHalfWidth);
  for (int32_t p = 0; p < kPartEngines; ++p) {
    const ZEPShapeModelSearch& e = parts.engines[p];
    if (e.profileExamples.Total() <= 0) {
      // Part 2 has no landmark in the 74-point model.
      if (pairedWithJets && p == 2) continue;
      RaiseError(ZEP_ERR_MODEL_VERSION);
    }
    const int32_t length = e.exampleLength;
    // The window needs an odd length to have a middle sample, and it must still fit after sliding
    // by half to either side. With 39 profile values and length 21, 10 + half may reach 19, so
    // half may be at most 9.
    if (length < 1 || length % 2 == 0 || (length - 1) / 2 + half > profileCount / 2) {
      RaiseError(ZEP_ERR_MODEL_VERSION);
    }
    if (pairedWithJets && exampleJetCount > e.exampleCount) RaiseError(ZEP_ERR_MODEL_VERSION);
  }
}

void ZEPShapeModelSearch::ApplyPartMask() {
  if (LandmarkCount() < kFace74Points) RaiseError(ZEP_ERR_MODEL_HEADER);
  // Landmarks 36 to 53 are the four sub-parts of part 3 in the 74-point map.
  for (int32_t i = 0; i < kFace74Points; ++i) weights.data[i] = i >= 36 && i < 54 ? 0.0f : 1.0f;
}

int32_t ZEPShapeModelSearch::SearchStepFace74(const ShapeSearchArrayHolder& parts) {
  return SearchStepFace74Kind(parts, kFace74Step);
}

int32_t ZEPShapeModelSearch::SearchStepFace74Alt(const ShapeSearchArrayHolder& parts) {
  return SearchStepFace74Kind(parts, kFace74AltStep);
}

int32_t ZEPShapeModelSearch::SearchStepFace74Kind(const ShapeSearchArrayHolder& parts,
                                                  int32_t kind) {
  TickProgress(1);
  if (level < 0) RaiseError(ZEP_ERR_SEARCH_LEVEL);
  CheckStepSettings();
  if (LandmarkCount() != kFace74Points) RaiseError(ZEP_ERR_MODEL_HEADER);
  if (useJets == 1) {
    CheckPartEngines(parts, true);
    RequireCentreExamples();
  }
  const QV_Bitmap& image = *activePyramid->GetLevel(level);
  // The maps x / s + offset and x * s + back are inverses of one another. At level 2, s is 4,
  // offset is -3 / 8 = -0.375 and back is 1.5; at level 0 neither moves anything.
  const double scale = qvmath::Pow(2.0, level);
  const float s = static_cast<float>(scale);
  const float offset = static_cast<float>(-(scale - 1.0) / qvmath::Pow(2.0, level + 1));
  const float back = static_cast<float>((scale - 1.0) * 0.5);
  // These totals are members, so without the reset they would still hold values from the previous
  // step when matching starts.
  score = 0.0f;
  magnitudeSum = centreJetSum = centreSingleLevelSum = centrePhaseSum = 0.0f;
  centreJetSumA = centreSingleLevelSumA = centrePhaseSumA = 0.0f;
  centreJetSumB = centreSingleLevelSumB = centrePhaseSumB = 0.0f;
  MatchContoursWithShifts(s, offset, back, image, kind, &parts);
  UpdateShape(s, partMaskOff == 0);
  // The result is copied after the shape update and before the level advances, so it belongs to
  // the level just searched.
  resultX.Assign(currentX);
  resultY.Assign(currentY);
  return AdvanceLevel(0) ? 1 : 0;
}

void ZEPShapeModelSearch::MatchFace74Point(PointMatch& match, int32_t kind, int32_t contour,
                                           int32_t point, int32_t landmark,
                                           const ShapeSearchArrayHolder& parts) {
  // MapPoint74 writes nothing when no row matches, hence the zeros. Landmark 40 falls in the row
  // that starts at 36 and gives part 3, sub-part 0, index 4.
  int32_t part = 0, subPart = 0, index = 0;
  MapPoint74(landmark, &part, &subPart, &index);
  const QVFloatVector& sampled = profile[0];
  const auto paired = [&](int32_t first, float w0, float w2, float w4) {
    MatchProfileAndJets(match, level, contour, point, candidateX, candidateY, first, w0, w2, w4,
                        sampled, parts, part, subPart, index);
  };
  // Level 2 gives weight to the first jet term alone, except in iteration 2 of the plain step,
  // which starts at 4 and weights all three terms equally. The alternative step has no such
  // exception.
  if (level == 2) {
    if (kind == kFace74Step && iteration == 2) paired(4, 1.0f, 1.0f, 1.0f);
    else paired(0, 1.0f, 0.0f, 0.0f);
    return;
  }
  if (level == 1) {
    paired(0, 1.0f, 1.0f, 0.0f);
    return;
  }
  // Levels other than 1 and 2 arrive here. The first four iterations pair profiles with jets; from
  // iteration 4 on, the jets decide alone.
  if (iteration < 4) paired(2, 1.0f, 1.0f, 1.0f);
  else MatchJets(match, level, contour, point, candidateX, candidateY);
  if (iteration == iterationsPerLevel - 1 || iteration == checkIteration - 1) {
    ScoreJetAtCentre(level, contour, point, candidateX, candidateY, match);
  }
}
