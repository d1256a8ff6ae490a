// eval-profile: measures the profile locator on held-out rendered right
// profiles. The locator reads the profile data of a data folder (the sample
// data set's profile_locator.bin and profile_peaks.bin, or train-models'
// output) and runs on each padded photo as the automatic side analysis
// runs it; each flagged level's candidate puts "S8  " and "FB  " somewhere,
// and its error is the larger distance from the truth in units of
// D_s = |"S8  " - "FB  "|. Printed: the share of renders where some flagged
// level, and where the level whose scale fits the head best, lies within
// 0.15 D_s; the same against the upright pair (the heights of "S8  " and
// "FB  " on the vertical line through their midpoint, which is all that a
// window without rotation can reach); and the share of renders whose lean
// alone puts the pair more than 0.15 D_s away.
//
// The upright pair is what a candidate stands for: the locator gives both
// points one column, and the side analysis normalises the photo with the
// candidate in the frame the jet models were trained in, upright about the
// midpoint of "S8  " and "FB  ". The chin point "FB  " lies 7-10 degrees
// off the vertical through "S8  ", so measured against the true points the
// lean alone costs about 0.07 D_s of the 0.15.
//
// Usage: eval-profile DATA_DIR [RENDERS [FIRST_SEED]]   (seeds from 1000000)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/job_state.h"
#include "location/face_locator.h"
#include "modeltrain/profile_locator_training.h"
#include "modeltrain/profile_location_evaluation.h"
#include "synthhead/synth_random.h"

namespace {

constexpr double kLimit = 0.15;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: eval-profile DATA_DIR [RENDERS [FIRST_SEED]]\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  SetDataDirectory(dir.c_str());
  const int renders = argc > 2 ? std::atoi(argv[2]) : 50;
  const uint64_t firstSeed =
      argc > 3 ? std::strtoull(argv[3], nullptr, 10) : synth::kFirstEvaluationSeed;
  if (firstSeed < synth::kFirstEvaluationSeed || renders < 1) {
    std::fprintf(stderr, "evaluation seeds start at %llu\n",
                 static_cast<unsigned long long>(synth::kFirstEvaluationSeed));
    return 2;
  }
  ZEPFaceLocator locator;
  const std::string histograms = dir + modeltrain::kProfileLocatorFile;
  const std::string peaks = dir + modeltrain::kProfilePeakMapFile;
  ResetJobState();
  try {
    locator.LoadProfileModel(histograms.c_str(), peaks.c_str());
    locator.BuildProfileModel();
  } catch (...) {
    std::fprintf(stderr, "eval-profile: the profile data do not load (code %d)\n",
                 InternalErrorCode);
    return 1;
  }
  int someWithin = 0, bestWithin = 0, someUpright = 0, bestUpright = 0, leaning = 0, measured = 0;
  double sumBest = 0, sumBestLevel = 0;
  double sumOffsets[4] = {};
  for (int r = 0; r < renders; ++r) {
    modeltrain::ProfileLocationResult result;
    std::string error;
    if (!modeltrain::EvaluateProfileLocation(locator, firstSeed + static_cast<uint64_t>(r), &result,
                                             &error)) {
      std::fprintf(stderr, "eval-profile: seed %llu: %s\n",
                   static_cast<unsigned long long>(firstSeed + r), error.c_str());
      return 1;
    }
    std::printf("seed %llu: D_s %.1f px, lean %.3f, levels %d..%d (%d flagged), best %.3f (upright "
                "%.3f) D_s, level %d %.3f (%.3f) D_s, S8 %+.3f %+.3f FB %+.3f %+.3f\n",
                static_cast<unsigned long long>(result.seed), result.ds, result.lean, result.first,
                result.last, result.flagged, result.bestError, result.bestUpright, result.bestLevel,
                result.bestLevelError, result.bestLevelUpright, result.topDx, result.topDy,
                result.bottomDx, result.bottomDy);
    ++measured;
    if (result.bestError >= 0 && result.bestError <= kLimit) ++someWithin;
    if (result.bestLevelError >= 0 && result.bestLevelError <= kLimit) ++bestWithin;
    if (result.bestUpright >= 0 && result.bestUpright <= kLimit) ++someUpright;
    if (result.bestLevelUpright >= 0 && result.bestLevelUpright <= kLimit) ++bestUpright;
    if (result.lean > kLimit) ++leaning;
    sumBest += result.bestError;
    sumBestLevel += result.bestLevelError;
    sumOffsets[0] += result.topDx;
    sumOffsets[1] += result.topDy;
    sumOffsets[2] += result.bottomDx;
    sumOffsets[3] += result.bottomDy;
  }
  std::printf("renders %d: some flagged level within %.2f D_s %.1f %%, the best-fitting level %.1f %%; "
              "mean errors %.3f / %.3f D_s\n",
              measured, kLimit, 100.0 * someWithin / measured, 100.0 * bestWithin / measured,
              sumBest / measured, sumBestLevel / measured);
  std::printf("against the upright pair: some flagged level %.1f %%, the best-fitting level %.1f %%; "
              "the lean alone exceeds %.2f D_s in %.1f %%\n",
              100.0 * someUpright / measured, 100.0 * bestUpright / measured, kLimit,
              100.0 * leaning / measured);
  std::printf("best-fitting level's mean offsets (x right, y down): S8 %+.3f %+.3f, FB %+.3f %+.3f D_s\n",
              sumOffsets[0] / measured, sumOffsets[1] / measured, sumOffsets[2] / measured,
              sumOffsets[3] / measured);
  return 0;
}
