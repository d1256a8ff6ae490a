// The 98-point face search step: the reference step over the active contour
// points with the per-part profile matcher at level 2 and the per-contour
// jet matchers elsewhere.
#include <cmath>

#include "foundation/elementary_functions.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "shapemodel/shape_model_search.h"
#include "shapemodel/similarity_alignment.h"

namespace {

constexpr int32_t kFace98Points = 98;

}  // namespace

int32_t ZEPShapeModelSearch::SearchStepFace98(const ShapeSearchArrayHolder& parts) {
  TickProgress(1);
  if (level < 0) RaiseError(ZEP_ERR_SEARCH_LEVEL);
  CheckStepSettings();
  // Without jets no matcher would run and the step would report a search
  // that moved nothing.
  if (useJets != 1) RaiseError(ZEP_ERR_INVALID_STATE);
  if (LandmarkCount() != kFace98Points) RaiseError(ZEP_ERR_MODEL_HEADER);
  CheckPartEngines(parts, false);
  if (contourCount > 0 && (contourPointActive.Extent(0) != contourPoints.Extent(0) ||
                           contourPointActive.Total() < contourPoints.Total())) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  const QV_Bitmap& image = *activePyramid->GetLevel(level);
  const float s = qvmath::Pow(2.0f, static_cast<float>(level));
  const float offset = -(s - 1.0f) / qvmath::Pow(2.0f, static_cast<float>(level + 1));
  const float back = (s - 1.0f) / 2.0f;
  MatchContours(s, offset, back, image, &parts);
  const SimilarityPose pose = UpdateShape(s, false);
  // The centred mean placed by the new pose.
  startX.Resize(centredMeanX.count, false);
  startY.Resize(centredMeanX.count, false);
  startX.Assign(centredMeanX);
  startY.Assign(centredMeanY);
  ApplyPose(pose, startX, startY);
  resultX.Assign(currentX);
  resultY.Assign(currentY);
  return AdvanceLevel(0) ? 1 : 0;
}

void ZEPShapeModelSearch::MatchFace98Point(PointMatch& match, int32_t contour, int32_t point,
                                           int32_t landmark, const ShapeSearchArrayHolder& parts) {
  int32_t part = 0, subPart = 0, index = 0;
  MapPoint98(landmark, &part, &subPart, &index);
  if (level == 2) {
    MatchProfileExamples(match, level, profile[0], parts, part, subPart, index);
  } else if (level == 1 ? iteration == 2 || iteration >= 4 : iteration >= 2) {
    MatchLandmarkJets(match, level, contour, point, candidateX, candidateY);
  } else {
    MatchLandmarkJetsWeighted(match, level, contour, point, candidateX, candidateY, 0, 1.0f, 0.0f,
                              0.0f);
  }
}
