// The order of the profile-search attempts and the prior-map trial choice,
// driven through doubles of the searches.
#include "location/side_search_cascade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/error_model.h"

namespace {

// Attempts that apply and pass by table; records what ran.
class ScriptedAttempts : public ProfileAttempts {
 public:
  // Both lists are indexed by attempt, 0 to 3, so a case has to give four entries in each.
  ScriptedAttempts(std::vector<bool> applies, std::vector<bool> accepted)
      : applies_(std::move(applies)), accepted_(std::move(accepted)) {}
  // The log entry comes first, so attempts that do not apply or that raise are recorded too. The
  // types encode their attempt: "r21" in a log is the first type of attempt 2.
  bool Select(int32_t k, int32_t types[3]) override {
    log += "s" + std::to_string(k);
    // Ends the run once attempts 0 to 3 are used up, and must come before applies_[k], which has
    // no entry 4.
    if (k == 4) RaiseError(ZEP_ERR_SIDE_PART);
    if (!applies_[k]) return false;
    types[0] = 10 * k + 1;
    types[1] = 10 * k + 2;
    types[2] = 10 * k + 3;
    return true;
  }
  bool Search(int32_t k, int32_t type) override {
    log += "r" + std::to_string(type);
    return accepted_[k];
  }
  void LearnRgbClusters() override { log += "L"; }
  std::string log;

 private:
  std::vector<bool> applies_;
  std::vector<bool> accepted_;
};

// In "rejected twice", attempt 0 searches type 1 and fails, the clusters are learnt, type 11 fails
// and type 21 is accepted and returned. Learning happens once, just before attempt 1, and is
// skipped when it was done earlier or when attempt 0 succeeds.
TEST(SideSearchCascade, AttemptsInOrder) {
  const struct {
    const char* name;
    std::vector<bool> applies, accepted;
    // Index into the types that Select fills: 0 takes the first, 1 the second.
    int32_t which;
    bool rgbLearnt;
    const char* log;
    int32_t result;  // 0: raises ZEP_ERR_SIDE_PART
  } cases[] = {
      {"first attempt accepted", {1, 1, 1, 1}, {1, 1, 1, 1}, 0, false, "s0r1", 1},
      {"lower profile takes the second type", {1, 1, 1, 1}, {1, 1, 1, 1}, 1, false, "s0r2", 2},
      {"first does not apply", {0, 1, 1, 1}, {1, 1, 1, 1}, 0, false, "s0Ls1r11", 11},
      {"clusters learnt before", {0, 1, 1, 1}, {1, 1, 1, 1}, 0, true, "s0s1r11", 11},
      {"rejected twice", {1, 1, 1, 1}, {0, 0, 1, 1}, 0, false, "s0r1Ls1r11s2r21", 21},
      {"every attempt rejected", {1, 1, 1, 1}, {0, 0, 0, 0}, 0, false,
       "s0r1Ls1r11s2r21s3r31s4", 0},
      {"none applies but the last", {0, 0, 0, 1}, {0, 0, 0, 0}, 0, false, "s0Ls1s2s3r31s4", 0},
  };
  for (const auto& c : cases) {
    ScriptedAttempts attempts(c.applies, c.accepted);
    bool learnt = c.rgbLearnt;
    int32_t result = 0;
    int code = 0;
    try {
      result = RunProfileAttempts(attempts, c.which, learnt);
    } catch (...) {
      // When the call raises, result keeps its 0, which is what the rows expecting an error
      // compare with.
      code = InternalErrorCode;
    }
    EXPECT_EQ(attempts.log, c.log) << c.name;
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(code, c.result == 0 ? ZEP_ERR_SIDE_PART : 0) << c.name;
  }
}

class ScoredTrials : public PriorMapTrials {
 public:
  explicit ScoredTrials(std::vector<float> scores) : scores_(std::move(scores)) {}
  // Remembers the trial, so that KeepCurrent, which gets no argument, can record which one was
  // kept.
  float Run(int32_t t) override {
    current_ = t;
    return scores_[t];
  }
  void KeepCurrent() override { saved.push_back(current_); }
  std::vector<int32_t> saved;

 private:
  std::vector<float> scores_;
  int32_t current_ = -1;
};

// Trial 0 is kept whatever its score, even NaN or 1e9, so there is always a result. Later trials
// replace it only with a strictly lower score: in 5, 3, 3, 4, 3 trial 1 wins and the equal ones
// after it are not saved. A number also replaces a NaN.
TEST(SideSearchCascade, PriorMapTrialKeepsTheFirstLeast) {
  const float n = NAN;
  const struct {
    const char* name;
    std::vector<float> scores;
    int32_t kept;
    std::vector<int32_t> saved;
  } cases[] = {
      {"falling scores", {9, 8, 7, 6, 5, 4, 3, 2, 1}, 8, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"first of equals", {5, 3, 3, 4, 3, 9, 9, 9, 9}, 1, {0, 1}},
      {"every score 1e9 or more", {1e9f, 2e9f, 1e10f, 1e9f, 1e9f, 1e9f, 1e9f, 1e9f, 1e9f}, 0, {0}},
      {"not a number", {n, n, n, n, n, n, n, n, n}, 0, {0}},
      {"a number after NaN", {n, 7, n, 8, n, n, n, n, n}, 1, {0, 1}},
  };
  for (const auto& c : cases) {
    ScoredTrials trials(c.scores);
    EXPECT_EQ(RunPriorMapTrials(trials), c.kept) << c.name;
    // Lists each trial that was best when it ran, so its last entry is the one returned.
    EXPECT_EQ(trials.saved, c.saved) << c.name;
  }
}

}  // namespace
