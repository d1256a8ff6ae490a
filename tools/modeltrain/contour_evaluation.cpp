/*
 * Scores one guided contour search on a rendered profile whose true points are known. A main
 * fitter learns the photo's clusters; each attempt then runs in a fitter of its own, which takes
 * the clusters, their use flags and the pyramid from the main one. The first attempt that passes
 * the limits is measured, and failing that the last one is measured all the same. The measuring
 * helpers read the fitter's result points and mean shape, so they make sense only after a search
 * has loaded the model and run.
 */
#include "modeltrain/contour_evaluation.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/gaussian_pyramid.h"
#include "modeltrain/side_models.h"
#include "modeltrain/segment_geometry.h"
#include "modeltrain/side_picture.h"
#include "shapemodel/mode_projection.h"
#include "shapemodel/similarity_alignment.h"
#include "synthhead/model_point_dictionary.h"

namespace modeltrain {

namespace {

constexpr int kUpperPoints = kUpperProfilePoints;
constexpr double kPi = 3.14159265358979;

struct GuidePoints {
  double x[5], y[5];  // "EYR3", "FB  ", "S9  ", "S8  ", "EAR1"
};


// The contour search of one attempt: the settings of the guided upper
// profile search. False when the analysis's limits reject the result.
bool SearchUpperProfile(const std::string& path, ZEPColourModelFitter& main, int32_t type,
                        float anchorX, float anchorY, const GuidePoints& g,
                        const UpperProfileSettings& settings, ZEPColourModelFitter& f) {
  f.iterationsPerLevel = settings.iterations;
  f.bandHalfWidth = settings.band;
  f.convergenceFraction = settings.convergence;
  f.startLevel = settings.startLevel;
  f.endLevel = 0;
  f.searchHalfWidth = settings.halfWidth;
  f.pyramidDepth = 4;
  f.mahalanobisLimit = settings.limit;
  f.halfPixelShift = 0;
  f.uniformWeights = 1;
  f.featureType = type;
  f.LoadModelPart(path.c_str(), 0, 0, 1);
  f.InvertProfileCovariances();
  f.anchorX = anchorX;
  f.anchorY = anchorY;
  f.pyramid = main.pyramid;
  if (type == 1) {
    f.SetChromaClusters(main.chromaInvCov, main.chromaMeans, main.chromaCounts,
                        main.chromaUseFlags);
  } else {
    f.SetClusters(main.chromaInvCov, main.chromaMeans, main.chromaCounts, main.rgbInvCov,
                  main.rgbMeans, main.rgbCounts, main.rgbUseFlags);
    // SetClusters takes no chroma flags, so they are copied here; a chroma cluster switched off in
    // main then stays off in this search too.
    for (int32_t k = 0; k < kChromaClusterCount; ++k) f.chromaUseFlags[k] = main.chromaUseFlags[k];
  }
  f.Search(0);
  // Every limit is strict, so a scale error of exactly 0.5 passes. Result point 6 is held to the x
  // of "S8  " and point 13 to that of "S9  ": with "S9  " at x = 200, point 13 may lie from 189 to
  // 211.
  const bool reject = std::fabs(f.fitAngle) > 0.3f || f.fitScaleError > 0.5f ||
                      std::fabs(f.fitOffsetX) > 11.0f || std::fabs(f.fitOffsetY) > 13.5f ||
                      std::fabs(f.resultX.data[6] - g.x[3]) > 13.0 ||
                      std::fabs(f.resultX.data[13] - static_cast<float>(g.x[2])) > 11.0f;
  return !reject;
}

// Pairs the points by index: every point off by (3, 4) gives 5. A point that slid along the
// profile counts as wrong here, though it may still lie on the line that LineRmsError measures.
double RmsError(const ZEPColourModelFitter& f, const std::vector<double>& tx,
                const std::vector<double>& ty) {
  double sum = 0;
  for (int i = 0; i < kUpperPoints; ++i) {
    const double dx = f.resultX.data[i] - tx[i], dy = f.resultY.data[i] - ty[i];
    sum += dx * dx + dy * dy;
  }
  return std::sqrt(sum / kUpperPoints);
}

// The closest the loaded shape model comes to the true points within the
// search's Mahalanobis limit: alternate similarity alignment and projection
// on the modes (uniform weights), as a search step does with perfect
// targets.
double ModelFitError(const ZEPColourModelFitter& f, float limit, const std::vector<double>& tx,
                     const std::vector<double>& ty) {
  const int32_t n = f.meanX.count;
  QVFloatVector targetX(n, false), targetY(n, false), weights(n, false);
  for (int32_t i = 0; i < n; ++i) {
    targetX.data[i] = static_cast<float>(tx[static_cast<size_t>(i)]);
    targetY.data[i] = static_cast<float>(ty[static_cast<size_t>(i)]);
    weights.data[i] = 1.0f;
  }
  QVFloatVector centredX, centredY;
  centredX.SetSum(f.meanX, -f.meanX.Mean());
  centredY.SetSum(f.meanY, -f.meanY.Mean());
  // hX and hY hold the shape in the model's frame and start as the centred mean, before any mode
  // has been applied.
  QVFloatVector hX(centredX), hY(centredY), x, y, u(n, false), v(n, false), rX, rY;
  QV_MATRIX b, db;
  b.Resize(f.modes.Cols(), 1, true);
  for (int step = 0; step < 50; ++step) {
    x.Resize(n, false);
    y.Resize(n, false);
    // AlignSimilarity moves x and y onto the targets in place, so each step needs a fresh copy of
    // the model-frame shape; aligning the moved points again would lose the pose from model to
    // picture.
    x.Assign(hX);
    y.Assign(hY);
    const SimilarityPose pose = AlignSimilarity(targetX, targetY, x, y, weights);
    for (int32_t i = 0; i < n; ++i) {
      u.data[i] = targetX.data[i] - pose.tx;
      v.data[i] = targetY.data[i] - pose.ty;
    }
    ResidualInModelFrame(pose, u, v, hX, hY, rX, rY);
    ProjectOnModes(f.modesT, rX, rY, db);
    UpdateShapeParameters(db, b, f.usedEigenvalues, limit, f.modes, centredX, centredY, hX, hY);
  }
  // The last update changed hX and hY after their pose was found, so the final shape is aligned
  // once more before it is measured.
  x.Assign(hX);
  y.Assign(hY);
  AlignSimilarity(targetX, targetY, x, y, weights);
  double sum = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double dx = x.data[i] - tx[static_cast<size_t>(i)];
    const double dy = y.data[i] - ty[static_cast<size_t>(i)];
    sum += dx * dx + dy * dy;
  }
  return std::sqrt(sum / n);
}

// RMS of the result's error across (normal) and along (tangential) the true
// profile, its direction at a point taken from the point's neighbours.
void SplitError(const ZEPColourModelFitter& f, const std::vector<double>& tx,
                const std::vector<double>& ty, UpperProfileOutcome* out) {
  double across = 0, along = 0;
  for (int i = 0; i < kUpperPoints; ++i) {
    const int before = i > 0 ? i - 1 : 0;
    const int after = i + 1 < kUpperPoints ? i + 1 : kUpperPoints - 1;
    double ux = tx[after] - tx[before], uy = ty[after] - ty[before];
    const double length = std::hypot(ux, uy);
    // Where both neighbours coincide the direction stays (0, 0), and the point adds nothing to
    // either sum instead of causing a division by zero.
    if (length > 0) {
      ux /= length;
      uy /= length;
    }
    const double ex = f.resultX.data[i] - tx[i], ey = f.resultY.data[i] - ty[i];
    // With the profile running straight down, direction (0, 1), an error of (3, 4) gives t = 4 and
    // n = 3. The direction has unit length, so the two squares add up to the point's whole squared
    // error.
    const double t = ex * ux + ey * uy, n = ex * uy - ey * ux;
    out->across[i] = n;
    out->along[i] = t;
    along += t * t;
    across += n * n;
  }
  out->normalRms = std::sqrt(across / kUpperPoints);
  out->tangentialRms = std::sqrt(along / kUpperPoints);
}

// The statistics of the true points against the mean shape (what a perfect
// fit would report), and those of the result against the true points.
bool Statistics(const ZEPColourModelFitter& f, const std::vector<double>& tx,
                const std::vector<double>& ty, UpperProfileOutcome* out) {
  QVFloatVector truthX(kUpperPoints, false), truthY(kUpperPoints, false);
  std::vector<double> rx(kUpperPoints), ry(kUpperPoints);
  for (int i = 0; i < kUpperPoints; ++i) {
    truthX.data[i] = static_cast<float>(tx[i]);
    truthY.data[i] = static_cast<float>(ty[i]);
    rx[i] = f.resultX.data[i];
    ry[i] = f.resultY.data[i];
  }
  // A model whose mean shape does not have 23 points fails the first call, and the relative
  // statistics then keep their defaults.
  return StatisticsAgainst(f.meanX, f.meanY, tx, ty, &out->truth) &&
         StatisticsAgainst(truthX, truthY, rx, ry, &out->relative);
}

// RMS distance of the result points to the true profile line: the
// polyline of the outline's edge over the rows of the true points (10
// pixels more at each end).
double LineRmsError(const ZEPColourModelFitter& f, const std::vector<double>& ty,
                    const std::vector<std::pair<double, double>>& edge) {
  double top = ty[0], bottom = ty[0];
  for (int i = 1; i < kUpperPoints; ++i) {
    top = std::min(top, ty[i]);
    bottom = std::max(bottom, ty[i]);
  }
  std::vector<std::pair<double, double>> line;
  for (const auto& p : edge) {
    // True rows 100 to 300 keep edge points from 90 to 310, so a result point just past an end
    // still meets the line rather than its cut-off tip.
    if (p.second >= top - 10 && p.second <= bottom + 10) line.push_back(p);
  }
  // Fewer than two points make no segment; the huge value keeps this case from looking like a good
  // fit.
  if (line.size() < 2) return 1e9;
  double sum = 0;
  for (int i = 0; i < kUpperPoints; ++i) {
    const double px = f.resultX.data[i], py = f.resultY.data[i];
    double best = 1e18;
    for (size_t k = 0; k + 1 < line.size(); ++k) {
      const std::pair<double, double> q = NearestOnSegment(
          px, py, line[k].first, line[k].second, line[k + 1].first, line[k + 1].second);
      const double ex = q.first - px, ey = q.second - py;
      best = std::min(best, ex * ex + ey * ey);
    }
    sum += best;
  }
  return std::sqrt(sum / kUpperPoints);
}

// The anchor's offset (ox, oy) from the true "S9  " along the chord of the
// true profile from its first point to its last (forehead to nose base) and
// across it.
void SplitStartOffset(const std::vector<double>& tx, const std::vector<double>& ty, double ox,
                      double oy, UpperProfileOutcome* out) {
  if (tx.size() < 2 || ty.size() != tx.size()) return;
  double ux = tx.back() - tx[0], uy = ty.back() - ty[0];
  const double length = std::hypot(ux, uy);
  if (!(length > 0)) return;
  ux /= length;
  uy /= length;
  // For a chord straight down, an anchor 8 px to the right gives along 0 and across 8; one 8 px
  // lower gives along 8 and across 0.
  out->startAlong = ox * ux + oy * uy;
  out->startAcross = ox * uy - oy * ux;
}

}  // namespace

// A missing point or failed statistics leave a message in *error. When the limits reject the last
// attempt there is none, and attempt is -1 beside that attempt's measurements. The message tells
// the two apart, so the string should be empty on entry.
UpperProfileOutcome EvaluateUpperProfile(const std::string& path, uint64_t seed,
                             const UpperProfileSettings& settings, std::string* error) {
  UpperProfileOutcome out;
  const SidePicture picture(seed);
  GuidePoints g;
  const char* ids[5] = {"EYR3", "FB", "S9", "S8", "EAR1"};
  for (int i = 0; i < 5; ++i) {
    if (!picture.Point(ids[i], &g.x[i], &g.y[i])) {
      *error = std::string("no guide point ") + ids[i];
      return out;
    }
  }
  std::vector<double> tx, ty;
  if (!picture.ListOutlinePositions(synth::ModelPointList::kSideUpperProfile, &tx, &ty, error) ||
      tx.size() != static_cast<size_t>(kUpperPoints)) {
    if (error->empty()) *error = "upper profile points";
    return out;
  }
  // Declared before the holders so that it is destroyed after them: main and the attempts' fitters
  // keep its address.
  QV_GaussianPyramid pyramid;
  BuildSidePyramid(picture.Frame(), pyramid);
  ColourFitterHolder mainHolder;
  ZEPColourModelFitter& main = *mainHolder.fitter;
  main.pyramid = &pyramid;
  const float p[10] = {static_cast<float>(g.x[0]), static_cast<float>(g.y[0]),
                       static_cast<float>(g.x[1]), static_cast<float>(g.y[1]),
                       static_cast<float>(g.x[2]), static_cast<float>(g.y[2]),
                       static_cast<float>(g.x[3]), static_cast<float>(g.y[3]),
                       static_cast<float>(g.x[4]), static_cast<float>(g.y[4])};
  main.LearnChromaClusters(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], 0, 2);
  bool rgbLearnt = false;
  for (int32_t k = 0; k < kChromaClusterCount; ++k)
    main.chromaUseFlags[k] = main.rgbUseFlags[k] = 1;
  // The start error: 8 px in a direction of the person's own.
  const double direction = 2.0 * kPi * static_cast<double>(seed % 16) / 16.0;
  const float anchorX = static_cast<float>(g.x[2] + settings.startError * std::cos(direction));
  const float anchorY = static_cast<float>(g.y[2] + settings.startError * std::sin(direction));
  SplitStartOffset(tx, ty, anchorX - g.x[2], anchorY - g.y[2], &out);
  const float s9x = p[4], s9y = p[5], s8x = p[6], s8y = p[7];
  for (int attempt = 0; attempt <= 3; ++attempt) {
    // The RGB clusters are learnt at most once, and not at all when attempt 0 is accepted.
    if (attempt > 0 && !rgbLearnt) {
      main.LearnRgbClusters(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], 0, 2);
      rgbLearnt = true;
    }
    int32_t type = 19;
    if (attempt == 0) {
      if (!(main.WindowLacksChroma(1, s9x, s9y) && main.WindowLacksChroma(2, s8x, s8y))) continue;
      type = 1;
    } else if (attempt == 1) {
      if (!(main.WindowLacksRgb(1, s9x, s9y) && main.WindowLacksRgb(2, s8x, s8y))) continue;
      type = 4;
    } else if (attempt == 2) {
      // Both tests run before they are combined, so the second window is examined even if the
      // first fails, and the flags are read after both. With no flag at 0 the search would get
      // type 1 with all chroma clusters in use, which is what attempt 0 is given.
      const bool a = main.WindowLacksChromaClusters(1, s9x, s9y);
      const bool b = main.WindowLacksChromaClusters(2, s8x, s8y);
      bool cleared = false;
      for (int32_t k = 0; k < kChromaClusterCount; ++k) cleared |= main.chromaUseFlags[k] == 0;
      if (!(a && b && cleared)) continue;
      type = 1;
    }
    ColourFitterHolder holder;
    ZEPColourModelFitter& f = *holder.fitter;
    const bool accepted = SearchUpperProfile(path, main, type, anchorX, anchorY, g, settings, f);
    // Attempt 3 has no window test and no successor, so its result is measured even when rejected.
    if (!accepted && attempt < 3) continue;
    out.attempt = accepted ? attempt : -1;
    out.rms = RmsError(f, tx, ty);
    SplitError(f, tx, ty, &out);
    ColourFitterHolder placedHolder;
    UpperProfileSettings placed = settings;
    // Without iterations the search leaves the mean shape where it was placed, which gives the
    // start error for the same type and anchor; whether the limits accept it does not matter.
    placed.iterations = 0;
    SearchUpperProfile(path, main, type, anchorX, anchorY, g, placed, *placedHolder.fitter);
    out.start = RmsError(*placedHolder.fitter, tx, ty);
    out.modelFit = ModelFitError(f, settings.limit, tx, ty);
    if (!Statistics(f, tx, ty, &out)) {
      *error = "fit statistics";
      return out;
    }
    out.lineRms = LineRmsError(f, ty, picture.OutlineEdgeLine());
    out.fit.angle = f.fitAngle;
    out.fit.scaleError = f.fitScaleError;
    return out;
  }
  return out;
}


}  // namespace modeltrain
