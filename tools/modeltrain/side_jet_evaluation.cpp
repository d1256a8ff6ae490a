/*
 * Renders a person, runs model A from five places, refines each result with model B, and repeats A
 * from all points of the result with the lowest product, measuring the seven guide points against
 * the rendered truth on the way. The two engines are loaded once and shared by all persons, so the
 * settings and the start must be set again before each search. An engine error ends the whole run,
 * but the results of earlier persons stay in the list.
 */
#include "modeltrain/side_jet_evaluation.h"

#include <cmath>

#include "foundation/error_model.h"
#include "foundation/gaussian_pyramid.h"
#include "modeltrain/side_jet_models.h"
#include "modeltrain/side_picture.h"
#include "shapemodel/shape_model_search.h"

namespace modeltrain {

namespace {

constexpr int kMaxSearchSteps = 100;
constexpr int kStarts = 5;
constexpr int kCandidatePyramidLevels = 6;
constexpr int kGuidePoints[7] = {9, 18, 11, 31, 37, 4, 2};  // "S8  " .. "S3  " of model A
constexpr int kPinnedB[7] = {17, 18, 20, 23, 28, 32, 35};   // model A's points 7-13 in model B

// Root of the mean squared distance: if each of the seven points is 3 off in x and 4 in y, the
// result is 5. The y of point i lies n places after its x.
double GuideRms(const QVFloatVector& x, const QVFloatVector& y, const std::vector<float>& truth) {
  const size_t n = truth.size() / 2;
  double sum = 0;
  for (int i : kGuidePoints) {
    const double dx = x.data[i] - truth[static_cast<size_t>(i)];
    const double dy = y.data[i] - truth[n + static_cast<size_t>(i)];
    sum += dx * dx + dy * dy;
  }
  return std::sqrt(sum / 7.0);
}

// Runs a prepared search to its end.
void RunSearch(ZEPShapeModelSearch& e) {
  e.score = 0.0f;
  e.InitSearch();
  int32_t done = 0;
  // A step returns 0 while the search goes on. Only 1 counts as success; another value, or 0 still
  // after 100 steps, raises the error.
  for (int step = 0; step < kMaxSearchSteps && done == 0; ++step) done = e.SearchStepDisplacement();
  if (done != 1) RaiseError(ZEP_ERR_SEARCH_LEVEL);
}

// The model fitted in one iteration to the pins (given point g[k] on model
// point m[k]) becomes the start of the search.
void StartFromPins(ZEPShapeModelSearch& e, const QVFloatVector& x, const QVFloatVector& y,
                   const int* given, const int* model, int count) {
  e.pinnedX.Resize(count, false);
  e.pinnedY.Resize(count, false);
  e.pinnedIndex.Resize(count, false);
  e.pinnedWeights.Resize(1, false);
  e.pinnedWeights.data[0] = 1.0f;
  e.pinnedWeight = 1.0f;
  for (int k = 0; k < count; ++k) {
    e.pinnedX.data[k] = x.data[given[k]];
    e.pinnedY.data[k] = y.data[given[k]];
    e.pinnedIndex.data[k] = static_cast<float>(model[k]);
  }
  // The fit and the search share this field, so it is lowered to 1 for the fit and put back before
  // the search runs.
  const int32_t iterations = e.iterationsPerLevel;
  e.iterationsPerLevel = 1;
  const ShapeFit fitted = e.FitToPoints();
  e.iterationsPerLevel = iterations;
  e.fit.b.Resize(fitted.b.count, false);
  e.fit.CopyFrom(fitted);
}

void Evaluate(ZEPShapeModelSearch& a, ZEPShapeModelSearch& b, uint64_t seed,
              SideJetPictureErrors* out) {
  const SidePicture picture(seed, CandidateSideFrame());
  std::vector<float> truth;
  std::string error;
  if (!JetModelShape(picture, false, &truth, &error)) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  QV_GaussianPyramid pyramid;
  BuildSidePyramid(picture.Frame(), pyramid, kCandidatePyramidLevels);
  // Each pair is the y step, then the x step: {-1, 1} moves the start 30 pixels up and 30 to the
  // right.
  const int offsets[kStarts][2] = {{-1, -1}, {-1, 1}, {0, 0}, {1, -1}, {1, 1}};
  const float meanX = a.meanX.Mean(), meanY = a.meanY.Mean();
  double best = 0;
  QVFloatVector keptX, keptY;
  for (int k = 0; k < kStarts; ++k) {
    SetJetSearchSettings(a, pyramid, JetSearchMode::kCandidate);
    a.fit.b.Resize(1, false);
    a.fit.b.data[0] = 0.0f;
    // The stored mean lies 200 above the frame position, so a mean of 700 starts at 500, or at 530
    // where the step is 1. Scale 1 and no rotation leave the mean shape as it is.
    a.fit.pose = SimilarityPose{1.0f, 0.0f,
                                meanX + 30.0f * static_cast<float>(offsets[k][1]) - kJetModelShapeOffset,
                                meanY + 30.0f * static_cast<float>(offsets[k][0]) - kJetModelShapeOffset,
                                1.0f, 0.0f, 0.0f, 1.0f};
    a.score = 0.0f;
    // Prepared here just so that the start positions can be measured before a step moves them;
    // RunSearch prepares the search again.
    a.InitSearch();
    out->startRms[k] = GuideRms(a.currentX, a.currentY, truth);
    RunSearch(a);
    out->candidateRms[k] = GuideRms(a.resultX, a.resultY, truth);
    // Taken before the next start's search on model A overwrites them.
    const double s1 = a.score, c1 = a.edgeFactorSum;
    const QVFloatVector x = a.resultX, y = a.resultY;
    SetJetSearchSettings(b, pyramid, JetSearchMode::kSevenPinned);
    const int given[7] = {7, 8, 9, 10, 11, 12, 13};
    StartFromPins(b, x, y, given, kPinnedB, 7);
    RunSearch(b);
    const double product = b.score * s1 * c1;
    // The first start is taken unconditionally, since `best` holds no product yet; on a tie the
    // earlier start stays.
    if (k == 0 || product < best) {
      best = product;
      out->chosen = k;
      keptX.Resize(x.count, false);
      keptY.Resize(y.count, false);
      keptX = x;
      keptY = y;
    }
  }
  SetJetSearchSettings(a, pyramid, JetSearchMode::kAllPinned);
  // Given point i is pinned on model point i, so the number list serves for both sides.
  int all[kJetModelAPoints];
  for (int i = 0; i < kJetModelAPoints; ++i) all[i] = i;
  StartFromPins(a, keptX, keptY, all, all, kJetModelAPoints);
  RunSearch(a);
  out->finalRms = GuideRms(a.resultX, a.resultY, truth);
}

}  // namespace

void SetJetSearchSettings(ZEPShapeModelSearch& e, QVPyramid& pyramid, JetSearchMode mode) {
  e.searchHalfWidth = 8.0f;
  e.tangentialRange = 8;
  e.mahalanobisLimit = 3.0f;
  e.halfPixelShift = 0;
  e.profileMode = 2;
  e.useJets = 1;
  e.firstJetLevel = 2;
  e.candidateStep = 4;
  // The engine keeps a pointer, so the pyramid must outlive the search; each person's pyramid is
  // set here before it is searched.
  e.activePyramid = &pyramid;
  const bool seven = mode == JetSearchMode::kSevenPinned;
  const bool all = mode == JetSearchMode::kAllPinned;
  // Six iterations a level make 12 over the candidate's two levels and 18 over the three levels of
  // the 43-point search; the seven-point search makes 3 at its single level.
  e.iterationsPerLevel = seven ? 3 : 6;
  e.startLevel = seven ? 1 : 2;
  e.endLevel = all ? 0 : 1;
  e.colourTestAlways = all ? 1 : 0;
  e.colourTestAtLevel1 = seven ? 1 : 0;
}

bool EvaluateSideJetModels(const std::string& dir, uint64_t firstSeed, int renders,
                           std::vector<SideJetPictureErrors>* results, std::string* error) {
  const std::string pathA = dir + "/" + kJetModelAFile;
  const std::string pathB = dir + "/" + kJetModelBFile;
  try {
    ZEPShapeModelSearch a, b;
    a.LoadJetModel(pathA.c_str(), 1);
    b.LoadJetModelUnchecked(pathB.c_str(), 1);
    for (ZEPShapeModelSearch* e : {&a, &b}) {
      e->TransposeAppearanceTable();
      e->TransposeJetTablesSized(3);
    }
    for (int r = 0; r < renders; ++r) {
      SideJetPictureErrors errors;
      errors.seed = firstSeed + static_cast<uint64_t>(r);
      Evaluate(a, b, errors.seed, &errors);
      results->push_back(errors);
    }
  } catch (CoreException code) {
    *error = "the jet models failed with code " + std::to_string(static_cast<int>(code));
    return false;
  }
  return true;
}

}  // namespace modeltrain
