/*
 * Measures the shape models of a main model file against rendered pictures with exact true shapes.
 * Each picture is cut to a patch and built into a pyramid, on which SearchPart runs the jet parts;
 * FitFullFace fits part 5 to true points without using the image, so its error shows how closely
 * the model can follow a face, not how well it finds one. Shapes are flat lists, all x values
 * followed by all y values, and errors are mean distances divided by an eye distance.
 */
#include "modeltrain/front_evaluation.h"

#include <cmath>

#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/gaussian_pyramid.h"
#include "modeltrain/front_models.h"
#include "shapemodel/shape_model_search.h"

namespace modeltrain {

namespace {

// Bounds the loop for a search that does not report its end.
constexpr int kMaxSearchSteps = 1000;

void SetVector(QVFloatVector& v, const std::vector<float>& values) {
  v.Resize(static_cast<int32_t>(values.size()), false);
  for (size_t i = 0; i < values.size(); ++i) v.data[i] = values[i];
}

// Mean distance of the engine's points to the true shape, over d.
double MeanError(const QVFloatVector& x, const QVFloatVector& y, const std::vector<float>& truth,
                 double d) {
  // The true shape must not be empty, and x and y must each hold at least this many values.
  const size_t n = truth.size() / 2;
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    sum += std::hypot(x.data[i] - truth[i], y.data[i] - truth[n + i]);
  }
  return sum / static_cast<double>(n) / d;
}

// Takes point numbers, not positions in the list: in the ten-point guide list, point 9 has its x
// at 9 and its y at 19.
double Distance(const std::vector<float>& shape, size_t a, size_t b) {
  const size_t n = shape.size() / 2;
  return std::hypot(shape[a] - shape[b], shape[n + a] - shape[n + b]);
}

// The search of one of parts 0-3, with the settings of the guided analysis.
double SearchPart(const std::string& path, int part, QVPyramid& pyramid,
                  const FrontPartShapes& truth) {
  ZEPShapeModelSearch engine;
  // These values are in force while the part is loaded. Several are replaced after the load, such
  // as the half-width from 5 to 8 and the iterations from 10 to 3, so the order of the two groups
  // around LoadModelPart matters.
  engine.mahalanobisLimit = 3.0f;
  engine.convergenceFraction = 0.98f;
  engine.iterationsPerLevel = 10;
  engine.profileMode = 2;
  engine.bandHalfWidth = 1;
  engine.tangentialRange = 0;
  engine.searchHalfWidth = 5.0f;
  engine.varianceFraction = 0.98f;
  engine.LoadModelPart(path.c_str(), part, true);
  engine.TransposeJetTables();
  engine.searchHalfWidth = 8.0f;
  engine.tangentialRange = 4;
  engine.iterationsPerLevel = 3;
  engine.startLevel = 0;
  engine.useJets = 1;
  engine.firstJetLevel = 2;
  engine.candidateStep = 4;
  engine.activePyramid = &pyramid;
  // The start: the mean shape, its centroid on the mean's own centroid (the
  // mouth's on "S12 ").
  float tx = engine.meanX.Mean(), ty = engine.meanY.Mean();
  // The tenth guide point, x at 9 and y at 19, takes the place of the mean's centroid for this
  // part.
  if (part == 2) {
    tx = truth.guideInPatch[9];
    ty = truth.guideInPatch[19];
  }
  // The mean shape starts unscaled and unturned. The pose has to be set before InitSearch prepares
  // the first step.
  engine.fit.pose = SimilarityPose{1.0f, 0.0f, tx, ty, 1.0f, 0.0f, 0.0f, 1.0f};
  engine.InitSearch();
  // The work happens in the condition. A search that uses up the limit is measured where it
  // stands.
  for (int step = 0; step < kMaxSearchSteps && engine.SearchStep() != 1; ++step) {
  }
  const double d = Distance(truth.guideInPatch, 7, 8);
  return MeanError(engine.currentX, engine.currentY, truth.parts[part], d);
}

// The fit of part 5 to its 84 pins (the 78 part points and six guide
// points) at their true places in the feature-point frame, weighted as the
// analysis weighs them.
double FitFullFace(const std::string& path, const FrontPartShapes& truth) {
  ZEPShapeModelSearch engine;
  engine.mahalanobisLimit = 3.0f;
  engine.varianceFraction = 0.98f;
  engine.LoadModelPart(path.c_str(), 5, true);
  const std::vector<float>& full = truth.parts[5];
  const size_t n = full.size() / 2;
  std::vector<float> px, py, index, weights;
  double sum = 0;
  for (size_t k = 0; k < 78; ++k) {
    const size_t i = 89 + k;
    px.push_back(full[i]);
    py.push_back(full[n + i]);
    index.push_back(static_cast<float>(i));
    // Before scaling, the 24 points from 36 to 59 weigh 0.1 together, the other 54 weigh 0.3 and
    // the six guide points 1.0. Divided by the sum of 1.4, one guide point gets about 0.119 and an
    // ordinary part point about 0.004, so the guide points dominate the fit.
    const float w = (k >= 36 && k < 60) ? 1.0f / 240.0f : 1.0f / 180.0f;
    weights.push_back(w);
    sum += w;
  }
  // Five jaw points and shape point 0, given as indices into the full shape like the part points
  // above.
  for (size_t i : {170u, 183u, 174u, 187u, 178u, 0u}) {
    px.push_back(full[i]);
    py.push_back(full[n + i]);
    index.push_back(static_cast<float>(i));
    weights.push_back(1.0f / 6.0f);
    sum += 1.0 / 6.0;
  }
  for (float& w : weights) w = static_cast<float>(w / sum);
  // The four vectors are parallel: entry i of each describes the same pin, so they must be filled
  // from lists of equal length before FitToPoints.
  SetVector(engine.pinnedX, px);
  SetVector(engine.pinnedY, py);
  SetVector(engine.pinnedIndex, index);
  SetVector(engine.pinnedWeights, weights);
  engine.pinnedWeight = 1.0f;
  engine.iterationsPerLevel = 1;
  engine.FitToPoints();
  const double d = Distance(full, 89, 89 + 24);
  return MeanError(engine.resultX, engine.resultY, full, d);
}

}  // namespace

bool EvaluateFrontModels(const std::string& mainModelPath, uint64_t firstSeed, int renders,
                         std::vector<FrontPictureErrors>* results, std::string* error,
                         PictureSpread spread) {
  results->clear();
  // The file layer opens files of the data directory only.
  const size_t slash = mainModelPath.rfind('/');
  // "models/main" selects "models"; a bare file name selects the current directory.
  SetDataDirectory(slash == std::string::npos ? "." : mainModelPath.substr(0, slash).c_str());
  for (int r = 0; r < renders; ++r) {
    FrontPictureErrors errors;
    errors.seed = firstSeed + static_cast<uint64_t>(r);
    const TrainingPicture picture(errors.seed, LensChoice::kReference, spread);
    FrontPartShapes truth;
    QV_Bitmap patch;
    if (!FrontShapesOfPicture(picture, &truth, error) || !PatchOfPicture(picture, patch, error)) {
      return false;
    }
    QV_GaussianPyramid pyramid;
    // Built once for each picture and shared by the part searches, each of which makes a new
    // engine and so inherits no settings from the part before.
    BuildPatchPyramid(patch, pyramid);
    try {
      for (int part = 0; part < kJetPartCount; ++part) {
        errors.partError[part] = SearchPart(mainModelPath, part, pyramid, truth);
      }
      errors.fullFaceError = FitFullFace(mainModelPath, truth);
    } catch (CoreException code) {
      *error = "the engine failed with code " + std::to_string(static_cast<int>(code));
      // One engine failure ends the whole evaluation, unlike in the analysis evaluation. The
      // results keep the pictures finished before it.
      return false;
    }
    results->push_back(errors);
  }
  return true;
}

}  // namespace modeltrain
