/*
 * Fits the shape model to a set of pinned landmarks by alternating two steps: find the similarity
 * pose that best places the current shape on the pins, then turn the remaining error into mode
 * parameters. The shape x, y stays in the model's centred frame throughout, and a posed copy goes
 * to resultX and resultY.
 */
#include "foundation/error_model.h"
#include "shapemodel/mode_projection.h"
#include "shapemodel/shape_model_search.h"
#include "shapemodel/similarity_alignment.h"

#include <cmath>

ShapeFit ZEPShapeModelSearch::FitToPoints() {
  const int32_t n = LandmarkCount();
  if (coordCount <= 0 || coordCount % 2 != 0 || meanX.count != n || meanY.count != n ||
      modeCount < 1 || modes.Rows() != coordCount || modes.Cols() != modeCount ||
      eigenvalues.count != modeCount) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  // With no iterations the returned pose would remain all zeros.
  if (iterationsPerLevel < 1) RaiseError(ZEP_ERR_INVALID_STATE);
  const int32_t pinnedCount = pinnedX.count;
  if (pinnedY.count < pinnedCount || pinnedIndex.count < pinnedCount ||
      (pinnedWeights.count != 1 && pinnedWeights.count < pinnedCount)) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  // F1.
  centredMeanX.Resize(n, false);
  centredMeanY.Resize(n, false);
  centredMeanX.SetSum(meanX, -meanX.Mean());
  centredMeanY.SetSum(meanY, -meanY.Mean());
  QVFloatVector x(centredMeanX);
  QVFloatVector y(centredMeanY);
  QV_MATRIX b(modeCount, 1);
  b.Zero();
  // F2.
  QVFloatVector goalX(n, true);
  QVFloatVector goalY(n, true);
  QVFloatVector goalWeights(n, true);
  for (int32_t p = 0; p < pinnedCount; ++p) {
    // If two pins name the same landmark, the later one replaces the earlier.
    const int32_t i = PinnedLandmark(p);
    goalX.data[i] = pinnedX.data[p];
    goalY.data[i] = pinnedY.data[p];
    // A single stored weight stands for weight 1 on all pins, whatever its value.
    goalWeights.data[i] = pinnedWeights.count == 1 ? 1.0f : pinnedWeights.data[p];
  }
  // F3.
  SimilarityPose pose{};
  QVFloatVector alignedX(n, false);
  QVFloatVector alignedY(n, false);
  QVFloatVector u(n, false);
  QVFloatVector v(n, false);
  QVFloatVector q(n, false);
  QVFloatVector r(n, false);
  resultX.Resize(n, false);
  resultY.Resize(n, false);
  for (int32_t iter = 0; iter < iterationsPerLevel; ++iter) {
    // The alignment works on copies because the residual below needs x and y still in the model
    // frame.
    alignedX.Assign(x);
    alignedY.Assign(y);
    pose = AlignSimilarity(goalX, goalY, alignedX, alignedY, goalWeights);
    u.SetSum(goalX, -pose.tx);
    v.SetSum(goalY, -pose.ty);
    ResidualInModelFrame(pose, u, v, x, y, q, r);
    QV_MATRIX db;
    WeightedProjectOnModes(modes, goalWeights, q, r, db);
    UpdateShapeParameters(db, b, eigenvalues, mahalanobisLimit, modes, centredMeanX, centredMeanY,
                          x, y);
    // The posed result combines the shape just updated with the pose found before that update. The
    // returned pose is that same one, so it matches resultX and resultY.
    resultX.Assign(x);
    resultY.Assign(y);
    ApplyPose(pose, resultX, resultY);
  }
  // F4.
  ShapeFit result;
  result.pose = pose;
  result.b.Resize(modeCount, false);
  for (int32_t k = 0; k < modeCount; ++k) result.b.data[k] = b.Data()[k];
  return result;
}
