// Step B of automatic side location on rendered right profiles with the
// sample data set's jet models: the jet-model search from a proposal made
// of the true "S8  " and "FB  " finds the seven guide points, and the full
// step B (with the profile locator's data, when the set has them) finds
// them from the photo alone and leaves the padded photo; step D, started
// from the true guide points, finds the ear (also one standing out through
// long hair) and completes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "job/job_resources.h"
#include "location/side_profile_location.h"
#include "modeltrain/side_location_evaluation.h"
#include "modeltrain/side_picture.h"
#include "support/sample_data.h"
#include "synthhead/person.h"
#include "synthhead/synth_random.h"

namespace {

class StepBRenders : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qvzep_test::HaveSampleData()) GTEST_SKIP() << "no sample data set";
    dir_ = qvzep_test::SampleDataDir();
    SetDataDirectory(dir_.c_str());
    std::string error;
    ASSERT_TRUE(modeltrain::ReadDataCodes(dir_, &files_, &error)) << error;
    complete_ = modeltrain::AutomaticSideResources(files_, &resources_, &error);
  }
  void TearDown() override { SetDataDirectory(nullptr); }

  std::string dir_;
  std::map<std::string, std::string> files_;
  JobResources resources_;
  bool complete_ = false;
};

TEST_F(StepBRenders, JetSearchFromTheTrueProposalFindsTheSevenPoints) {
  if (resources_.jetModelAPath[0] == '\0' || resources_.jetModelBPath[0] == '\0') {
    GTEST_SKIP() << "the sample data set has no side jet models";
  }
  for (uint64_t seed = synth::kFirstEvaluationSeed; seed < synth::kFirstEvaluationSeed + 2;
       ++seed) {
    const modeltrain::SidePicture picture(seed);
    const modeltrain::StepBOutcome b = modeltrain::RunStepBFromTruth(picture, resources_);
    ASSERT_EQ(b.code, 0) << seed;
    EXPECT_LT(b.worstError, 0.1) << seed;
  }
}

TEST_F(StepBRenders, FindsTheSevenPointsOnThePhotoAlone) {
  if (!complete_) GTEST_SKIP() << "the sample data set lacks automatic side files";
  // The points lie in the padded photo (the truth moved by the padding).
  const modeltrain::SidePicture picture(synth::kFirstEvaluationSeed);
  const modeltrain::StepBOutcome b = modeltrain::RunStepB(picture, resources_, false);
  ASSERT_EQ(b.code, 0);
  EXPECT_LT(b.worstError, 0.1);
  EXPECT_GT(b.score, 0.0f);
  EXPECT_LT(b.score, kProfileCostLimit);
  // A picture without a face.
  EXPECT_EQ(modeltrain::RunStepBWithoutFace(synth::kFirstEvaluationSeed, resources_).code,
            ZEP_ERR_PROFILE_NOT_FOUND);
}

TEST_F(StepBRenders, StepDFromTheTrueGuidePointsPassesTheEarTest) {
  if (!complete_) GTEST_SKIP() << "the sample data set lacks automatic side files";
  // The first evaluation person with long hair, whose ear stands out
  // through it.
  uint64_t seed = synth::kFirstEvaluationSeed;
  while (synth::DrawPerson(seed).hairStyle != synth::HairStyle::kLong) {
    ++seed;
    ASSERT_LT(seed, synth::kFirstEvaluationSeed + 20);
  }
  const modeltrain::SidePicture picture(seed);
  EXPECT_EQ(modeltrain::RunStepDFromTruth(picture, resources_, 100.0f), 0) << seed;
}

}  // namespace
