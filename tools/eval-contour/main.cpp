// eval-contour: measures the colour fitter's contour search with the upper
// profile of a trained guided side model file on held-out right profiles.
//
//   eval-contour MODELDIR [--renders N] [--first-seed S] [--iterations I]
//                [--band W] [--convergence F] [--limit M] [--start-level L]
//                [--start-error E] [--half-width H]
//
// reads the guided side model file ("90009") that train-models wrote into
// MODELDIR and measures the guided upper-profile search
// (modeltrain::EvaluateUpperProfile) on each of N (default 50) persons of
// the evaluation seeds S, S + 1, ... (default 1000000), anchored 8 px off
// the true "S9  ". Prints per person the attempt taken, the start's error
// and the anchor's offset along and across the true profile, the RMS
// distance of the 23 result points to their true places (split across and along the
// true profile), the closest fit the shape model reaches to the true points
// within the Mahalanobis limit, the fit statistics, the same statistics of
// the true points, the RMS distance to the true profile line (the outline's
// edge) and the result aligned onto the true points; then the shares.
//
// The fit statistics (fitAngle, fitScaleError) are plausibility figures of
// the fit against the model's mean shape; a person whose head is tilted or
// larger than the mean has a true profile with an angle and a scale error
// of its own, and a correct fit reports them. So the criterion takes them
// against the true profile's own: within 1.5 px RMS with |fitAngle - true
// angle| < 0.05 and |fitScaleError - true scale error| < 0.05. The reading
// against the mean shape (|fitAngle| < 0.05, fitScaleError < 0.05) is
// printed beside it, with how many true profiles pass it (the most a
// perfect fit could reach there). Both are also given against the true
// profile line instead of the true points: a contour search finds where the
// outline runs, while where a point sits along a smooth stretch of it (the
// forehead) is up to the shape model.
//
// The shares on the line are also split by the anchor's offset: mostly
// along the true profile or mostly across it. The search ends a level
// when 90 % of the points were suggested moves below half its search
// half-width (6 px), which an offset along a smooth profile hardly ever
// prevents: most searches stop after two iterations.
//
// The persons are also counted by the attempt taken (0-2 the colour
// costs, 3 the contrast cost, -1 when the analysis's limits reject every
// attempt), and by their true profile's scale error against the mean
// shape: a search moves its points across the outline and learns little of
// where they lie along the smooth forehead, so a fit keeps the scale it
// starts with and seldom takes the statistics of a profile 8 % or more
// larger or smaller than the mean (kLargeTrueScaleError).
//
// What does move the scale is the anchor's offset along the profile: the
// points at the nose and the notches under it and above it see the offset
// and move back, the forehead's points do not, and the similarity that
// explains the moves takes the difference as a change of scale in the
// first iteration, which the level's end after the second keeps. So the
// result's scale against the true points (the result aligned onto them) is
// also averaged over the persons by the anchor's offset along the true
// profile: up (below -kAlongOffsetSplit px), about level, or down (above
// kAlongOffsetSplit px). On the held-out renders 1000000-1000099 it is
// 0.953 for the 36 offsets up, 1.015 for the 25 about level and 1.062 for
// the 39 down (above 1: the result smaller than the true profile); with
// the anchor on the true "S9  " (--start-error 0) 95 of the 100 end on the
// profile line, 67 with the true profile's statistics, against 80 and 40.
//
// A narrower search lets the level run on until the offset along the
// profile is taken back: with --half-width 7, 91 of 1000000-1000099 end on
// the line and 49 with the truth's statistics (1000100-1000199: 91 and 50
// against 68 and 35); 6 px 91 / 51, 5 px 90 / 46, 8 px 87 / 42, 10 px
// 82 / 41, 18 px 49 / 24. The scale still follows the offset (0.955 above
// the nose tip, 1.062 below). The side analysis keeps the fitter's 12 px.
//
// The search settings are those of the guided side analysis (10
// iterations, search half-width 12 px, band half-width 3, convergence
// fraction 0.9, Mahalanobis limit 3, level 0 only); the options change
// them for experiments (the search then runs from level L down to level
// 0, with the half-width H of --half-width at every level).
// Exit codes: 0 done, 1 failure, 2 wrong command line.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "modeltrain/contour_evaluation.h"
#include "modeltrain/count_option.h"
#include "modeltrain/side_models.h"

namespace {

constexpr int kUpperPoints = modeltrain::kUpperProfilePoints;
constexpr double kRmsLimit = 1.5;
constexpr float kStatisticLimit = 0.05f;
constexpr float kLargeTrueScaleError = 0.08f;
constexpr double kAlongOffsetSplit = 3.0;

using modeltrain::FitStatistics;
using modeltrain::UpperProfileOutcome;

bool StatisticsWithin(const FitStatistics& s) {
  return std::fabs(s.angle) < kStatisticLimit && s.scaleError < kStatisticLimit;
}

int Usage(const char* message) {
  std::fprintf(stderr,
               "eval-contour: %s\nusage: eval-contour MODELDIR [--renders N] [--first-seed S] "
               "[--iterations I] [--band W] [--convergence F] [--limit M] [--start-level L] [--start-error E] "
               "[--half-width H]\n",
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
  modeltrain::UpperProfileSettings settings;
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
    } else if (arg == "--half-width" &&
               ParseFloatOption(argv[i + 1], 0.0, 100.0, &settings.halfWidth)) {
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
  // The persons counted, on the line, and on it with the truth's
  // statistics, by the direction of the start offset: [0] mostly along the
  // true profile, [1] mostly across it.
  int byStart[2][3] = {};
  // The same by the attempt taken (index attempt + 1) and by the true
  // profile's scale error ([0] below kLargeTrueScaleError, [1] from it).
  int byAttempt[5][3] = {};
  int byTrueScale[2][3] = {};
  // The persons and the sum of the result's scale against the true points
  // by the anchor's offset along the true profile: [0] up, [1] about
  // level, [2] down.
  int byAlong[3] = {};
  double scaleByAlong[3] = {};
  for (long long r = 0; r < renders; ++r) {
    const uint64_t seed = static_cast<uint64_t>(firstSeed + r);
    std::string error;
    UpperProfileOutcome o;
    ClearErrorState();
    try {
      o = modeltrain::EvaluateUpperProfile(path, seed, settings, &error);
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
    for (int* counts : {byStart[std::fabs(o.startAlong) > std::fabs(o.startAcross) ? 0 : 1],
                        byAttempt[o.attempt + 1],
                        byTrueScale[o.truth.scaleError < kLargeTrueScaleError ? 0 : 1]}) {
      counts[0] += 1;
      counts[1] += onLine ? 1 : 0;
      counts[2] += onLine && matchTruth ? 1 : 0;
    }
    scaleSum += o.relative.scale;
    const int along =
        o.startAlong < -kAlongOffsetSplit ? 0 : (o.startAlong > kAlongOffsetSplit ? 2 : 1);
    byAlong[along] += 1;
    scaleByAlong[along] += o.relative.scale;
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
        "%llu\tattempt %d\tstart %.2f px (anchor %+.1f along, %+.1f across)\trms %.2f px (across %.2f, along %.2f)\tmodel %.2f px\t"
        "angle %.3f\tscale error %.3f\ttruth %.3f %.3f\tline %.2f px\t"
        "result onto the truth: angle %.3f scale %.3f%s\n",
        static_cast<unsigned long long>(seed), o.attempt, o.start, o.startAlong, o.startAcross, o.rms, o.normalRms,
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
    for (int k = 0; k < 2; ++k) {
      std::printf("anchor offset mostly %s the true profile: %d persons, %d on the line, %d of "
                  "them with the true profile's statistics\n",
                  k == 0 ? "along" : "across", byStart[k][0], byStart[k][1], byStart[k][2]);
    }
    for (int a = 0; a < 5; ++a) {
      if (byAttempt[a][0] == 0) continue;
      std::printf("attempt %d: %d persons, %d on the line, %d of them with the true profile's "
                  "statistics\n",
                  a - 1, byAttempt[a][0], byAttempt[a][1], byAttempt[a][2]);
    }
    for (int k = 0; k < 2; ++k) {
      std::printf("true profile's scale error %s %.2f: %d persons, %d on the line, %d of them "
                  "with its statistics\n",
                  k == 0 ? "below" : "from", kLargeTrueScaleError, byTrueScale[k][0],
                  byTrueScale[k][1], byTrueScale[k][2]);
    }
    std::printf("mean scale of the result aligned onto the true points: %.3f (above 1: the "
                "result is smaller than the true profile)\n",
                scaleSum / counted);
    for (int k = 0; k < 3; ++k) {
      if (byAlong[k] == 0) continue;
      const char* side = k == 0 ? "up, below -" : k == 1 ? "about level, within +-" : "down, above ";
      std::printf("anchor offset along the true profile %s%.0f px: %d persons, mean scale of the "
                  "result aligned onto the true points %.3f\n",
                  side, kAlongOffsetSplit, byAlong[k], scaleByAlong[k] / byAlong[k]);
    }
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
