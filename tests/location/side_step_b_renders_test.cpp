// Step B of automatic side location on rendered right profiles with the
// sample data set's jet models: the jet-model search from a proposal made
// of the true "S8  " and "FB  " finds the seven guide points, and the full
// step B (with the profile locator's data, when the set has them) finds
// them from the photo alone (also over a cluttered background, where the
// best fit costs much more) and leaves the padded photo, while a picture
// without a face is refused by step B or by step D from step B's points;
// step D, started from the true guide points, finds the ear (also one
// standing out through long hair) and completes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "job/job_resources.h"
#include "location/side_profile_location.h"
#include "modeltrain/side_location_evaluation.h"
#include "modeltrain/side_picture.h"
#include "modeltrain/training_picture.h"
#include "support/sample_data.h"
#include "synthhead/camera.h"
#include "synthhead/head_builder.h"
#include "synthhead/head_scene.h"
#include "synthhead/person.h"
#include "synthhead/renderer.h"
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
  // Pictures without a face (cluttered, then noisy): step B keeps the best
  // fit it can make, and step D from its points refuses it.
  for (uint64_t seed = synth::kFirstEvaluationSeed; seed < synth::kFirstEvaluationSeed + 2;
       ++seed) {
    const modeltrain::StepBOutcome none = modeltrain::RunStepsWithoutFace(seed, resources_);
    const int refusal = none.code != 0 ? none.code : none.stepDCode;
    EXPECT_TRUE(refusal == ZEP_ERR_PROFILE_NOT_FOUND || refusal == ZEP_ERR_SIDE_PART ||
                refusal == ZEP_ERR_SIDE_LAYOUT)
        << seed << ": step B " << none.code << ", step D " << none.stepDCode;
  }
}

// A profile over a cluttered background, photographed as the whole-job
// evaluation photographs its persons (600 x 800, 60 cm; its person
// 3000079, without the JPEG step): its best fit costs about 3,700, many
// times what fits on plain backgrounds cost. Step B keeps it, with the
// seven points in place, and step D completes from them.
TEST_F(StepBRenders, FindsAProfileOverClutterWhoseFitIsCostly) {
  if (!complete_) GTEST_SKIP() << "the sample data set lacks automatic side files";
  const synth::SynthHead head = synth::BuildHead(synth::DrawPerson(3000079));
  const synth::HeadScene scene = synth::SceneOfHead(head);
  synth::ViewSpec view;
  view.yaw = 90;
  const synth::Camera camera = synth::MakeCamera(600, 800, 1107.33, 60.0, false, view);
  synth::RenderSettings settings;
  settings.background = synth::Background::kClutter;
  settings.ambient = 0.375;
  settings.lights[0].direction = {-0.319, -0.675, -0.7};
  settings.lights[0].intensity = 0.492;
  settings.noise = 1.906;
  settings.seed = 3000079;
  const synth::RenderResult render = synth::Render(scene.meshes, camera, settings);
  QV_Bitmap photo;
  photo.SetFromRGB(render.image.rgb.data(), render.image.width, render.image.height);
  modeltrain::PicturePoints truth;
  modeltrain::ProjectNamedPoints(head, camera, &truth);
  const modeltrain::StepBOutcome b = modeltrain::RunStepBOnPhoto(photo, truth, resources_, true);
  ASSERT_EQ(b.code, 0);
  EXPECT_GT(b.score, 3000.0f);
  EXPECT_LT(b.worstError, 0.1);
  EXPECT_EQ(b.stepDCode, 0);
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
