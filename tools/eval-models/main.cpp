// eval-models: measures trained front models on held-out synthetic persons.
//
//   eval-models MODELDIR [--renders N] [--first-seed S]
//
// reads the guided main model ("90007") that train-models wrote into
// MODELDIR and evaluates it on N (default 50) persons of the evaluation
// seeds S, S + 1, ... (default 1000000): each of the part 0-3 jet searches
// started from its mean shape in the patch frame of the true guide points,
// and the fit of part 5 to its pins at their true places. Prints per part
// the share of pictures whose mean point error stays below 2.5 % of the
// outer-eye-corner distance D, and the mean error of the part 5 fit in % D.
// Then the guided side model file ("90009") on right profiles of the same
// persons: the ear search started from the mean ear on the true "EAR1" and
// the fit of the 134-point side model to its pins, in frame pixels.
// Exit codes: 0 done, 1 failure, 2 wrong command line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "modeltrain/front_evaluation.h"
#include "modeltrain/count_option.h"
#include "modeltrain/front_models.h"
#include "modeltrain/side_evaluation.h"
#include "modeltrain/side_models.h"
#include "synthhead/synth_random.h"

namespace {

int Usage(const char* message) {
  std::fprintf(stderr, "eval-models: %s\nusage: eval-models MODELDIR [--renders N] [--first-seed S]\n",
               message);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return Usage("no model directory");
  std::string dir = argv[1];
  int renders = 50;
  uint64_t firstSeed = synth::kFirstEvaluationSeed;
  for (int i = 2; i < argc; i += 2) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage("an option without its value");
    long long value = 0;
    if (arg == "--renders" && modeltrain::ParseCountOption(argv[i + 1], 1, 100000, &value)) {
      renders = static_cast<int>(value);
    } else if (arg == "--first-seed" &&
               modeltrain::ParseCountOption(argv[i + 1], static_cast<long long>(synth::kFirstEvaluationSeed),
                          (1LL << 40), &value)) {
      firstSeed = static_cast<uint64_t>(value);
    } else {
      return Usage(("bad option " + arg).c_str());
    }
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::vector<modeltrain::FrontPictureErrors> results;
  std::string error;
  if (!modeltrain::EvaluateFrontModels(dir + "/" + modeltrain::kMainModelGuidedFile, firstSeed,
                                       renders, &results, &error)) {
    std::fprintf(stderr, "eval-models: %s\n", error.c_str());
    return 1;
  }
  const char* const names[4] = {"right eye", "left eye", "mouth", "nose"};
  int allFour = 0;
  double fitSum = 0, fitWorst = 0;
  int good[4] = {0, 0, 0, 0};
  double errorSum[4] = {0, 0, 0, 0};
  for (const modeltrain::FrontPictureErrors& r : results) {
    bool all = true;
    for (int p = 0; p < 4; ++p) {
      const bool ok = r.partError[p] < 0.025;
      good[p] += ok ? 1 : 0;
      all = all && ok;
      errorSum[p] += r.partError[p];
    }
    allFour += all ? 1 : 0;
    fitSum += r.fullFaceError;
    fitWorst = std::max(fitWorst, r.fullFaceError);
  }
  const double n = static_cast<double>(results.size());
  std::printf("held-out renders: %zu (seeds %llu..%llu)\n", results.size(),
              static_cast<unsigned long long>(firstSeed),
              static_cast<unsigned long long>(firstSeed + results.size() - 1));
  for (int p = 0; p < 4; ++p) {
    std::printf("part %d %-9s  error < 2.5 %% D: %5.1f %%   mean error %.2f %% D\n", p, names[p],
                100.0 * good[p] / n, 100.0 * errorSum[p] / n);
  }
  std::printf("parts 0-3 all below 2.5 %% D: %5.1f %%\n", 100.0 * allFour / n);
  std::printf("part 5 pinned fit: mean error %.2f %% D (worst render %.2f %% D)\n",
              100.0 * fitSum / n, 100.0 * fitWorst);

  std::vector<modeltrain::SidePictureErrors> side;
  if (!modeltrain::EvaluateSideModels(dir + "/" + modeltrain::kSideModelGuidedFile, firstSeed,
                                      renders, &side, &error)) {
    std::fprintf(stderr, "eval-models: %s\n", error.c_str());
    return 1;
  }
  double startSum = 0, earSum = 0, modelSum = 0;
  int closer = 0, earGood = 0;
  for (const modeltrain::SidePictureErrors& r : side) {
    startSum += r.earStart;
    earSum += r.earError;
    modelSum += r.modelError;
    closer += r.earError < r.earStart ? 1 : 0;
    earGood += r.earError < 3.0 ? 1 : 0;
  }
  std::printf("side ear search: start %.2f px, end %.2f px mean error; closer than the start in "
              "%5.1f %%, below 3 px in %5.1f %%\n",
              startSum / n, earSum / n, 100.0 * closer / n, 100.0 * earGood / n);
  std::printf("side model pinned fit: points 0-51 mean error %.2f px\n", modelSum / n);
  return 0;
}
