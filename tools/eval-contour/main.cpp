// eval-contour: measures the colour fitter's contour search with the upper
// profile of a trained guided side model file on held-out right profiles.
//
//   eval-contour MODELDIR [--renders N] [--first-seed S] [--iterations I]
//                [--band W] [--convergence F] [--limit M] [--start-level L]
//                [--start-error E]
//
// reads the guided side model file ("90009") that train-models wrote into
// MODELDIR. For each of N (default 50) persons of the evaluation seeds S,
// S + 1, ... (default 1000000) it renders the right profile in the side
// frame, learns the photo's chromaticity clusters from the true guide
// points "EYR3", "FB  ", "S9  ", "S8  ", "EAR1" (and the RGB clusters when
// a later attempt needs them), and runs the upper-profile cascade of the
// guided side analysis: attempts 0-3 chosen by their window tests beside
// "S9  " and "S8  " (feature types 1, 4, 1, 19), each a contour search of
// block 0 anchored 8 px off the true "S9  " (a direction of its own per
// person), an attempt rejected by the analysis's limits giving way to the
// next. Prints per person the attempt taken, the RMS distance of the 23
// result points to their true places (split across and along the true
// profile), the closest fit the shape model reaches to the true points
// within the Mahalanobis limit, the fit statistics and the same statistics
// of the true points; then the share of persons within 1.5 px RMS with
// |fitAngle| < 0.05 and fitScaleError < 0.05, the share within 1.5 px
// alone, and how many true profiles are within the two statistic limits
// (the most a perfect fit could reach). The statistics are plausibility
// figures of the fit against the model's mean shape, and a person whose
// head is tilted or larger than the mean has a true profile with an angle
// and a scale error of its own: the evaluation's criterion takes them
// against those of the true points, |fitAngle - true angle| < 0.05 and
// |fitScaleError - true scale error| < 0.05, and prints both readings. The true places are the profile
// points on the picture's outline (SidePicture::ListOutlinePositions).
// Beside the point-to-point figure it prints the RMS distance of the result
// points to the true profile line (the outline's edge) and the result's
// angle and scale error against the true points: a contour search finds
// where the outline runs, while where a point sits along a smooth stretch
// of it (the forehead) is up to the shape model, and the statistics against
// the mean shape also count how far a person's own profile differs from
// the mean.
//
// The search settings are those of the guided side analysis (10
// iterations, band half-width 3, convergence fraction 0.9, Mahalanobis
// limit 3, level 0 only); the options change them for experiments (the
// search then runs from level L down to level 0).
// Exit codes: 0 done, 1 failure, 2 wrong command line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/gaussian_pyramid.h"
#include "modeltrain/contour_fit_statistics.h"
#include "modeltrain/count_option.h"
#include "modeltrain/side_models.h"
#include "modeltrain/side_picture.h"
#include "shapemodel/mode_projection.h"
#include "shapemodel/similarity_alignment.h"
#include "synthhead/model_point_dictionary.h"

namespace {

constexpr int kUpperPoints = 23;
constexpr double kPi = 3.14159265358979;
constexpr double kRmsLimit = 1.5;
constexpr float kStatisticLimit = 0.05f;

using modeltrain::FitStatistics;

bool StatisticsWithin(const FitStatistics& s) {
  return std::fabs(s.angle) < kStatisticLimit && s.scaleError < kStatisticLimit;
}

// Search settings that the command line may change (defaults: those of the
// guided side analysis).
struct SearchSettings {
  int32_t iterations = 10;
  int32_t band = 3;
  float convergence = 0.9f;
  float limit = 3.0f;
  int32_t startLevel = 0;
  float startError = 8.0f;  // distance of the anchor from the true "S9  "
};

struct GuidePoints {
  double x[5], y[5];  // "EYR3", "FB  ", "S9  ", "S8  ", "EAR1"
};

struct Outcome {
  int attempt = -1;  // -1: every attempt rejected or failed
  double start = 0;  // RMS error of the placed mean shape
  double rms = 0;
  double modelFit = 0;  // RMS of the shape model's closest fit to the truth
  // The result's error across and along the true profile.
  double normalRms = 0, tangentialRms = 0;
  FitStatistics fit;
  // The statistics the search would report for the true profile.
  FitStatistics truth;
  // RMS distance of the result points to the true profile line (the
  // outline's edge), and the result's angle and scale error against the
  // true points instead of the model's mean shape.
  double lineRms = 0;
  FitStatistics relative;
  // Per point: the signed error across the true profile (positive outward,
  // to the right of the point order) and along it.
  double across[kUpperPoints] = {}, along[kUpperPoints] = {};
};

// The contour search of one attempt: the settings of the guided upper
// profile search. False when the analysis's limits reject the result.
bool SearchUpperProfile(const std::string& path, ZEPColourModelFitter& main, int32_t type,
                        float anchorX, float anchorY, const GuidePoints& g,
                        const SearchSettings& settings, ZEPColourModelFitter& f) {
  f.iterationsPerLevel = settings.iterations;
  f.bandHalfWidth = settings.band;
  f.convergenceFraction = settings.convergence;
  f.startLevel = settings.startLevel;
  f.endLevel = 0;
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
    for (int32_t k = 0; k < kChromaClusterCount; ++k) f.chromaUseFlags[k] = main.chromaUseFlags[k];
  }
  f.Search(0);
  const bool reject = std::fabs(f.fitAngle) > 0.3f || f.fitScaleError > 0.5f ||
                      std::fabs(f.fitOffsetX) > 11.0f || std::fabs(f.fitOffsetY) > 13.5f ||
                      std::fabs(f.resultX.data[6] - g.x[3]) > 13.0 ||
                      std::fabs(f.resultX.data[13] - static_cast<float>(g.x[2])) > 11.0f;
  return !reject;
}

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
  QVFloatVector hX(centredX), hY(centredY), x, y, u(n, false), v(n, false), rX, rY;
  QV_MATRIX b, db;
  b.Resize(f.modes.Cols(), 1, true);
  for (int step = 0; step < 50; ++step) {
    x.Resize(n, false);
    y.Resize(n, false);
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
                const std::vector<double>& ty, Outcome* out) {
  double across = 0, along = 0;
  for (int i = 0; i < kUpperPoints; ++i) {
    const int before = i > 0 ? i - 1 : 0;
    const int after = i + 1 < kUpperPoints ? i + 1 : kUpperPoints - 1;
    double ux = tx[after] - tx[before], uy = ty[after] - ty[before];
    const double length = std::hypot(ux, uy);
    if (length > 0) {
      ux /= length;
      uy /= length;
    }
    const double ex = f.resultX.data[i] - tx[i], ey = f.resultY.data[i] - ty[i];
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
                const std::vector<double>& ty, Outcome* out) {
  QVFloatVector truthX(kUpperPoints, false), truthY(kUpperPoints, false);
  std::vector<double> rx(kUpperPoints), ry(kUpperPoints);
  for (int i = 0; i < kUpperPoints; ++i) {
    truthX.data[i] = static_cast<float>(tx[i]);
    truthY.data[i] = static_cast<float>(ty[i]);
    rx[i] = f.resultX.data[i];
    ry[i] = f.resultY.data[i];
  }
  return modeltrain::StatisticsAgainst(f.meanX, f.meanY, tx, ty, &out->truth) &&
         modeltrain::StatisticsAgainst(truthX, truthY, rx, ry, &out->relative);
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
    if (p.second >= top - 10 && p.second <= bottom + 10) line.push_back(p);
  }
  if (line.size() < 2) return 1e9;
  double sum = 0;
  for (int i = 0; i < kUpperPoints; ++i) {
    const double px = f.resultX.data[i], py = f.resultY.data[i];
    double best = 1e18;
    for (size_t k = 0; k + 1 < line.size(); ++k) {
      const double ax = line[k].first, ay = line[k].second;
      const double dx = line[k + 1].first - ax, dy = line[k + 1].second - ay;
      const double length = dx * dx + dy * dy;
      double t = length > 0 ? ((px - ax) * dx + (py - ay) * dy) / length : 0.0;
      t = std::min(1.0, std::max(0.0, t));
      const double ex = ax + t * dx - px, ey = ay + t * dy - py;
      best = std::min(best, ex * ex + ey * ey);
    }
    sum += best;
  }
  return std::sqrt(sum / kUpperPoints);
}

Outcome EvaluatePerson(const std::string& path, uint64_t seed, const SearchSettings& settings,
                       std::string* error) {
  Outcome out;
  const modeltrain::SidePicture picture(seed);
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
  QV_GaussianPyramid pyramid;
  modeltrain::BuildSidePyramid(picture.Frame(), pyramid);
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
  const float s9x = p[4], s9y = p[5], s8x = p[6], s8y = p[7];
  for (int attempt = 0; attempt <= 3; ++attempt) {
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
    if (!accepted && attempt < 3) continue;
    out.attempt = accepted ? attempt : -1;
    out.rms = RmsError(f, tx, ty);
    SplitError(f, tx, ty, &out);
    ColourFitterHolder placedHolder;
    SearchSettings placed = settings;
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

int Usage(const char* message) {
  std::fprintf(stderr,
               "eval-contour: %s\nusage: eval-contour MODELDIR [--renders N] [--first-seed S] "
               "[--iterations I] [--band W] [--convergence F] [--limit M] [--start-level L] [--start-error E]\n",
               message);
  return 2;
}

// A decimal number in low..high, nothing after it.
bool ParseFloatOption(const char* text, double low, double high, float* value) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(v >= low) || !(v <= high)) return false;
  *value = static_cast<float>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return Usage("no model directory");
  std::string dir = argv[1];
  long long renders = 50;
  long long firstSeed = 1000000;
  long long count = 0;
  SearchSettings settings;
  for (int i = 2; i < argc; i += 2) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage("an option without its value");
    if (arg == "--renders" && modeltrain::ParseCountOption(argv[i + 1], 1, 100000, &renders)) {
    } else if (arg == "--iterations" && modeltrain::ParseCountOption(argv[i + 1], 0, 1000, &count)) {
      settings.iterations = static_cast<int32_t>(count);
    } else if (arg == "--start-level" && modeltrain::ParseCountOption(argv[i + 1], 0, 2, &count)) {
      settings.startLevel = static_cast<int32_t>(count);
    } else if (arg == "--band" && modeltrain::ParseCountOption(argv[i + 1], 0, 20, &count)) {
      settings.band = static_cast<int32_t>(count);
    } else if (arg == "--convergence" &&
               ParseFloatOption(argv[i + 1], 0.0, 2.0, &settings.convergence)) {
    } else if (arg == "--start-error" &&
               ParseFloatOption(argv[i + 1], 0.0, 50.0, &settings.startError)) {
    } else if (arg == "--limit" && ParseFloatOption(argv[i + 1], 0.1, 100.0, &settings.limit)) {
    } else if (arg == "--first-seed" &&
               modeltrain::ParseCountOption(argv[i + 1], 1000000, 1LL << 40, &firstSeed)) {
    } else {
      return Usage(("bad option " + arg).c_str());
    }
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // The model file is read as a data file of the model directory.
  SetDataDirectory(dir.c_str());
  const std::string path = dir + "/" + modeltrain::kSideModelGuidedFile;
  // Passing persons: by RMS to the true points or distance to the true
  // profile line, with the statistics against the mean shape (as the
  // search reports them) or against the true profile's own.
  int good = 0, goodTruth = 0, close = 0, truthWithin = 0, counted = 0, lineClose = 0;
  int lineGood = 0, lineGoodTruth = 0, lineRelative = 0;
  double scaleSum = 0;
  double lineSum = 0;
  double pointAcross[kUpperPoints] = {}, pointAcrossSquares[kUpperPoints] = {};
  double pointAlong[kUpperPoints] = {}, pointAlongSquares[kUpperPoints] = {};
  double startSum = 0, rmsSum = 0, normalSum = 0, tangentialSum = 0, modelSum = 0;
  for (long long r = 0; r < renders; ++r) {
    const uint64_t seed = static_cast<uint64_t>(firstSeed + r);
    std::string error;
    Outcome o;
    ClearErrorState();
    try {
      o = EvaluatePerson(path, seed, settings, &error);
    } catch (CoreException e) {
      error = "internal code " + std::to_string(static_cast<int>(e));
    }
    if (!error.empty()) {
      std::printf("%llu\tfailed: %s\n", static_cast<unsigned long long>(seed), error.c_str());
      continue;
    }
    ++counted;
    const bool near = o.attempt >= 0 && o.rms < kRmsLimit;
    const bool matchTruth = modeltrain::StatisticsMatchTruth(o.fit, o.truth, kStatisticLimit);
    const bool within = near && matchTruth;
    good += near && StatisticsWithin(o.fit) ? 1 : 0;
    goodTruth += within ? 1 : 0;
    close += near ? 1 : 0;
    truthWithin += StatisticsWithin(o.truth) ? 1 : 0;
    const bool onLine = o.attempt >= 0 && o.lineRms < kRmsLimit;
    lineClose += onLine ? 1 : 0;
    lineGood += onLine && StatisticsWithin(o.fit) ? 1 : 0;
    lineGoodTruth += onLine && matchTruth ? 1 : 0;
    lineRelative += onLine && StatisticsWithin(o.relative) ? 1 : 0;
    scaleSum += o.relative.scale;
    lineSum += o.lineRms;
    startSum += o.start;
    rmsSum += o.rms;
    normalSum += o.normalRms;
    for (int i = 0; i < kUpperPoints; ++i) {
      pointAcross[i] += o.across[i];
      pointAcrossSquares[i] += o.across[i] * o.across[i];
      pointAlong[i] += o.along[i];
      pointAlongSquares[i] += o.along[i] * o.along[i];
    }
    tangentialSum += o.tangentialRms;
    modelSum += o.modelFit;
    std::printf(
        "%llu\tattempt %d\tstart %.2f px\trms %.2f px (across %.2f, along %.2f)\tmodel %.2f px\t"
        "angle %.3f\tscale error %.3f\ttruth %.3f %.3f\tline %.2f px\t"
        "result onto the truth: angle %.3f scale %.3f%s\n",
        static_cast<unsigned long long>(seed), o.attempt, o.start, o.rms, o.normalRms,
        o.tangentialRms, o.modelFit, o.fit.angle, o.fit.scaleError, o.truth.angle,
        o.truth.scaleError, o.lineRms, o.relative.angle, o.relative.scale,
        within ? "" : "\t(outside)");
  }
  const auto share = [counted](int n) { return counted > 0 ? 100.0 * n / counted : 0.0; };
  std::printf(
      "upper profile search: %d of %d persons within 1.5 px RMS with fitAngle and "
      "fitScaleError within 0.05 of the true profile's (%.0f %%); %lld failed\n",
      goodTruth, counted, share(goodTruth), renders - static_cast<long long>(counted));
  if (counted > 0) {
    std::printf("  against the mean shape instead (|fitAngle| < 0.05, fitScaleError < 0.05): "
                "%d of %d (%.0f %%)\n",
                good, counted, share(good));
    std::printf("within 1.5 px RMS alone: %d of %d\n", close, counted);
    std::printf("true profiles within the angle and scale limits of the mean shape: %d of %d\n",
                truthWithin, counted);
    std::printf(
        "against the true profile line: %d of %d within 1.5 px RMS (mean %.2f px); of them "
        "%d with the statistics within 0.05 of the true profile's (%.0f %%), %d within 0.05 "
        "of the mean shape's, %d with the result aligned onto the true points within 0.05 in "
        "angle and scale\n",
        lineClose, counted, lineSum / counted, lineGoodTruth, share(lineGoodTruth), lineGood,
        lineRelative);
    std::printf("mean scale of the result aligned onto the true points: %.3f (above 1: the "
                "result is smaller than the true profile)\n",
                scaleSum / counted);
    std::printf(
        "mean RMS: start %.2f px, result %.2f px (across the profile %.2f, along it %.2f), "
        "shape model's closest fit %.2f px\n",
        startSum / counted, rmsSum / counted, normalSum / counted, tangentialSum / counted,
        modelSum / counted);
    std::printf("per point: mean error across (outward +) and along, and their RMS, px\n");
    for (int i = 0; i < kUpperPoints; ++i) {
      std::printf("  %2d\tacross %+.2f (rms %.2f)\talong %+.2f (rms %.2f)\n", i,
                  pointAcross[i] / counted, std::sqrt(pointAcrossSquares[i] / counted),
                  pointAlong[i] / counted, std::sqrt(pointAlongSquares[i] / counted));
    }
  }
  return 0;
}
