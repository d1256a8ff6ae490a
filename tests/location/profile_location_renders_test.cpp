// The profile locator with the sample data set's trained profile data on
// held-out rendered right profiles, run on the padded photo as the
// automatic side analysis runs it: some flagged level, and the level whose
// scale fits the head, put "S8  " and "FB  " within 0.15 D_s of their
// heights on the vertical line through their midpoint (an upright window
// cannot follow the lean of the line between them), and every level
// puts them within 0.5 D_s of where they are. 24 renders in four blocks of
// six (a block a test, each short under the sanitizers); each block asks
// for five and four of its six.
#include <gtest/gtest.h>

#include <string>

#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "location/face_locator.h"
#include "modeltrain/profile_location_evaluation.h"
#include "modeltrain/profile_locator_training.h"
#include "support/sample_data.h"
#include "synthhead/synth_random.h"

namespace {

constexpr int kBlockRenders = 6;

class ProfileLocationRenders : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override {
    SetDataDirectory(nullptr);
    ClearErrorState();
  }
};

TEST_P(ProfileLocationRenders, FindsTheProfileOnHeldOutRenders) {
  QVZEP_REQUIRE_SAMPLE_DATA();
  // Data files are named by paths inside the job's data directory.
  const std::string dir = qvzep_test::SampleDataDir();
  SetDataDirectory(dir.c_str());
  const std::string histograms = dir + modeltrain::kProfileLocatorFile;
  const std::string peaks = dir + modeltrain::kProfilePeakMapFile;
  ClearErrorState();
  ZEPFaceLocator locator;
  locator.LoadProfileModel(histograms.c_str(), peaks.c_str());
  locator.BuildProfileModel();
  int someWithin = 0, bestWithin = 0;
  for (int r = 0; r < kBlockRenders; ++r) {
    modeltrain::ProfileLocationResult result;
    std::string error;
    const uint64_t seed =
        synth::kFirstEvaluationSeed + static_cast<uint64_t>(GetParam() * kBlockRenders + r);
    ASSERT_TRUE(modeltrain::EvaluateProfileLocation(locator, seed, &result, &error)) << error;
    // The padded 720 x 900 photo: levels 10 down to 6, the upper two too
    // narrow for a window.
    EXPECT_EQ(result.first, 10) << seed;
    EXPECT_EQ(result.last, 6) << seed;
    EXPECT_EQ(result.flagged, 3) << seed;
    EXPECT_LT(result.bestError, 0.5) << seed;
    someWithin += result.bestUpright >= 0 && result.bestUpright <= 0.15;
    bestWithin += result.bestLevelUpright >= 0 && result.bestLevelUpright <= 0.15;
  }
  EXPECT_GE(someWithin, 5);
  EXPECT_GE(bestWithin, 4);
}

INSTANTIATE_TEST_SUITE_P(Blocks, ProfileLocationRenders, ::testing::Range(0, 4));

}  // namespace
