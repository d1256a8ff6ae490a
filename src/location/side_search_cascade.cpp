/*
 * Drives two searches through abstract callbacks: the profile cascade stops at the first accepted
 * attempt, while the prior-map trials all run and the lowest score wins.
 */
#include "location/side_search_cascade.h"

#include "foundation/error_model.h"

namespace {

constexpr int32_t kAttemptCount = 5;

}  // namespace

int32_t RunProfileAttempts(ProfileAttempts& attempts, int32_t which, bool& rgbLearnt) {
  for (int32_t k = 0; k < kAttemptCount; ++k) {
    if (k > 0 && !rgbLearnt) {
      attempts.LearnRgbClusters();
      rgbLearnt = true;
    }
    int32_t types[3] = {0, 0, 0};
    if (!attempts.Select(k, types)) continue;
    if (attempts.Search(k, types[which])) return types[which];
  }
  RaiseError(ZEP_ERR_SIDE_PART);
}

int32_t RunPriorMapTrials(PriorMapTrials& trials) {
  float best = 1e9f;
  int32_t kept = 0;
  for (int32_t t = 0; t < kPriorMapCount; ++t) {
    const float score = trials.Run(t);
    if (t == 0 || score < best) {
      trials.KeepCurrent();
      kept = t;
      // After a first score of NaN, best stays at 1e9, so later trials compare against a usable
      // number.
      if (score < best) best = score;
    }
  }
  return kept;
}
