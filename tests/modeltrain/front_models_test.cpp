// The trained front models: the files go through the library's loaders
// with the extents and values the trainer meant, training is repeatable
// byte for byte, and the models find the features of held-out persons.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/file_test_util.h"
#include "modeltrain/front_evaluation.h"
#include "modeltrain/front_models.h"
#include "shapemodel/example_set.h"
#include "shapemodel/multiscale_jet.h"
#include "shapemodel/shape_model_search.h"
#include "trained_files_test.h"

namespace {

using modeltrain::FrontModelFiles;
using modeltrain::FrontTrainingOptions;

constexpr int kRenders = 6;
constexpr uint64_t kFirstSeed = 40;

class TrainedFrontModels : public TrainedFilesTest<FrontModelFiles> {
 protected:
  static void SetUpTestSuite() {
    TrainOnce([](FrontModelFiles* files, std::string* error) {
      FrontTrainingOptions options;
      options.renders = kRenders;
      options.firstSeed = kFirstSeed;
      return modeltrain::TrainFrontModels(options, files, error);
    });
  }
  void SetUp() override {
    TrainedFilesTest::SetUp();
    if (HasFatalFailure()) return;
    mainPath_ = dir_.Write(modeltrain::kMainModelGuidedFile, files_->mainModel);
    examplesPath_ = dir_.Write(modeltrain::kFrontExampleSetFile, files_->exampleSet);
  }

  std::string mainPath_;
  std::string examplesPath_;
};

// Every part loads with its point count, kind, contours and tables; the
// modes are unit columns with descending eigenvalues; the jet of the first
// example at a point of each contour is the jet the matcher computes at the
// true point of the first training picture.
TEST_F(TrainedFrontModels, MainModelPartsLoadWithTheirTables) {
  const modeltrain::TrainingPicture picture(kFirstSeed, modeltrain::LensChoice::kDrawn);
  modeltrain::FrontPartShapes truth;
  std::string error;
  ASSERT_TRUE(modeltrain::FrontShapesOfPicture(picture, &truth, &error)) << error;
  QV_Bitmap patch;
  ASSERT_TRUE(modeltrain::PatchOfPicture(picture, patch, &error)) << error;
  QV_GaussianPyramid pyramid;
  modeltrain::BuildPatchPyramid(patch, pyramid);
  ZEPGaborFilterBank bank(5, 1);

  for (int part = 0; part < modeltrain::kFrontPartCount; ++part) {
    SCOPED_TRACE(part);
    ZEPShapeModelSearch engine;
    engine.varianceFraction = 1.0f;
    engine.LoadModelPart(mainPath_.c_str(), part, true);
    const int n = modeltrain::kFrontPartPoints[part];
    ASSERT_EQ(engine.coordCount, 2 * n);
    EXPECT_GE(engine.modeCount, 2);
    EXPECT_LE(engine.modeCount, kRenders - 1);
    for (int k = 0; k < engine.modeCount; ++k) {
      double norm = 0;
      for (int i = 0; i < 2 * n; ++i) norm += engine.modes(i, k) * engine.modes(i, k);
      EXPECT_NEAR(norm, 1.0, 1e-4);
      if (k > 0) {
        EXPECT_LE(engine.eigenvalues.data[k], engine.eigenvalues.data[k - 1]);
      }
    }
    // The mean lies where the parts of the training pictures lie.
    const std::vector<float>& shape = truth.parts[part];
    EXPECT_NEAR(engine.meanX.Mean(), [&] {
      double sum = 0;
      for (int i = 0; i < n; ++i) sum += shape[static_cast<size_t>(i)];
      return sum / n;
    }(), 8.0);
    if (part >= modeltrain::kJetPartCount) {
      EXPECT_EQ(engine.partKind, 0);
      continue;
    }
    ASSERT_EQ(engine.partKind, 2);
    const std::vector<modeltrain::ContourRow>& rows = modeltrain::FrontPartContours(part);
    ASSERT_EQ(engine.contourCount, static_cast<int32_t>(rows.size()));
    EXPECT_EQ(engine.exampleJetCount, kRenders);
    engine.TransposeJetTables();
    const int32_t r = engine.contourCount, s = engine.contourCapacity;
    for (int32_t c = 0; c < r; ++c) {
      const int32_t j = static_cast<int32_t>(rows[static_cast<size_t>(c)].points.size()) - 1;
      const size_t point = static_cast<size_t>(rows[static_cast<size_t>(c)].points.back());
      EXPECT_EQ(engine.contourPoints.Data()[c + r * j], static_cast<float>(point + 1));
      ComputeMultiScaleJet(bank, pyramid, 0, shape[point], shape[static_cast<size_t>(n) + point], 1);
      for (int32_t level = 0; level < modeltrain::kJetLevels; ++level) {
        for (int32_t m = 0; m < 8; ++m) {
          const int32_t at = m + 8 * (0 + kRenders * (j + s * (c + r * level)));
          EXPECT_EQ(engine.jetTableA.Data()[at], bank.magnitudes[16 * level + m]);
          EXPECT_EQ(engine.jetTableB.Data()[at], bank.phases[16 * level + m]);
        }
      }
    }
  }
  // The landmark matrices (none) and the automatic-location format test.
  ZEPShapeModelSearch engine;
  engine.LoadLandmarkModel(mainPath_.c_str(), true);
  int32_t code = 0;
  try {
    engine.LoadModelPart(mainPath_.c_str(), 0, false);
  } catch (CoreException c) {
    code = c;
  }
  EXPECT_EQ(code, ZEP_ERR_MODEL_HEADER);
}

// The example set: one outline a training face, at twice the patch frame.
TEST_F(TrainedFrontModels, ExampleSetLoadsTheOutlines) {
  QV_MATRIX examples;
  QV_MATRIX* first = nullptr;
  QV_MATRIX* second = nullptr;
  ReadExampleSet(examplesPath_.c_str(), examples, &first, &second);
  ASSERT_EQ(examples.Rows(), kRenders);
  ASSERT_EQ(examples.Cols(), 2 * synth::kFrontOutlineSamples);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const modeltrain::TrainingPicture picture(kFirstSeed, modeltrain::LensChoice::kDrawn);
  modeltrain::FrontPartShapes truth;
  std::string error;
  ASSERT_TRUE(modeltrain::FrontShapesOfPicture(picture, &truth, &error)) << error;
  for (int e = 0; e < kRenders; ++e) {
    EXPECT_EQ(first[e].Rows(), 190);
    EXPECT_EQ(first[e].Cols(), 2);
    EXPECT_EQ(second[e].Rows(), synth::kFrontOutlineSamples);
    EXPECT_EQ(second[e].Cols(), 2);
    EXPECT_EQ(examples(e, 0), second[e](0, 0));
    EXPECT_EQ(examples(e, synth::kFrontOutlineSamples), second[e](0, 1));
  }
  // The outline of the first face starts at its "FR3 " (head point 3).
  EXPECT_NEAR(second[0](0, 0), 2.0f * truth.fullInPatch[3], 1e-3);
  EXPECT_NEAR(second[0](0, 1), 2.0f * truth.fullInPatch[190 + 3], 1e-3);
  EXPECT_EQ(first[0](3, 0), 2.0f * truth.fullInPatch[3]);
  delete[] first;
  delete[] second;
}

TEST(FrontModelTraining, SameOptionsGiveTheSameBytes) {
  FrontTrainingOptions options;
  options.renders = 3;
  options.firstSeed = 7;
  FrontModelFiles once, again;
  std::string error;
  ASSERT_TRUE(modeltrain::TrainFrontModels(options, &once, &error)) << error;
  ASSERT_TRUE(modeltrain::TrainFrontModels(options, &again, &error)) << error;
  EXPECT_FALSE(once.mainModel.empty());
  EXPECT_TRUE(again.mainModel == once.mainModel);
  EXPECT_TRUE(again.exampleSet == once.exampleSet);
}

TEST(FrontModelTraining, RefusesTooFewRendersAndEvaluationSeeds) {
  FrontModelFiles files;
  std::string error;
  FrontTrainingOptions options;
  options.renders = 2;
  EXPECT_FALSE(modeltrain::TrainFrontModels(options, &files, &error));
  options.renders = 3;
  options.firstSeed = 999998;
  EXPECT_FALSE(modeltrain::TrainFrontModels(options, &files, &error));
  EXPECT_TRUE(files.mainModel.empty());
}

// Held-out persons: the part searches end on the features and the fitted
// full face follows its pins.
TEST_F(TrainedFrontModels, FindTheFeaturesOfHeldOutPersons) {
  std::vector<modeltrain::FrontPictureErrors> results;
  std::string error;
  ASSERT_TRUE(modeltrain::EvaluateFrontModels(mainPath_, 1000000, 3, &results, &error)) << error;
  ASSERT_EQ(results.size(), 3u);
  for (const modeltrain::FrontPictureErrors& r : results) {
    for (int part = 0; part < 4; ++part) {
      EXPECT_LT(r.partError[part], 0.025) << "seed " << r.seed << " part " << part;
    }
    EXPECT_LT(r.fullFaceError, 0.05) << "seed " << r.seed;
  }
}

}  // namespace
