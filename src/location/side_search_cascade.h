// The order in which the profile searches of a full side analysis try
// their colour costs, and the choice among the prior-map trials.
#pragma once

#include <cstdint>

// What one cascade of profile-search attempts drives (the upper or the
// lower profile, guided or automatic).
class ProfileAttempts {
 public:
  virtual ~ProfileAttempts() = default;
  // Whether attempt k (0 .. 4) applies, with its three feature types. The
  // attempt after the last raises ZEP_ERR_SIDE_PART.
  virtual bool Select(int32_t attempt, int32_t featureTypes[3]) = 0;
  // Runs the search of attempt k with the feature type; false when its
  // result is rejected. On the final attempt a result beyond the search's
  // limits raises ZEP_ERR_SIDE_PART instead.
  virtual bool Search(int32_t attempt, int32_t featureType) = 0;
  // Learns the RGB clusters the later attempts need.
  virtual void LearnRgbClusters() = 0;
};

// Runs attempts 0, 1, ... until one applies and its result is accepted,
// the RGB clusters learnt (once per analysis, rgbLearnt) before any
// attempt after the first. `which` picks the feature type of the selection
// (0 the first, upper profile; 1 the second, lower profile); it is
// returned. At most five attempts run: the fifth selection raises
// ZEP_ERR_SIDE_PART.
int32_t RunProfileAttempts(ProfileAttempts& attempts, int32_t which, bool& rgbLearnt);

// The prior-map trials of one search.
class PriorMapTrials {
 public:
  virtual ~PriorMapTrials() = default;
  // Runs trial t (prior map t) and returns its fit score.
  virtual float Run(int32_t trial) = 0;
  // Keeps the current trial's region clusters as the best ones.
  virtual void KeepCurrent() = 0;
};

constexpr int32_t kPriorMapCount = 9;

// Runs the nine trials and keeps the clusters of the first one with the
// least score (strictly less than every earlier one). The first trial is
// always kept, so that a later search never reads clusters that were never
// saved when every score is 1e9 or more, or not a number. Returns the
// index of the kept trial.
int32_t RunPriorMapTrials(PriorMapTrials& trials);
