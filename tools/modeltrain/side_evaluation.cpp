/*
 * Measures how closely a trained side model file recovers known points on rendered pictures. For
 * each seed EvaluateSideModels renders a picture, takes its true ear and model points and builds a
 * pyramid. SearchEar then runs the ear search on the image, and FitSideModel fits the full side
 * model to true points without using the image. Both write mean point distances into the same
 * record, which is added to the results only when both have succeeded.
 */
#include "modeltrain/side_evaluation.h"

#include <cmath>

#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/gaussian_pyramid.h"
#include "modeltrain/side_picture.h"
#include "shapemodel/shape_model_search.h"
#include "synthhead/side_model_points.h"

namespace modeltrain {

namespace {

// Ends the search even if the engine never reports that it is done.
constexpr int kMaxSearchSteps = 1000;

// Averages the distances of the first count points. The count must be above zero and no larger
// than any of the four lists.
double MeanError(const QVFloatVector& x, const QVFloatVector& y, const std::vector<double>& tx,
                 const std::vector<double>& ty, size_t count) {
  double sum = 0;
  for (size_t i = 0; i < count; ++i) sum += std::hypot(x.data[i] - tx[i], y.data[i] - ty[i]);
  return sum / static_cast<double>(count);
}

void SetVector(QVFloatVector& v, const std::vector<float>& values) {
  v.Resize(static_cast<int32_t>(values.size()), false);
  for (size_t i = 0; i < values.size(); ++i) v.data[i] = values[i];
}

// The guided ear search: the settings of the side analysis, the mean ear
// with its point 0 on "EAR1".
void SearchEar(const std::string& path, QVPyramid& pyramid, const std::vector<double>& xs,
               const std::vector<double>& ys, SidePictureErrors* out) {
  ZEPShapeModelSearch engine;
  engine.halfPixelShift = 0;
  engine.profileMode = 2;
  engine.firstJetLevel = 2;
  engine.searchHalfWidth = 8.0f;
  engine.tangentialRange = 4;
  engine.mahalanobisLimit = 3.0f;
  engine.iterationsPerLevel = 3;
  engine.startLevel = 1;
  engine.useJets = 1;
  engine.candidateStep = 4;
  engine.LoadSideModelPart(path.c_str(), 2, true);
  engine.TransposeJetTables();
  engine.activePyramid = &pyramid;
  // Shifts the mean shape so that its point 0 falls on the true one. If the shape's mean x is 100,
  // its point 0 is at 90 and the true point is at 200, tx becomes 100 + 200 - 90 = 210, and point
  // 0 lies 10 to the left of that, at 200.
  const float tx = engine.meanX.Mean() + static_cast<float>(xs[0]) - engine.meanX.data[0];
  const float ty = engine.meanY.Mean() + static_cast<float>(ys[0]) - engine.meanY.data[0];
  engine.fit.pose = SimilarityPose{1.0f, 0.0f, tx, ty, 1.0f, 0.0f, 0.0f, 1.0f};
  engine.score = 0.0f;
  // Comes after the pose is set and before the start error is read, because that error measures
  // the current points at the start pose.
  engine.InitSearch();
  out->earStart = MeanError(engine.currentX, engine.currentY, xs, ys, xs.size());
  // The loop body is empty as the work happens in the condition. A return value of 1 ends the
  // search.
  for (int step = 0; step < kMaxSearchSteps && engine.SearchStep() != 1; ++step) {
  }
  out->earError = MeanError(engine.currentX, engine.currentY, xs, ys, xs.size());
}

// The side model fit: pins on the ear and the profile contour (model points
// 52-133) and on "EYR3" (28), the engine's robust weights.
void FitSideModel(const std::string& path, const std::vector<double>& xs,
                  const std::vector<double>& ys, SidePictureErrors* out) {
  ZEPShapeModelSearch engine;
  engine.mahalanobisLimit = 4.5f;
  engine.iterationsPerLevel = 1;
  engine.usePinnedPoints = 1;
  engine.uniformWeights = 0;
  engine.LoadSideModelPart(path.c_str(), 3, true);
  std::vector<float> px, py, index;
  // The three lists run in parallel: entry k of index names the model point that px and py pin.
  for (size_t i = synth::kSideModelEarStart; i < xs.size(); ++i) {
    px.push_back(static_cast<float>(xs[i]));
    py.push_back(static_cast<float>(ys[i]));
    index.push_back(static_cast<float>(i));
  }
  // Point 28 comes before the ear points, so the loop above does not reach it and it is pinned on
  // its own.
  px.push_back(static_cast<float>(xs[28]));
  py.push_back(static_cast<float>(ys[28]));
  index.push_back(28.0f);
  SetVector(engine.pinnedX, px);
  SetVector(engine.pinnedY, py);
  SetVector(engine.pinnedIndex, index);
  // Scale 1, angle 0 and the shape's own centre as translation: the fit starts from the mean shape
  // where the model holds it.
  engine.fit.pose = SimilarityPose{1.0f, 0.0f, engine.meanX.Mean(), engine.meanY.Mean(),
                                   1.0f, 0.0f, 0.0f, 1.0f};
  engine.FitToPoints();
  // Only the points before the ear count, as the later ones were all given as pins. Point 28 is
  // among those counted although it was pinned too.
  out->modelError = MeanError(engine.resultX, engine.resultY, xs, ys, synth::kSideModelEarStart);
}

}  // namespace

bool EvaluateSideModels(const std::string& path, uint64_t firstSeed, int renders,
                        std::vector<SidePictureErrors>* results, std::string* error) {
  // Results of an earlier call are dropped. If a later seed fails, the records of the seeds before
  // it stay in the list.
  results->clear();
  for (int k = 0; k < renders; ++k) {
    SidePictureErrors r;
    r.seed = firstSeed + static_cast<uint64_t>(k);
    const SidePicture picture(r.seed);
    std::vector<double> ex, ey, mx, my;
    if (!picture.ListPositions(synth::ModelPointList::kSideEar, &ex, &ey, error) ||
        !picture.ListPositions(synth::ModelPointList::kSideModel, &mx, &my, error)) {
      return false;
    }
    // The ear search keeps a pointer to this pyramid, so it has to live until SearchEar returns.
    QV_GaussianPyramid pyramid;
    BuildSidePyramid(picture.Frame(), pyramid);
    try {
      SearchEar(path, pyramid, ex, ey, &r);
      FitSideModel(path, mx, my, &r);
    } catch (CoreException code) {
      *error = "the engine failed with code " + std::to_string(static_cast<int>(code)) +
               " on seed " + std::to_string(r.seed);
      return false;
    }
    results->push_back(r);
  }
  return true;
}

}  // namespace modeltrain
