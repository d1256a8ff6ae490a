#include "modeltrain/auto_evaluation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "location/front_auto_steps.h"
#include "modeltrain/auto_models.h"
#include "modeltrain/auto_shapes.h"
#include "modeltrain/segment_geometry.h"
#include "shapemodel/shape_model_search.h"
#include "shapemodel/similarity_alignment.h"

namespace modeltrain {

namespace {

constexpr int kMaxSearchSteps = 200;
constexpr int kPartEngines = 6;
constexpr int kColourStyles = 6;  // the face colour styles of the 164-point search

double Rms(const QVFloatVector& x, const QVFloatVector& y, const std::vector<float>& truth,
           int first, int last) {
  const size_t n = truth.size() / 2;
  double sum = 0;
  for (int i = first; i <= last; ++i) {
    const double dx = x.data[i] - truth[static_cast<size_t>(i)];
    const double dy = y.data[i] - truth[n + static_cast<size_t>(i)];
    sum += dx * dx + dy * dy;
  }
  return std::sqrt(sum / (last - first + 1));
}

void LoadPartEngines(const std::string& path, ShapeSearchArrayHolder& parts) {
  parts.engines[0].LoadAppearanceModels(path.c_str(), parts.engines, kPartEngines);
}

// Indices first, first + 1, ..., last, then `extra` when it is given.
std::vector<int> Chain(int first, int last, int extra = -1) {
  std::vector<int> chain;
  for (int i = first; i <= last; ++i) chain.push_back(i);
  if (extra >= 0) chain.push_back(extra);
  return chain;
}

// Distance of (x, y) to the polyline through the truth points of `chain`.
double OutlineDistance(float x, float y, const std::vector<float>& truth,
                       const std::vector<int>& chain) {
  const size_t n = truth.size() / 2;
  double best = 1e30;
  for (size_t k = 0; k + 1 < chain.size(); ++k) {
    const size_t a = static_cast<size_t>(chain[k]), b = static_cast<size_t>(chain[k + 1]);
    const std::pair<double, double> q =
        NearestOnSegment(x, y, truth[a], truth[n + a], truth[b], truth[n + b]);
    best = std::min(best, std::hypot(x - q.first, y - q.second));
  }
  return best;
}

// The 74-point shape's lower outlines: the right one from the side of the
// face (54) down to the chin below the eye centre (63), the left one from
// its side (64) towards it (73, then 63).
// The RMS distance of their points to the true outlines, and the RMS error
// of all 74 points with the outline points counted by that distance alone:
// an outline point slid along the outline counts there as found.
// Each outline's mean of that distance signed positive outside the face
// goes to sideBias (the right outline, then the left).
void OutlineCurveErrors(const QVFloatVector& x, const QVFloatVector& y,
                        const std::vector<float>& truth, double* outlineRms, double* curveRms,
                        double sideBias[2]) {
  const std::vector<int> right = Chain(54, 63), left = Chain(64, 73, 63);
  constexpr double kOutlineSidePoints = (kAuto74 - 54) / 2;
  double cx = 0, cy = 0;
  for (int i = 0; i < 54; ++i) {
    cx += truth[static_cast<size_t>(i)] / 54.0;
    cy += truth[static_cast<size_t>(kAuto74 + i)] / 54.0;
  }
  double inner = 0, outline = 0;
  sideBias[0] = sideBias[1] = 0;
  for (int i = 0; i < kAuto74; ++i) {
    const double tx = truth[static_cast<size_t>(i)], ty = truth[static_cast<size_t>(kAuto74 + i)];
    if (i < 54) {
      const double dx = x.data[i] - tx;
      const double dy = y.data[i] - ty;
      inner += dx * dx + dy * dy;
    } else {
      const double d = OutlineDistance(x.data[i], y.data[i], truth, i < 64 ? right : left);
      outline += d * d;
      const bool outside = (x.data[i] - tx) * (tx - cx) + (y.data[i] - ty) * (ty - cy) >= 0;
      sideBias[i < 64 ? 0 : 1] += (outside ? d : -d) / kOutlineSidePoints;
    }
  }
  *outlineRms = std::sqrt(outline / (kAuto74 - 54));
  *curveRms = std::sqrt((inner + outline) / kAuto74);
}

// The directions of the true lower outlines at their points (54-73, in
// order): along, from the point's true neighbour before it to the one
// after it along its outline, the right one 54-63 running on to 73 across
// the chin and the left one 64-73 on to 63 (so toward the chin, and at the
// chin point 63 toward the left outline's last point 73; a chain's first
// point takes itself as the neighbour before it); across, at right angles
// to that, out of the face (away from the centre of the true points 0-53).
// Unit vectors, zero where the neighbours coincide.
struct OutlineDirections {
  std::vector<double> alongX, alongY, outX, outY;
};

OutlineDirections TrueOutlineDirections(const std::vector<float>& truth) {
  const size_t n = truth.size() / 2;
  double cx = 0, cy = 0;
  for (size_t i = 0; i < 54; ++i) {
    cx += truth[i] / 54.0;
    cy += truth[n + i] / 54.0;
  }
  OutlineDirections d;
  for (const std::vector<int>& chain : {Chain(54, 63, 73), Chain(64, 73, 63)}) {
    for (size_t k = 0; k + 1 < chain.size(); ++k) {
      const size_t a = static_cast<size_t>(chain[k > 0 ? k - 1 : k]);
      const size_t b = static_cast<size_t>(chain[k + 1]);
      const size_t p = static_cast<size_t>(chain[k]);
      double tx = truth[b] - truth[a], ty = truth[n + b] - truth[n + a];
      const double length = std::hypot(tx, ty);
      tx = length > 0 ? tx / length : 0.0;
      ty = length > 0 ? ty / length : 0.0;
      const bool outward = -ty * (truth[p] - cx) + tx * (truth[n + p] - cy) >= 0;
      d.alongX.push_back(tx);
      d.alongY.push_back(ty);
      d.outX.push_back(outward ? -ty : ty);
      d.outY.push_back(outward ? tx : -tx);
    }
  }
  return d;
}

// Each lower outline point's error along the true outline (54-73, in
// order; TrueOutlineDirections' direction along).
std::vector<double> OutlineSlides(const QVFloatVector& x, const QVFloatVector& y,
                                  const std::vector<float>& truth) {
  const size_t n = truth.size() / 2;
  const OutlineDirections d = TrueOutlineDirections(truth);
  std::vector<double> slides;
  for (size_t k = 0; k < d.alongX.size(); ++k) {
    const size_t p = 54 + k;
    slides.push_back((x.data[p] - truth[p]) * d.alongX[k] + (y.data[p] - truth[n + p]) * d.alongY[k]);
  }
  return slides;
}

// The outline points' errors of (x, y) split along and across the true
// outline (TrueOutlineDirections).
void OutlineComponents(const QVFloatVector& x, const QVFloatVector& y,
                       const std::vector<float>& truth, const OutlineDirections& d,
                       std::vector<double>* along, std::vector<double>* across) {
  const size_t n = truth.size() / 2;
  along->clear();
  across->clear();
  for (size_t k = 0; k < d.alongX.size(); ++k) {
    const size_t p = 54 + k;
    const double dx = x.data[p] - truth[p], dy = y.data[p] - truth[n + p];
    along->push_back(dx * d.alongX[k] + dy * d.alongY[k]);
    across->push_back(dx * d.outX[k] + dy * d.outY[k]);
  }
}

// The step's record before it: the shape's level, iteration and errors.
SlideTraceStep TraceBefore(const ZEPShapeModelSearch& e, const std::vector<float>& truth,
                           const OutlineDirections& d) {
  SlideTraceStep step;
  step.level = e.level;
  step.iteration = e.iteration;
  OutlineComponents(e.currentX, e.currentY, truth, d, &step.beforeAlong, &step.beforeAcross);
  return step;
}

// The step's record after it: its targets' errors, the suggested moves
// along the shape's own contours before the step (beforeX, beforeY) and
// the fitted shape's errors.
void TraceAfter(const ZEPShapeModelSearch& e, const std::vector<float>& truth,
                const OutlineDirections& d, const std::vector<float>& before,
                SlideTraceStep* step) {
  OutlineComponents(e.targetX, e.targetY, truth, d, &step->targetAlong, &step->targetAcross);
  OutlineComponents(e.currentX, e.currentY, truth, d, &step->afterAlong, &step->afterAcross);
  std::vector<float> xs, ys, tx, ty;
  ShapeAtLevel(before, 0, AutoContours(kAuto74), &xs, &ys, &tx, &ty);
  step->jetAlong.clear();
  for (size_t p = 54; p < static_cast<size_t>(kAuto74); ++p) {
    step->jetAlong.push_back((e.targetX.data[p] - before[p]) * tx[p] +
                             (e.targetY.data[p] - before[kAuto74 + p]) * ty[p]);
  }
}

// The engine's current shape (x's then y's).
std::vector<float> CurrentShape(const ZEPShapeModelSearch& e) {
  std::vector<float> shape(2 * kAuto74);
  for (size_t i = 0; i < static_cast<size_t>(kAuto74); ++i) {
    shape[i] = e.currentX.data[i];
    shape[kAuto74 + i] = e.currentY.data[i];
  }
  return shape;
}

// Each point's error, the head's roll and the turn left between the found
// shape and the true one.
void TurnErrors(const QVFloatVector& x, const QVFloatVector& y, const std::vector<float>& truth,
                AutoPictureErrors* errors) {
  constexpr double kDegrees = 57.29577951308232;
  QVFloatVector tx(kAuto74, false), ty(kAuto74, false), fx(kAuto74, false), fy(kAuto74, false),
      weights(kAuto74, false);
  errors->pointErrors74.assign(kAuto74, 0.0);
  for (int i = 0; i < kAuto74; ++i) {
    tx.data[i] = truth[static_cast<size_t>(i)];
    ty.data[i] = truth[static_cast<size_t>(kAuto74 + i)];
    fx.data[i] = x.data[i];
    fy.data[i] = y.data[i];
    weights.data[i] = 1.0f;
    errors->pointErrors74[static_cast<size_t>(i)] =
        std::hypot(x.data[i] - tx.data[i], y.data[i] - ty.data[i]);
  }
  errors->trueRoll = kDegrees * std::atan2(ty.data[24] - ty.data[0], tx.data[24] - tx.data[0]);
  errors->residualTurn = -kDegrees * AlignSimilarity(tx, ty, fx, fy, weights).angle;
}

// The 74-point model fitted to the first `pinned` true points (all 74, or
// the 54 of the eyes and nose) with the search's limit and variance
// fraction: its RMS error over all 74 points, and its lower outline
// points' slides to `slides` (OutlineSlides).
double ModelFloor74(const std::string& mainPath, const std::vector<float>& truth, int pinned,
                    std::vector<double>* slides) {
  constexpr int kFitIterations = 20;
  const FrontSearchSettings search = Face74SearchSettings(false);
  ZEPShapeModelSearch e;
  e.mahalanobisLimit = search.mahalanobisLimit;
  e.varianceFraction = search.varianceFraction;
  e.LoadModelPart(mainPath.c_str(), 6, false);
  e.iterationsPerLevel = kFitIterations;
  e.pinnedIndex.Resize(pinned, false);
  e.pinnedX.Resize(pinned, false);
  e.pinnedY.Resize(pinned, false);
  e.pinnedWeights.Resize(1, false);
  e.pinnedWeights.data[0] = 1.0f;
  for (int i = 0; i < pinned; ++i) {
    e.pinnedIndex.data[i] = static_cast<float>(i);
    e.pinnedX.data[i] = truth[static_cast<size_t>(i)];
    e.pinnedY.data[i] = truth[static_cast<size_t>(kAuto74 + i)];
  }
  e.FitToPoints();
  *slides = OutlineSlides(e.resultX, e.resultY, truth);
  return Rms(e.resultX, e.resultY, truth, 0, kAuto74 - 1);
}

// The engine of the analysis's first 74-point attempt on the working image
// of the box, with the mean shape centred at (cx, cy): its settings before
// the search, the search initialised.
void Prepare74(ZEPShapeModelSearch& e, const std::string& mainPath, const QV_Bitmap& photo,
               const AutoShapes& shapes, double cx, double cy) {
  e.startLevel = 7;
  e.SetImage(photo, shapes.box[0], shapes.box[2], shapes.box[1], shapes.box[3]);
  e.weightedProjection = 0;
  ApplySettings(e, Face74SearchSettings(false));
  e.checkIteration = kFace74SnapshotIteration;
  e.LoadModelPart(mainPath.c_str(), 6, false);
  e.TransposeJetTables();
  e.useJets = 1;
  e.firstJetLevel = 4;
  e.candidateStep = 2;
  e.partMaskOff = 1;
  e.fit.pose = SimilarityPose{1.0f, 0.0f, static_cast<float>(cx), static_cast<float>(cy),
                              1.0f, 0.0f, 0.0f, 1.0f};
  e.score = 0.0f;
  e.InitSearchNineLevels();
}

// The centroid of a shape (x's then y's).
std::pair<double, double> Centroid(const std::vector<float>& shape) {
  const size_t n = shape.size() / 2;
  double x = 0, y = 0;
  for (size_t i = 0; i < n; ++i) {
    x += shape[i];
    y += shape[n + i];
  }
  return {x / static_cast<double>(n), y / static_cast<double>(n)};
}

// The 74-point search of the analysis's first attempt, from the mean shape
// centred on the true centroid moved by (dx, dy).
// With `trace` each step's record goes to errors->slideTrace.
void Search74(const std::string& mainPath, ShapeSearchArrayHolder& parts, const QV_Bitmap& photo,
              const AutoShapes& shapes, float dx, float dy, bool trace,
              AutoPictureErrors* errors) {
  ZEPShapeModelSearch e;
  const std::vector<float>& truth = shapes.working74;
  const std::pair<double, double> centre = Centroid(truth);
  Prepare74(e, mainPath, photo, shapes, centre.first + dx, centre.second + dy);
  errors->startRms74 = Rms(e.currentX, e.currentY, truth, 0, kAuto74 - 1);
  // A search whose level 0 ends before the check iteration keeps its last
  // shape.
  bool kept = false;
  const OutlineDirections directions = TrueOutlineDirections(truth);
  const auto tracedStep = [&]() {
    if (!trace) return e.SearchStepFace74(parts);
    SlideTraceStep record = TraceBefore(e, truth, directions);
    const std::vector<float> before = CurrentShape(e);
    const int done = e.SearchStepFace74(parts);
    TraceAfter(e, truth, directions, before, &record);
    errors->slideTrace.push_back(std::move(record));
    return done;
  };
  int result = tracedStep();
  for (int step = 0; step < kMaxSearchSteps && result != 1; ++step) {
    SetFace74LevelSettings(e);
    if (e.level == 0 && e.iteration == e.checkIteration) {
      errors->keptRms74 = Rms(e.currentX, e.currentY, truth, 0, kAuto74 - 1);
      kept = true;
    }
    result = tracedStep();
  }
  errors->finalRms74 = Rms(e.resultX, e.resultY, truth, 0, kAuto74 - 1);
  if (!kept) errors->keptRms74 = errors->finalRms74;
  errors->modelFloorRms74 = ModelFloor74(mainPath, truth, kAuto74, &errors->floorSlides74);
  ModelFloor74(mainPath, truth, 54, &errors->innerFitSlides74);
  errors->outlineSlides74 = OutlineSlides(e.resultX, e.resultY, truth);
  errors->regionRms74[0] = Rms(e.resultX, e.resultY, truth, 0, 35);
  errors->regionRms74[1] = Rms(e.resultX, e.resultY, truth, 36, 53);
  errors->regionRms74[2] = Rms(e.resultX, e.resultY, truth, 54, 73);
  OutlineCurveErrors(e.resultX, e.resultY, truth, &errors->outlineNormalRms74,
                     &errors->curveRms74, errors->outlineSideBias74);
  TurnErrors(e.resultX, e.resultY, truth, errors);
}

// One iteration of the 74-point search from the true shape, with the
// matchers of each of kTruthSteps (level, iteration) and the settings the
// analysis has there: each point's target minus its true place, split
// across the point's contour (along the search's normal) and along it.
void TargetsFromTruth(const std::string& mainPath, ShapeSearchArrayHolder& parts,
                      const QV_Bitmap& photo, const AutoShapes& shapes,
                      AutoPictureErrors* errors) {
  const std::vector<float>& truth = shapes.working74;
  std::vector<float> xs, ys, tx, ty;
  ShapeAtLevel(truth, 0, AutoContours(kAuto74), &xs, &ys, &tx, &ty);
  const std::pair<double, double> centre = Centroid(truth);
  for (int k = 0; k < kTruthSteps; ++k) {
    const int level = kTruthStepLevels[k], iteration = kTruthStepIterations[k];
    ZEPShapeModelSearch e;
    Prepare74(e, mainPath, photo, shapes, centre.first, centre.second);
    e.level = level;
    e.iteration = iteration;
    SetFace74LevelSettings(e);
    for (int i = 0; i < kAuto74; ++i) {
      e.currentX.data[i] = truth[static_cast<size_t>(i)];
      e.currentY.data[i] = truth[static_cast<size_t>(kAuto74 + i)];
    }
    e.SearchStepFace74(parts);
    std::vector<double>& across = errors->truthStepAcross[k];
    std::vector<double>& along = errors->truthStepAlong[k];
    across.assign(kAuto74, 0.0);
    along.assign(kAuto74, 0.0);
    for (int i = 0; i < kAuto74; ++i) {
      const size_t p = static_cast<size_t>(i);
      const double dx = e.targetX.data[i] - truth[p];
      const double dy = e.targetY.data[i] - truth[kAuto74 + p];
      along[p] = dx * tx[p] + dy * ty[p];
      across[p] = -dx * ty[p] + dy * tx[p];
    }
  }
}

// The engine's image: the detail image of the true eye corners.
void SetDetailImage(ZEPShapeModelSearch& e, const QV_Bitmap& photo, const AutoShapes& shapes) {
  e.startLevel = 5;
  const float* b = shapes.box;
  const float* c = shapes.eyeCorners;
  e.SetImageDetail(photo, b[0], b[2], b[1], b[3], c[0], c[1], c[2], c[3]);
}

// Pins the true points whose indices `pin` accepts (uniform weights, pinned
// weight 1) and starts the search from the model fitted to them in one
// iteration, as the analysis starts its detail searches.
template <typename Pin>
void StartFromPinnedFit(ZEPShapeModelSearch& e, const std::vector<float>& truth, Pin pin) {
  const int n = static_cast<int>(truth.size() / 2);
  int32_t pinned = 0;
  for (int i = 0; i < n; ++i) pinned += pin(i) ? 1 : 0;
  e.pinnedX.Resize(pinned, false);
  e.pinnedY.Resize(pinned, false);
  e.pinnedIndex.Resize(pinned, false);
  e.pinnedWeights.Resize(1, false);
  e.pinnedWeights.data[0] = 1.0f;
  int32_t p = 0;
  for (int i = 0; i < n; ++i) {
    if (!pin(i)) continue;
    e.pinnedX.data[p] = truth[static_cast<size_t>(i)];
    e.pinnedY.data[p] = truth[static_cast<size_t>(n + i)];
    e.pinnedIndex.data[p] = static_cast<float>(i);
    ++p;
  }
  e.pinnedWeight = 1.0f;
  const int32_t iterations = e.iterationsPerLevel;
  e.iterationsPerLevel = 1;
  const ShapeFit fitted = e.FitToPoints();
  e.iterationsPerLevel = iterations;
  e.fit.b.Resize(fitted.b.count, false);
  e.fit.CopyFrom(fitted);
}

// The 98-point step with the analysis's settings, the 74 true points
// pinned in the detail frame of the true eye corners.
void Search98(const std::string& mainPath, ShapeSearchArrayHolder& parts, const QV_Bitmap& photo,
              const AutoShapes& shapes, AutoPictureErrors* errors) {
  ZEPShapeModelSearch e;
  SetDetailImage(e, photo, shapes);
  e.convergenceFraction = 0.98f;
  e.mahalanobisLimit = 50.0f;
  e.searchHalfWidth = 8.0f;
  e.bandHalfWidth = 0;
  e.profileMode = 2;
  e.iterationsPerLevel = 4;
  e.startLevel = 2;
  e.tangentialRange = 0;
  e.varianceFraction = 0.26f;
  e.modelKind = 132;
  e.LoadModelPart(mainPath.c_str(), 7, false);
  e.useJets = 1;
  e.firstJetLevel = 2;
  e.candidateStep = 2;
  const std::vector<float>& truth = shapes.detail98;
  StartFromPinnedFit(e, truth, [](int i) { return i < 36 || i >= 60; });
  const int32_t pinned = e.pinnedIndex.count;
  e.weightedProjection = 1;
  e.usePinnedPoints = 1;
  e.InitColourSearch();
  errors->mouthBefore = Rms(e.currentX, e.currentY, truth, 36, 59);
  int result = 0;
  for (int step = 0; step < kMaxSearchSteps && result != 1; ++step) result = e.SearchStepFace98(parts);
  errors->mouthAfter = Rms(e.resultX, e.resultY, truth, 36, 59);
  double moved = 0;
  for (int32_t k = 0; k < pinned; ++k) {
    const int32_t i = static_cast<int32_t>(e.pinnedIndex.data[k]);
    moved = std::max<double>(moved, std::hypot(e.resultX.data[i] - e.pinnedX.data[k],
                                       e.resultY.data[i] - e.pinnedY.data[k]));
  }
  errors->pinnedMoved = moved;
}

// The worst distance of points 99-140 to the true lower outline and the
// share within 2 px.
void OutlineErrors(const QVFloatVector& x, const QVFloatVector& y, const std::vector<float>& truth,
                   double* worst, double* within) {
  const std::vector<int> outline = Chain(98, 141);
  int close = 0;
  *worst = 0;
  for (int i = 99; i <= 140; ++i) {
    const double d = OutlineDistance(x.data[i], y.data[i], truth, outline);
    *worst = std::max(*worst, d);
    close += d <= 2.0 ? 1 : 0;
  }
  *within = close / 42.0;
}

// Mean distances of points 99-140 to the true lower outline, signed
// positive outside it (away from the centre of points 70 and 74): of the
// face-edge points 99-109 and 130-140, and of the chin points 110-129.
void OutlineBiases(const QVFloatVector& x, const QVFloatVector& y, const std::vector<float>& truth,
                   double* edgeBias, double* chinBias) {
  const size_t n = truth.size() / 2;
  const double cx = 0.5 * (truth[70] + truth[74]);
  const double cy = 0.5 * (truth[n + 70] + truth[n + 74]);
  const std::vector<int> outline = Chain(98, 141);
  double edge = 0, chin = 0;
  for (int i = 99; i <= 140; ++i) {
    const size_t k = static_cast<size_t>(i);
    const double d = OutlineDistance(x.data[i], y.data[i], truth, outline);
    const double outward = (x.data[i] - truth[k]) * (truth[k] - cx) +
                           (y.data[i] - truth[n + k]) * (truth[n + k] - cy);
    const double signedDistance = outward >= 0 ? d : -d;
    if (i >= 110 && i <= 129) chin += signedDistance;
    else edge += signedDistance;
  }
  *edgeBias = edge / 22.0;
  *chinBias = chin / 20.0;
}

// One colour search of the analysis with the engine's colour style: the
// settings it sets before each search and at level 0 (the last style, 5,
// searches level 1 with half-width 2). The worst start distance of points
// 99-140 when wanted.
void RunColourSearch(ZEPShapeModelSearch& e, ZEPShapeModelSearch* appearance,
                     const std::vector<float>& truth, double* startWorst) {
  const bool last = e.colourStyle == kColourStyles - 1;
  e.iterationsPerLevel = 4;
  e.mahalanobisLimit = 3.0f;
  if (last) e.searchHalfWidth = 2.0f;
  e.InitColourSearch();
  if (startWorst != nullptr) {
    double within = 0;
    OutlineErrors(e.currentX, e.currentY, truth, startWorst, &within);
  }
  int result = 0;
  for (int step = 0; step < kMaxSearchSteps && result != 1; ++step) {
    result = e.SearchStepColour(appearance);
    if (e.level == 0) {
      e.mahalanobisLimit = 7.0f;
      e.iterationsPerLevel = 5;
      if (last) e.searchHalfWidth = 8.0f;
    }
  }
}

// The colour searches of the analysis from the model fitted to the 164
// true points: style 0 (the start outline widened by 10 % about the nose,
// the face colours learnt inside it) measured on its own, then styles 1-5
// and the result of least score among the six, as the analysis keeps it.
void SearchColour164(const std::string& mainPath, const std::string& chinPath,
                     const QV_Bitmap& photo, const AutoShapes& shapes, AutoPictureErrors* errors) {
  ZEPShapeModelSearch e;
  SetDetailImage(e, photo, shapes);
  e.modelKind = 12;
  e.mahalanobisLimit = 3.0f;
  e.bandHalfWidth = 0;
  e.profileMode = 2;
  e.convergenceFraction = 0.98f;
  e.iterationsPerLevel = 4;
  e.startLevel = 1;
  e.tangentialRange = 0;
  e.searchHalfWidth = 8.0f;
  e.varianceFraction = 0.98f;
  e.LoadModelPart(mainPath.c_str(), 11, false);
  ShapeSearchArrayHolder appearance(1);
  appearance.engines[0].LoadAppearanceModelsAlt(chinPath.c_str(), appearance.engines, 1);
  appearance.engines[0].TransposeAppearanceTableAlt();
  e.useJets = 0;
  e.firstJetLevel = 2;
  e.candidateStep = 4;
  e.colourStyle = 0;
  const std::vector<float>& truth = shapes.detail164;
  StartFromPinnedFit(e, truth, [](int) { return true; });
  e.weightedProjection = 1;
  e.uniformWeights = 66;
  e.learnFaceColours = 1;
  RunColourSearch(e, appearance.engines, truth, &errors->outlineStartWorst);
  OutlineErrors(e.resultX, e.resultY, truth, &errors->outlineWorst, &errors->outlineWithin);
  OutlineBiases(e.resultX, e.resultY, truth, &errors->outlineEdgeBias, &errors->outlineChinBias);
  QVFloatVector bestX(e.resultX), bestY(e.resultY);
  float bestScore = e.score;
  errors->chosenStyle = 0;
  for (int style = 1; style < kColourStyles; ++style) {
    e.colourStyle = style;
    RunColourSearch(e, appearance.engines, truth, nullptr);
    if (e.score < bestScore) {
      bestScore = e.score;
      bestX.Assign(e.resultX);
      bestY.Assign(e.resultY);
      errors->chosenStyle = style;
    }
  }
  double within = 0;
  OutlineErrors(bestX, bestY, truth, &errors->chosenWorst, &within);
}

}  // namespace

bool EvaluateAutoModels(const std::string& modelDir, uint64_t firstSeed, int renders,
                        float startOffset, bool truthSteps,
                        std::vector<AutoPictureErrors>* results, std::string* error,
                        PictureSpread spread, bool traceSlides) {
  results->clear();
  SetDataDirectory(modelDir.c_str());
  const std::string mainPath = modelDir + "/" + kMainModelAutoFile;
  const std::string facePath = modelDir + "/" + kFaceAppearanceFile;
  const std::string chinPath = modelDir + "/" + kChinAppearanceFile;
  for (int r = 0; r < renders; ++r) {
    AutoPictureErrors errors;
    errors.seed = firstSeed + static_cast<uint64_t>(r);
    const TrainingPicture picture(errors.seed, LensChoice::kReference, spread);
    errors.conditions = picture.Conditions();
    AutoShapes shapes;
    if (!AutoShapesOfPicture(picture, &shapes, error)) return false;
    const double angle = 2.399963 * r;  // the golden angle: directions spread evenly
    try {
      ShapeSearchArrayHolder parts(kPartEngines);
      LoadPartEngines(facePath, parts);
      Search74(mainPath, parts, picture.Photo(), shapes,
               static_cast<float>(startOffset * std::cos(angle)),
               static_cast<float>(startOffset * std::sin(angle)), traceSlides, &errors);
      if (truthSteps) TargetsFromTruth(mainPath, parts, picture.Photo(), shapes, &errors);
      Search98(mainPath, parts, picture.Photo(), shapes, &errors);
      SearchColour164(mainPath, chinPath, picture.Photo(), shapes, &errors);
    } catch (CoreException code) {
      *error = "the engine failed with code " + std::to_string(static_cast<int>(code));
      return false;
    }
    results->push_back(errors);
  }
  return true;
}

}  // namespace modeltrain
