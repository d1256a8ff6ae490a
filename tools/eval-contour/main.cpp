// eval-contour: measures the colour fitter's contour search with the upper
// profile of a trained guided side model file on held-out right profiles.
//
//   eval-contour MODELDIR [--renders N] [--first-seed S]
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
// result points to their true places and the fit statistics, then the share
// of persons within 1.5 px RMS with |fitAngle| < 0.05 and fitScaleError
// < 0.05.
// Exit codes: 0 done, 1 failure, 2 wrong command line.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/gaussian_pyramid.h"
#include "modeltrain/count_option.h"
#include "modeltrain/side_models.h"
#include "modeltrain/side_picture.h"
#include "synthhead/model_point_dictionary.h"

namespace {

constexpr int kUpperPoints = 23;
constexpr float kStartError = 8.0f;
constexpr double kPi = 3.14159265358979;

struct GuidePoints {
  double x[5], y[5];  // "EYR3", "FB  ", "S9  ", "S8  ", "EAR1"
};

struct Outcome {
  int attempt = -1;  // -1: every attempt rejected or failed
  double start = 0;  // RMS error of the placed mean shape
  double rms = 0;
  float angle = 0, scaleError = 0;
};

// The contour search of one attempt: the settings of the guided upper
// profile search. False when the analysis's limits reject the result.
bool SearchUpperProfile(const std::string& path, ZEPColourModelFitter& main, int32_t type,
                        float anchorX, float anchorY, const GuidePoints& g, int32_t iterations,
                        ZEPColourModelFitter& f) {
  f.iterationsPerLevel = iterations;
  f.startLevel = 0;
  f.endLevel = 0;
  f.pyramidDepth = 4;
  f.mahalanobisLimit = 3.0f;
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

Outcome EvaluatePerson(const std::string& path, uint64_t seed, std::string* error) {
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
  if (!picture.ListPositions(synth::ModelPointList::kSideUpperProfile, &tx, &ty, error) ||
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
  const float anchorX = static_cast<float>(g.x[2] + kStartError * std::cos(direction));
  const float anchorY = static_cast<float>(g.y[2] + kStartError * std::sin(direction));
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
    const bool accepted = SearchUpperProfile(path, main, type, anchorX, anchorY, g, 10, f);
    if (!accepted && attempt < 3) continue;
    out.attempt = accepted ? attempt : -1;
    out.rms = RmsError(f, tx, ty);
    ColourFitterHolder placedHolder;
    SearchUpperProfile(path, main, type, anchorX, anchorY, g, 0, *placedHolder.fitter);
    out.start = RmsError(*placedHolder.fitter, tx, ty);
    out.angle = f.fitAngle;
    out.scaleError = f.fitScaleError;
    return out;
  }
  return out;
}

int Usage(const char* message) {
  std::fprintf(stderr,
               "eval-contour: %s\nusage: eval-contour MODELDIR [--renders N] [--first-seed S]\n",
               message);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return Usage("no model directory");
  std::string dir = argv[1];
  long long renders = 50;
  long long firstSeed = 1000000;
  for (int i = 2; i < argc; i += 2) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage("an option without its value");
    if (arg == "--renders" && modeltrain::ParseCountOption(argv[i + 1], 1, 100000, &renders)) {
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
  int good = 0;
  int counted = 0;
  for (long long r = 0; r < renders; ++r) {
    const uint64_t seed = static_cast<uint64_t>(firstSeed + r);
    std::string error;
    Outcome o;
    ClearErrorState();
    try {
      o = EvaluatePerson(path, seed, &error);
    } catch (CoreException e) {
      error = "internal code " + std::to_string(static_cast<int>(e));
    }
    if (!error.empty()) {
      std::printf("%llu\tfailed: %s\n", static_cast<unsigned long long>(seed), error.c_str());
      continue;
    }
    ++counted;
    const bool within =
        o.attempt >= 0 && o.rms < 1.5 && std::fabs(o.angle) < 0.05f && o.scaleError < 0.05f;
    good += within ? 1 : 0;
    std::printf("%llu\tattempt %d\tstart %.2f px\trms %.2f px\tangle %.3f\tscale error %.3f%s\n",
                static_cast<unsigned long long>(seed), o.attempt, o.start, o.rms, o.angle,
                o.scaleError, within ? "" : "\t(outside)");
  }
  std::printf(
      "upper profile search: %d of %d persons within 1.5 px RMS, |angle| < 0.05, "
      "scale error < 0.05 (%.0f %%); %lld failed\n",
      good, counted, counted > 0 ? 100.0 * good / counted : 0.0,
      renders - static_cast<long long>(counted));
  return 0;
}
