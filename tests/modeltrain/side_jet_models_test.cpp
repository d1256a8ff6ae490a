// The trained jet models A and B: both load through the engine's jet model
// readers with the point orders the automatic side analysis reads, the
// readers refuse damaged files, and a displacement search with the
// profile candidate's settings finds the profile from a start 6 pixels off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/error_model.h"
#include "modeltrain/side_jet_evaluation.h"
#include "modeltrain/side_jet_models.h"
#include "modeltrain/side_picture.h"
#include "shapemodel/shape_model_search.h"
#include "trained_files_test.h"

namespace {

using modeltrain::SideJetModelFiles;
using modeltrain::SideTrainingOptions;

constexpr int kRenders = 3;
constexpr uint64_t kFirstSeed = 40;

class TrainedJetModels : public TrainedFilesTest<SideJetModelFiles> {
 protected:
  static void SetUpTestSuite() {
    TrainOnce([](SideJetModelFiles* files, std::string* error) {
      SideTrainingOptions options;
      options.renders = kRenders;
      options.firstSeed = kFirstSeed;
      return modeltrain::TrainSideJetModels(options, files, error);
    });
  }

  std::string Write(const char* name, const std::vector<uint8_t>& bytes) {
    return dir_.Write(name, bytes);
  }
};

int32_t CodeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (CoreException code) {
    return code;
  }
  return 0;
}

// The file with value `index` (a 32-bit float) replaced.
std::vector<uint8_t> WithValue(std::vector<uint8_t> bytes, size_t index, float value) {
  std::memcpy(bytes.data() + 4 * index, &value, 4);
  return bytes;
}

// Both models load with their counts; the points the analysis reads by
// index lie, in the mean shape less the offset of 200, where those named
// points lie in the candidate frame of the training profiles.
TEST_F(TrainedJetModels, ModelsLoadWithTheirPointOrders) {
  const struct {
    bool modelB;
    int index;
    const char* id;
  } cases[] = {{false, 9, "S8"},   {false, 18, "FB"},  {false, 11, "S9"},  {false, 31, "EYR3"},
               {false, 37, "EAR1"}, {false, 4, "FT"},   {false, 2, "S3"},   {true, 17, "S7"},
               {true, 18, "DN3"},  {true, 20, "S8"},   {true, 23, "S8.5"}, {true, 28, "S9"},
               {true, 32, "S9.5"}, {true, 35, "S10"}};
  std::vector<modeltrain::SidePicture> pictures;
  for (int e = 0; e < kRenders; ++e) {
    pictures.emplace_back(kFirstSeed + static_cast<uint64_t>(e), modeltrain::CandidateSideFrame());
  }
  for (const bool modelB : {false, true}) {
    SCOPED_TRACE(modelB ? "B" : "A");
    const std::string path = Write("jets.bin", modelB ? files_->modelB : files_->modelA);
    ZEPShapeModelSearch engine;
    if (modelB) engine.LoadJetModelUnchecked(path.c_str(), 1);
    else engine.LoadJetModel(path.c_str(), 1);
    const int points = modelB ? modeltrain::kJetModelBPoints : modeltrain::kJetModelAPoints;
    ASSERT_EQ(engine.coordCount, 2 * points);
    const std::vector<modeltrain::ContourRow>& rows = modeltrain::JetModelContours(modelB);
    ASSERT_EQ(engine.contourCount, static_cast<int32_t>(rows.size()));
    EXPECT_EQ(engine.exampleLevelCount, modeltrain::kJetModelLevels);
    EXPECT_EQ(engine.exampleLength, modeltrain::kJetModelProfileLength);
    EXPECT_EQ(engine.exampleCount, kRenders);
    EXPECT_EQ(engine.exampleJetCount, kRenders);
    EXPECT_EQ(engine.jetLength, 8);
    for (const auto& c : cases) {
      if (c.modelB != modelB) continue;
      double x = 0, y = 0;
      for (const modeltrain::SidePicture& picture : pictures) {
        double px = 0, py = 0;
        ASSERT_TRUE(picture.Point(c.id, &px, &py)) << c.id;
        x += px / kRenders;
        y += py / kRenders;
      }
      EXPECT_NEAR(engine.meanX.data[c.index] - modeltrain::kJetModelShapeOffset, x, 4.0) << c.id;
      EXPECT_NEAR(engine.meanY.data[c.index] - modeltrain::kJetModelShapeOffset, y, 4.0) << c.id;
    }
  }
  // B's points 17, 18, 20, 23, 28, 32, 35 are A's points 7 to 13.
  const int pinned[] = {17, 18, 20, 23, 28, 32, 35};
  for (int k = 0; k < 7; ++k) {
    EXPECT_STREQ(modeltrain::JetModelPlaces(true)[static_cast<size_t>(pinned[k])].id,
                 modeltrain::JetModelPlaces(false)[static_cast<size_t>(7 + k)].id);
  }
}

// Damaged files fail with the jet model reader's code (42) and leave no
// half-read table behind a later successful load.
TEST_F(TrainedJetModels, DamagedFilesAreRefused) {
  const std::vector<uint8_t>& a = files_->modelA;
  const size_t r = 5, s = 21;
  const size_t jetLength = 7 + r * s + 2 * r +
                           modeltrain::kJetModelLevels * r * s *
                               modeltrain::kJetModelProfileLength * kRenders;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t checked, unchecked;
  } cases[] = {
      {"first value 11", WithValue(a, 0, 11.0f), ZEP_ERR_MODEL_VERSION, 0},
      {"jet length 7", WithValue(a, jetLength, 7.0f), ZEP_ERR_MODEL_VERSION,
       ZEP_ERR_MODEL_VERSION},
      {"contour point 44 of 43", WithValue(a, 7, 44.0f), ZEP_ERR_MODEL_VERSION,
       ZEP_ERR_MODEL_VERSION},
      {"a contour of one point", WithValue(a, 7 + r * s + r, 1.0f), ZEP_ERR_MODEL_VERSION,
       ZEP_ERR_MODEL_VERSION},
      {"example count past the file", WithValue(a, 6, 1e9f), ZEP_ERR_MODEL_VERSION,
       ZEP_ERR_MODEL_VERSION},
      {"negative level count", WithValue(a, 4, -3.0f), ZEP_ERR_MODEL_VERSION,
       ZEP_ERR_MODEL_VERSION},
      {"cut short", std::vector<uint8_t>(a.begin(), a.end() - 4), ZEP_ERR_MODEL_VERSION,
       ZEP_ERR_MODEL_VERSION},
  };
  ASSERT_EQ(a.size() % 4, 0u);
  float jetValue = 0;
  std::memcpy(&jetValue, a.data() + 4 * jetLength, 4);
  ASSERT_EQ(jetValue, 8.0f);  // the place the cases change
  for (const auto& c : cases) {
    const std::string path = Write("damaged.bin", c.bytes);
    ZEPShapeModelSearch engine;
    EXPECT_EQ(CodeOf([&] { engine.LoadJetModel(path.c_str(), 1); }), c.checked) << c.name;
    EXPECT_EQ(CodeOf([&] { engine.LoadJetModelUnchecked(path.c_str(), 1); }), c.unchecked)
        << c.name;
  }
  // Asking for a second model reads past the single one.
  const std::string path = Write("jets.bin", a);
  ZEPShapeModelSearch engine;
  EXPECT_EQ(CodeOf([&] { engine.LoadJetModel(path.c_str(), 2); }), ZEP_ERR_MODEL_VERSION);
  EXPECT_EQ(CodeOf([&] { engine.LoadJetModel(path.c_str(), 1); }), 0);
}

// Jet model A searched as the profile candidate's search runs it (levels 2
// and 1, six iterations each, grey-derivative profiles and one-level jets
// of the frame levels 0-2), started 6 pixels right of and below the mean
// place on a training profile: the seven guide points end closer.
TEST_F(TrainedJetModels, CandidateSearchFindsTheGuidePoints) {
  const std::string path = Write("jets.bin", files_->modelA);
  ZEPShapeModelSearch engine;
  engine.LoadJetModel(path.c_str(), 1);
  engine.TransposeAppearanceTable();
  engine.TransposeJetTablesSized(3);
  const modeltrain::SidePicture picture(kFirstSeed + 1, modeltrain::CandidateSideFrame());
  QV_GaussianPyramid pyramid;
  modeltrain::BuildSidePyramid(picture.Frame(), pyramid, 6);
  std::vector<float> truth;
  std::string error;
  ASSERT_TRUE(modeltrain::JetModelShape(picture, false, &truth, &error)) << error;
  modeltrain::SetJetSearchSettings(engine, pyramid, modeltrain::JetSearchMode::kCandidate);
  double meanX = 0, meanY = 0;
  for (int32_t i = 0; i < engine.meanX.count; ++i) {
    meanX += engine.meanX.data[i] / engine.meanX.count;
    meanY += engine.meanY.data[i] / engine.meanY.count;
  }
  engine.fit.pose.tx = static_cast<float>(meanX + 6.0 - modeltrain::kJetModelShapeOffset);
  engine.fit.pose.ty = static_cast<float>(meanY + 6.0 - modeltrain::kJetModelShapeOffset);
  engine.score = 0.0f;
  engine.InitSearch();
  const size_t n = truth.size() / 2;
  const auto guideRms = [&](const QVFloatVector& x, const QVFloatVector& y) {
    double sum = 0;
    for (int i : {9, 18, 11, 31, 37, 4, 2}) {
      const double dx = x.data[i] - truth[static_cast<size_t>(i)];
      const double dy = y.data[i] - truth[n + static_cast<size_t>(i)];
      sum += dx * dx + dy * dy;
    }
    return std::sqrt(sum / 7);
  };
  const double before = guideRms(engine.currentX, engine.currentY);
  int32_t done = 0;
  for (int32_t call = 0; call < 12 && done == 0; ++call) done = engine.SearchStepDisplacement();
  EXPECT_EQ(done, 1);
  const double after = guideRms(engine.resultX, engine.resultY);
  EXPECT_LT(after, before * 0.6) << before << " -> " << after;
  EXPECT_TRUE(std::isfinite(engine.score));
}

TEST(SideJetModelTraining, SameOptionsGiveTheSameBytes) {
  SideTrainingOptions options;
  options.renders = 3;
  options.firstSeed = 7;
  SideJetModelFiles once, again;
  std::string error;
  ASSERT_TRUE(modeltrain::TrainSideJetModels(options, &once, &error)) << error;
  ASSERT_TRUE(modeltrain::TrainSideJetModels(options, &again, &error)) << error;
  EXPECT_EQ(once.modelA, again.modelA);
  EXPECT_EQ(once.modelB, again.modelB);
  options.firstSeed = 999998;  // past the training seeds
  EXPECT_FALSE(modeltrain::TrainSideJetModels(options, &once, &error));
}

}  // namespace
