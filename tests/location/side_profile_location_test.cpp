// Step B of automatic side location: the candidate cost, the pose window,
// the choice among candidates, the pose of a fit, and the ways the step
// fails before it writes anything.
#include "location/side_profile_location.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/file_test_util.h"
#include "job/job_resources.h"
#include "location/face_locator.h"
#include "location/image_analysis_side.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"
#include "shapemodel/model_file_writer.h"
#include "shapemodel/shape_model_search.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::CaughtCode;
using qvzep_test::ModelStream;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The cost with every product rounded to a float, step by step.
float CostByHand(float s1, float c1, float f1, float f2, float s2) {
  const float peaks = f2 + 400.0f;
  const float totals = f1 + 280.0f;
  const float match = static_cast<float>(static_cast<double>(c1) * 0.01);
  const float inner = static_cast<float>(static_cast<double>(peaks) * totals);
  const float weighted = static_cast<float>(static_cast<double>(inner) * match);
  const float scored = static_cast<float>(static_cast<double>(s1) * weighted);
  const float outer = static_cast<float>(static_cast<double>(scored) * 0.00001);
  const float second = static_cast<float>(static_cast<double>(s2) * 0.01);
  return static_cast<float>(static_cast<double>(second) * outer);
}

TEST(ProfileCandidateCost, MultipliesTheFiveMeasures) {
  // (f2 + 400)(f1 + 280) = 100 x 80; x c1 / 100 = 4000; x s1 = 400000;
  // x 1e-5 = 4; x s2 / 100 = 1.6.
  EXPECT_FLOAT_EQ(ProfileCandidateCost(100.0f, 50.0f, -200.0f, -300.0f, 40.0f), 1.6f);
  const struct {
    float s1, c1, f1, f2, s2;
  } cases[] = {{3.7f, 123.4f, -190.3f, -250.1f, 17.9f},
               {1e4f, 3.3f, 12.5f, -399.0f, 0.7f},
               {0.1f, 1e5f, -279.9f, 1e3f, 1e3f}};
  for (const auto& c : cases) {
    EXPECT_EQ(ProfileCandidateCost(c.s1, c.c1, c.f1, c.f2, c.s2),
              CostByHand(c.s1, c.c1, c.f1, c.f2, c.s2))
        << c.s1;
  }
}

TEST(ProfileCandidateChoice, PoseWindowAndTies) {
  const struct {
    float rotation, scale;
    bool accepted;
  } window[] = {{0.0f, 1.0f, true},    {0.179f, 1.0f, true},  {0.18f, 1.0f, false},
                {-0.499f, 1.0f, true}, {-0.5f, 1.0f, false},  {0.0f, 0.2f, false},
                {0.0f, 0.201f, true},  {0.0f, 1.499f, true},  {0.0f, 1.5f, false},
                {kNaN, 1.0f, false},   {0.0f, kNaN, false}};
  for (const auto& w : window) {
    EXPECT_EQ(ProfilePoseAccepted(w.rotation, w.scale), w.accepted)
        << w.rotation << " " << w.scale;
  }

  QVFloatVector a(2, true), b(2, true), c(2, true);
  a.data[0] = 1.0f;
  b.data[0] = 2.0f;
  c.data[0] = 3.0f;
  ProfileCandidateChoice choice;
  EXPECT_FALSE(choice.Accepted());
  // A turned fit never wins, however low its cost; nor does a NaN cost.
  EXPECT_FALSE(choice.Offer(0.001f, 0.2f, 1.0f, 5, a, a));
  EXPECT_FALSE(choice.Offer(kNaN, 0.0f, 1.0f, 5, a, a));
  EXPECT_FALSE(choice.Offer(1e10f, 0.0f, 1.0f, 5, a, a));
  EXPECT_FALSE(choice.Accepted());
  EXPECT_TRUE(choice.Offer(5.0f, 0.0f, 1.0f, 4, a, a));
  // Equal cost: the earlier candidate stays.
  EXPECT_FALSE(choice.Offer(5.0f, 0.0f, 1.0f, 3, b, b));
  EXPECT_FALSE(choice.Offer(6.0f, 0.0f, 1.0f, 3, b, b));
  EXPECT_FALSE(choice.Offer(1.0f, 0.0f, 1.6f, 3, b, b));
  EXPECT_TRUE(choice.Offer(4.0f, 0.1f, 0.5f, 2, c, c));
  EXPECT_TRUE(choice.Accepted());
  EXPECT_EQ(choice.Best(), 4.0f);
  EXPECT_EQ(choice.Level(), 2);
  EXPECT_EQ(choice.X().data[0], 3.0f);

  // A well-posed fit is kept however costly it is (a head over a cluttered
  // background); only the pose window refuses.
  ProfileCandidateChoice costly;
  EXPECT_TRUE(costly.Offer(3835.7f, 0.0f, 1.0f, 1, a, a));
  EXPECT_TRUE(costly.Accepted());
  EXPECT_EQ(costly.Best(), 3835.7f);
  EXPECT_EQ(costly.Level(), 1);
}

TEST(MeasureShapePose, RotationAndScaleOntoTheMeanShape) {
  // The found shape is the mean turned by 0.3 and scaled by 2 (and moved):
  // taking it back onto the mean turns by -0.3 and scales by 0.5.
  const int n = 6;
  QVFloatVector meanX(n, true), meanY(n, true), x(n, true), y(n, true);
  const float px[n] = {0, 10, 20, 15, 5, -3};
  const float py[n] = {0, 2, 9, 20, 18, 7};
  const double t = 0.3;
  for (int i = 0; i < n; ++i) {
    meanX.data[i] = px[i] + 100.0f;
    meanY.data[i] = py[i] - 50.0f;
    x.data[i] = static_cast<float>(2.0 * (std::cos(t) * px[i] - std::sin(t) * py[i]) + 400.0);
    y.data[i] = static_cast<float>(2.0 * (std::sin(t) * px[i] + std::cos(t) * py[i]) + 300.0);
  }
  float rotation = 0.0f, scale = 0.0f;
  MeasureShapePose(x, y, meanX, meanY, rotation, scale);
  EXPECT_NEAR(rotation, -0.3, 1e-5);
  EXPECT_NEAR(scale, 0.5, 1e-5);

  QVFloatVector shortX(n - 1, true);
  EXPECT_EQ(CaughtCode([&] { MeasureShapePose(shortX, y, meanX, meanY, rotation, scale); }),
            ZEP_ERR_SIZE_MISMATCH);
  QVFloatVector flatX(n, true), flatY(n, true);
  EXPECT_EQ(CaughtCode([&] { MeasureShapePose(flatX, flatY, meanX, meanY, rotation, scale); }),
            ZEP_ERR_DEGENERATE);
}

// An engine that holds a mean shape of n points and nothing else.
void GiveMeanShape(ZEPShapeModelSearch& engine, int32_t n) {
  engine.meanX.Resize(n, true);
  engine.meanY.Resize(n, true);
}

TEST(LocateProfileShape, RefusesEmptyRangesShortModelsAndShortShapes) {
  ZEPFaceLocator locator;
  ZEPShapeModelSearch a, b;
  QV_Bitmap padded(120, 120);
  padded.Fill(90);
  ProfileProposals proposals;
  // Jet models of too few points.
  GiveMeanShape(a, 42);
  GiveMeanShape(b, 36);
  EXPECT_EQ(CaughtCode([&] { LocateProfileShape(proposals, locator, a, b, padded); }),
            ZEP_ERR_MODEL_VERSION);
  GiveMeanShape(a, 43);
  GiveMeanShape(b, 35);
  EXPECT_EQ(CaughtCode([&] { LocateProfileShape(proposals, locator, a, b, padded); }),
            ZEP_ERR_MODEL_VERSION);
  GiveMeanShape(b, 36);
  // No level flagged: nothing to accept.
  EXPECT_EQ(CaughtCode([&] { LocateProfileShape(proposals, locator, a, b, padded); }),
            ZEP_ERR_PROFILE_NOT_FOUND);
  // An upper level below the lower one.
  proposals.upper = 1;
  proposals.lower = 2;
  EXPECT_EQ(CaughtCode([&] { LocateProfileShape(proposals, locator, a, b, padded); }),
            ZEP_ERR_PROFILE_NOT_FOUND);
  // Levels past the flags.
  proposals.upper = kProfileLevelFlags;
  proposals.lower = 0;
  EXPECT_EQ(CaughtCode([&] { LocateProfileShape(proposals, locator, a, b, padded); }),
            ZEP_ERR_SIZE_MISMATCH);

  // The pinned searches need the points they pin.
  QV_GaussianPyramid pyramid;
  QVFloatVector x(13, true), y(13, true);
  EXPECT_EQ(CaughtCode([&] {
              SearchFromPinnedPoints(b, pyramid, x, y, PinnedSearchMode::kSevenPoints, nullptr,
                                     nullptr);
            }),
            ZEP_ERR_SIZE_MISMATCH);
  QVFloatVector x42(42, true), y42(42, true);
  EXPECT_EQ(CaughtCode([&] {
              SearchFromPinnedPoints(a, pyramid, x42, y42, PinnedSearchMode::kAllPoints, nullptr,
                                     nullptr);
            }),
            ZEP_ERR_SIZE_MISMATCH);
}

// The locator's files: 16 x 7224 records of five values, and the 84 x 86
// peak map.
ModelStream HistogramFile() {
  ModelStream out;
  out.Put(16.0f).Put(7224.0f);
  for (int32_t i = 0; i < 16 * 7224 * 5; ++i) out.Put(static_cast<float>(i % 7));
  return out;
}

ModelStream PeakFile() {
  ModelStream out;
  out.Put(84.0f).Put(86.0f);
  for (int32_t i = 0; i < 84 * 86; ++i) out.Put(i % 97 == 0 ? 5.0f : 0.0f);
  return out;
}

class StepBTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearErrorState();
    SetDataDirectory(dir_.path().c_str());
    guides_.setCollection(MakeTag("FUND"));
  }
  void TearDown() override {
    SetDataDirectory(nullptr);
    ClearErrorState();
  }
  std::string Save(const ModelStream& stream, const std::string& name) {
    const std::string path = dir_ / name;
    stream.Save(path);
    return path;
  }
  void SetPath(char* field, const std::string& path) {
    std::snprintf(field, kJobPathSize, "%s", path.c_str());
  }
  // Runs step B on a small grey photo; the internal code it ends with.
  int32_t Run() {
    ClearErrorState();
    QV_Bitmap front(8, 8);
    QV_AlphaBitmap frontMask(8, 8), sideMask(photo_.width, photo_.height);
    QVSG_FPCOORDS analysed, frontSet;
    QV_Bitmap hair;
    float colours[15] = {};
    score_ = -1.0f;
    return CaughtCode([&] {
      ZEPImageAnalysisSide analyser;
      analyser.AutomaticMarkedPoints_Template(guides_, front, frontMask, photo_, sideMask,
                                              nullptr, analysed, 2, colours, hair, resources_,
                                              frontSet, score_);
    });
  }

  qvzep_test::TempDir dir_;
  JobResources resources_;
  QVSG_FPCOORDS guides_;
  QV_Bitmap photo_{60, 60};
  float score_ = -1.0f;
};

TEST_F(StepBTest, FailuresLeaveThePhotoAndTheGuidePointsAlone) {
  photo_.Fill(100);
  // No locator files.
  SetPath(resources_.profileLocatorPathA, dir_ / "missing16.bin");
  SetPath(resources_.profileLocatorPathB, dir_ / "missing17.bin");
  EXPECT_EQ(Run(), ZEP_ERR_MODEL_VERSION);
  SetPath(resources_.profileLocatorPathA, Save(HistogramFile(), "p16.bin"));
  SetPath(resources_.profileLocatorPathB, Save(PeakFile(), "p17.bin"));
  // Jet model A must be of format 10; jet model B is read without the test.
  SetPath(resources_.jetModelAPath, Save(qvzep_test::JetModelBytes(3, 5, 2, 11.0f), "a11.bin"));
  SetPath(resources_.jetModelBPath, Save(qvzep_test::JetModelBytes(3, 5, 2, 11.0f), "b11.bin"));
  EXPECT_EQ(Run(), ZEP_ERR_MODEL_VERSION);
  // Well-formed jet models of four points cannot be the profile's models.
  SetPath(resources_.jetModelAPath, Save(qvzep_test::JetModelBytes(3, 5, 2), "a.bin"));
  EXPECT_EQ(Run(), ZEP_ERR_MODEL_VERSION);
  EXPECT_EQ(photo_.width, 60);
  EXPECT_EQ(photo_.height, 60);
  float x, y, z, w;
  EXPECT_FALSE(guides_.getPoint(MakeTag("S8  "), &x, &y, &z, &w));
  EXPECT_EQ(score_, -1.0f);
}

}  // namespace
