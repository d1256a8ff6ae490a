// The search step: profile and jet searches of a picture, the level and
// iteration protocol, the preparation checks, interrupts and flat profiles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "foundation/job_state.h"
#include "foundation/error_model.h"
#include "shapemodel/search_fixtures.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::CaughtCode;

// Runs the shape search on a drawn ellipse whose outline is known, and checks the result, the
// count of steps and the errors raised. The fixture builds the picture, its pyramid and a two-mode
// model. A test then trains a profile or jet table at the true outline, changes settings and pose,
// and calls InitSearch before SearchStep, which returns 0 while work remains and 1 when the search
// ends. The last two tests need no picture and call the matcher and helpers directly. The error
// and interrupt state lies outside the engine, so tests that set it on purpose may have to clear
// it.
constexpr int32_t kPoints = 32;
constexpr float kCentre = 128.0f;
// With the centre at 128 the edge runs from x = 68 to 188 and from y = 83 to 173, which leaves
// more than 60 pixels of background on each side for starts that are off target.
constexpr float kTrueRx = 60.0f;
constexpr float kTrueRy = 45.0f;

class EllipseSearch : public ::testing::Test {
 protected:
  // The model's mean has the true radii, so a test that sets only the translation starts with the
  // right shape in the wrong place. Four levels cover the highest start level used here, 2.
  void SetUp() override {
    picture_ = qvzep_test::EllipsePicture(256, kCentre, kCentre, kTrueRx, kTrueRy);
    truth_ = qvzep_test::EllipsePoints(kPoints, kCentre, kCentre, kTrueRx, kTrueRy);
    qvzep_test::BuildSearchPyramid(engine_.ownPyramid, picture_, 4);
    // The engine searches whatever activePyramid points to. Here that is a member of the same
    // engine, while other tests point it at a pyramid they own.
    engine_.activePyramid = &engine_.ownPyramid;
    qvzep_test::SetEllipseModel(engine_, kPoints, kTrueRx, kTrueRy, 25.0f);
  }

  // Runs the search to its end with a bound on the steps; the step count.
  int32_t RunSearch() {
    // Levels run from startLevel down to 0, hence the + 1: start level 1 with 6 iterations allows
    // 12 steps. A level that converges early only lowers the count.
    const int32_t bound = (engine_.startLevel + 1) * engine_.iterationsPerLevel;
    for (int32_t step = 1; step <= bound; ++step) {
      if (engine_.SearchStep() == 1) return step;
    }
    // The search did not end within its bound; callers see this as a failed check for a count
    // above 0.
    return -1;
  }

  QV_Bitmap picture_;
  std::vector<float> truth_;
  ZEPShapeModelSearch engine_;
};

TEST_F(EllipseSearch, ProfileSearchFromFivePixelsOff) {
  qvzep_test::TrainProfiles(engine_, engine_.ownPyramid, truth_, 2, 7);
  engine_.startLevel = 1;
  engine_.iterationsPerLevel = 6;
  engine_.searchHalfWidth = 3.0f;
  // Every level runs all its iterations: a level cut short after one step
  // leaves the whole-sample offsets of that step in the result.
  engine_.convergenceFraction = 2.0f;
  // Offsets of 4 and -3 pixels put every point 5 pixels from its true place, the distance checked
  // below before the search.
  engine_.fit.pose.tx = kCentre + 4.0f;
  engine_.fit.pose.ty = kCentre - 3.0f;
  engine_.InitSearch();
  // The line must hold the half profile plus the search width on both sides of the point: 2 * (4 +
  // 3) + 1 = 15 samples.
  EXPECT_EQ(engine_.halfProfile, 4.0f);
  EXPECT_EQ(engine_.sampleCount, 15.0f);
  // RmsError reads only the result vectors, so the start position is copied there to be measured
  // in the same way as the end position.
  for (int32_t i = 0; i < kPoints; ++i) engine_.resultX.data[i] = engine_.currentX.data[i];
  for (int32_t i = 0; i < kPoints; ++i) engine_.resultY.data[i] = engine_.currentY.data[i];
  const double before = qvzep_test::RmsError(engine_, truth_);
  EXPECT_NEAR(before, 5.0, 1e-3);
  engine_.score = 0.0f;
  EXPECT_GT(RunSearch(), 0);
  const double after = qvzep_test::RmsError(engine_, truth_);
  EXPECT_LT(after, 0.5) << "from " << before;
  EXPECT_TRUE(std::isfinite(engine_.score));
  // The level counts down past 0 when the search is complete.
  EXPECT_EQ(engine_.level, -1);
}

TEST_F(EllipseSearch, JetSearchFromThreePixelsOff) {
  // The trainer stores 8 values per jet from a bank with levelCount 1, while the engine's own bank
  // has the 40 coefficients checked below.
  qvzep_test::TrainJets(engine_, engine_.ownPyramid, truth_, 3);
  engine_.useJets = 1;
  engine_.startLevel = 0;
  engine_.iterationsPerLevel = 6;
  engine_.searchHalfWidth = 4.0f;
  engine_.fit.pose.tx = kCentre + 3.0f;
  engine_.fit.pose.ty = kCentre;
  engine_.InitSearch();
  EXPECT_EQ(engine_.profileLength, 21);
  EXPECT_EQ(engine_.gaborBank.coefficientCount, 40);
  EXPECT_GT(RunSearch(), 0);
  EXPECT_LT(qvzep_test::RmsError(engine_, truth_), 1.0);
}

// Starting at the true shape, the step must sample as TrainProfiles did, so the costs are compared
// with exactly 0 and not with a tolerance. The table holds level 0 only.
TEST_F(EllipseSearch, TrainedProfilesAgreeWithTheSearchToTheBit) {
  qvzep_test::TrainProfiles(engine_, engine_.ownPyramid, truth_, 1, 7);
  engine_.fit.pose.tx = kCentre;
  engine_.fit.pose.ty = kCentre;
  engine_.InitSearch();
  engine_.SearchStep();
  for (int32_t i = 0; i < kPoints; ++i) ASSERT_EQ(engine_.pointCost.data[i], 0.0f) << i;
  EXPECT_EQ(engine_.score, 0.0f);
}

TEST_F(EllipseSearch, JetMatcherVisitsEveryCandidateStep) {
  qvzep_test::TrainJets(engine_, engine_.ownPyramid, truth_, 3);
  engine_.useJets = 1;
  engine_.searchHalfWidth = 4.9f;  // W = 4: nine candidates
  engine_.fit.pose.tx = kCentre;
  engine_.fit.pose.ty = kCentre;
  engine_.InitSearch();
  // Point 0 lies on the x axis of the ellipse; its true position is the
  // candidate at offset +2.
  QVFloatVector cx(9, false), cy(9, false);
  // The difference m - 4 - 2 is 0 at m = 6, which is offset 6 - 4 = +2. Index 6 is a multiple of
  // 1, 2 and 3, so a walk from index 0 meets the true position with every step tried below.
  for (int32_t m = 0; m < 9; ++m) {
    cx.data[m] = truth_[0] + static_cast<float>(m - 4 - 2);
    cy.data[m] = truth_[kPoints];
  }
  for (int32_t step : {1, 2, 3}) {
    engine_.candidateStep = step;
    const PointMatch match = engine_.MatchJetsWithDisplacement(0, 0, 0, cx, cy);
    EXPECT_EQ(match.offset, 2) << step;
    // A jet compared with the one trained at the same pixel scores about -1, and a lower score is
    // a better match.
    EXPECT_NEAR(match.score, -1.0f, 1e-3) << step;
    EXPECT_NEAR(match.Word(2), 0.0f, 0.05f) << step;
    for (int32_t w = 4; w < 24; ++w) EXPECT_EQ(match.Word(w), 0.0f);
  }
}

TEST_F(EllipseSearch, LevelsAndIterationsOfASearch) {
  qvzep_test::TrainProfiles(engine_, engine_.ownPyramid, truth_, 3, 7);
  engine_.startLevel = 2;
  engine_.iterationsPerLevel = 3;
  engine_.convergenceFraction = 2.0f;  // no level ends early
  engine_.fit.pose.tx = kCentre;
  engine_.fit.pose.ty = kCentre;
  engine_.InitSearch();
  // Three levels of three iterations make nine steps: eight return 0 and the ninth returns 1. A
  // tenth has no level left and raises an error.
  for (int32_t step = 0; step < 8; ++step) ASSERT_EQ(engine_.SearchStep(), 0) << step;
  EXPECT_EQ(engine_.SearchStep(), 1);
  EXPECT_EQ(CaughtCode([&] { engine_.SearchStep(); }), ZEP_ERR_SEARCH_LEVEL);
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_SEARCH_LEVEL);
  // A new preparation starts a new search.
  ClearErrorState();
  engine_.InitSearch();
  EXPECT_EQ(engine_.SearchStep(), 0);
}

TEST_F(EllipseSearch, ConvergedLevelsEndEarlyAndPinnedPointsStay) {
  qvzep_test::TrainProfiles(engine_, engine_.ownPyramid, truth_, 3, 7);
  engine_.startLevel = 2;
  engine_.iterationsPerLevel = 5;
  engine_.convergenceFraction = 0.0f;  // every step ends its level
  engine_.fit.pose.tx = kCentre;
  engine_.fit.pose.ty = kCentre;
  engine_.InitSearch();
  // Point 0 is pinned at x = 190, two pixels outside its true place at 188, so a result of 190 can
  // only come from the pin and not from a good match.
  engine_.usePinnedPoints = 1;
  engine_.pinnedX.Resize(1, false);
  engine_.pinnedX.data[0] = 190.0f;
  engine_.pinnedY.data[0] = 128.0f;
  engine_.pinnedIndex.data[0] = 0.0f;
  EXPECT_EQ(engine_.SearchStep(), 0);
  EXPECT_EQ(engine_.level, 1);
  // The step ran at level 2, yet the result is already in pixels of the full picture.
  EXPECT_EQ(engine_.resultX.data[0], 190.0f);
  EXPECT_EQ(engine_.weights.data[0], 1.0f);
  EXPECT_EQ(engine_.SearchStep(), 0);
  // One step per level ends the search at the third, well short of the 15 that five iterations on
  // three levels would allow.
  EXPECT_EQ(engine_.SearchStep(), 1);
  EXPECT_EQ(engine_.resultY.data[0], 128.0f);
  EXPECT_TRUE(std::isfinite(engine_.score));
}

TEST_F(EllipseSearch, PreparationRefusesWhatCannotRun) {
  qvzep_test::TrainProfiles(engine_, engine_.ownPyramid, truth_, 2, 7);
  engine_.startLevel = 1;
  struct Case {
    const char* name;
    std::function<void(ZEPShapeModelSearch&)> change;
    int32_t code;
  };
  // Each case breaks one rule of a setup that is otherwise accepted. Contour entries count from 1,
  // so kPoints + 1 is the first one out of range. The table is trained for levels 0 and 1, so
  // start level 2 lies outside it.
  const Case cases[] = {
      {"no points", [](ZEPShapeModelSearch& e) { e.coordCount = 0; }, ZEP_ERR_SIZE_MISMATCH},
      {"modes of another shape", [](ZEPShapeModelSearch& e) { e.modes.Resize(64, 1, true); },
       ZEP_ERR_SIZE_MISMATCH},
      {"b of another length", [](ZEPShapeModelSearch& e) { e.fit.b.Resize(3, true); },
       ZEP_ERR_SIZE_MISMATCH},
      {"even profile length", [](ZEPShapeModelSearch& e) { e.profileLength = 6; },
       ZEP_ERR_SIZE_MISMATCH},
      {"profile table without the start level", [](ZEPShapeModelSearch& e) { e.startLevel = 2; },
       ZEP_ERR_SIZE_MISMATCH},
      {"contour point past n",
       [](ZEPShapeModelSearch& e) { e.contourPoints.Data()[3] = kPoints + 1; },
       ZEP_ERR_SIZE_MISMATCH},
      {"no jet table", [](ZEPShapeModelSearch& e) { e.useJets = 1; },
       ZEP_ERR_SIZE_MISMATCH},
      {"unknown profile kind", [](ZEPShapeModelSearch& e) { e.profileMode = 7; },
       ZEP_ERR_INVALID_STATE},
      {"candidate step 0", [](ZEPShapeModelSearch& e) { e.candidateStep = 0; },
       ZEP_ERR_INVALID_STATE},
      {"no iterations", [](ZEPShapeModelSearch& e) { e.iterationsPerLevel = 0; },
       ZEP_ERR_INVALID_STATE},
      {"no pyramid", [](ZEPShapeModelSearch& e) { e.activePyramid = nullptr; },
       ZEP_ERR_INVALID_STATE},
  };
  for (const Case& c : cases) {
    // A fresh engine for each case keeps one change from hiding behind another; only the pyramid
    // is shared.
    ZEPShapeModelSearch engine;
    qvzep_test::SetEllipseModel(engine, kPoints, 55.0f, 50.0f, 25.0f);
    qvzep_test::TrainProfiles(engine, engine_.ownPyramid, truth_, 2, 7);
    engine.startLevel = 1;
    engine.activePyramid = &engine_.ownPyramid;
    c.change(engine);
    EXPECT_EQ(CaughtCode([&] { engine.InitSearch(); }), c.code) << c.name;
  }
  // A pinned index outside the shape is refused by the step.
  engine_.InitSearch();
  engine_.usePinnedPoints = 1;
  // Pinned indices count from 0, unlike contour entries, so kPoints itself is already one past the
  // last point.
  engine_.pinnedIndex.data[0] = static_cast<float>(kPoints);
  EXPECT_EQ(CaughtCode([&] { engine_.SearchStep(); }), ZEP_ERR_SIZE_MISMATCH);
}

TEST_F(EllipseSearch, AnInterruptEndsTheStep) {
  qvzep_test::TrainProfiles(engine_, engine_.ownPyramid, truth_, 1, 7);
  engine_.InitSearch();
  RequestInterrupt();
  EXPECT_EQ(CaughtCode([&] { engine_.SearchStep(); }), ZEP_ERR_INTERRUPTED);
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_INTERRUPTED);
  // The request is not tied to this engine, so it is cleared here before other tests run.
  ResetJobState();
}

TEST_F(EllipseSearch, AWidthWiderThanThePreparedProfileLineIsRefused) {
  // Callers may change settings between steps; a jet candidate farther out
  // than the prepared profile line reaches has no target on it.
  qvzep_test::TrainJets(engine_, engine_.ownPyramid, truth_, 3);
  engine_.useJets = 1;
  // The second iteration leaves the second call a level to work on, so its error comes from the
  // width and not from a finished search.
  engine_.iterationsPerLevel = 2;
  engine_.convergenceFraction = 2.0f;  // the first step does not end the level
  engine_.searchHalfWidth = 10.0f;  // a line of 41 samples, offsets up to 20
  engine_.fit.pose.tx = kCentre + 25.0f;  // the edge lies 25 pixels along some normals
  engine_.fit.pose.ty = kCentre;
  engine_.InitSearch();
  ASSERT_EQ(engine_.sampleCount, 41.0f);
  engine_.SearchStep();
  // Point 0 starts at x = 213, 25 pixels from the edge at 188: beyond the 20 the line reaches, but
  // within the new width of 40.
  engine_.searchHalfWidth = 40.0f;
  EXPECT_EQ(CaughtCode([&] { engine_.SearchStep(); }), ZEP_ERR_SIZE_MISMATCH);
  // The refused step must not leave unusable numbers in the targets.
  for (int32_t i = 0; i < kPoints; ++i) {
    ASSERT_TRUE(std::isfinite(engine_.targetX.data[i])) << i;
    ASSERT_TRUE(std::isfinite(engine_.targetY.data[i])) << i;
  }
}

// Without any edge the derivative profiles are all zero, so scaling a window by its mean size
// would divide by zero. The table comes from the ellipse, which is why the score must still be
// above 0.
TEST_F(EllipseSearch, AFlatPictureGivesFiniteScores) {
  qvzep_test::TrainProfiles(engine_, engine_.ownPyramid, truth_, 1, 7);
  QV_Bitmap flat(256, 256);
  flat.Fill(128);
  QV_GaussianPyramid pyramid;
  qvzep_test::BuildSearchPyramid(pyramid, flat, 1);
  engine_.activePyramid = &pyramid;
  engine_.fit.pose.tx = kCentre;
  engine_.fit.pose.ty = kCentre;
  engine_.InitSearch();
  engine_.SearchStep();
  EXPECT_TRUE(std::isfinite(engine_.score));
  EXPECT_GT(engine_.score, 0.0f);
  for (int32_t i = 0; i < kPoints; ++i) {
    ASSERT_TRUE(std::isfinite(engine_.pointCost.data[i]));
    ASSERT_TRUE(std::isfinite(engine_.resultX.data[i]));
  }
}

TEST(ShapeModelSearch, MatchProfileNormalisesItsWindows) {
  ZEPShapeModelSearch e;
  e.profileTableA.Resize(1, 1, 1, 3, 1, 1);
  const float model[3] = {0.5f, 1.0f, 1.5f};  // (2, 4, 6) over its mean
  for (int i = 0; i < 3; ++i) e.profileTableA.Data()[i] = model[i];
  QVFloatVector c0(7, false), c1, c2;
  const float samples[7] = {9, 1, 7, 3, 2, 4, 6};
  for (int i = 0; i < 7; ++i) c0.data[i] = samples[i];
  QVFloatVector* channels[3] = {&c0, &c1, &c2};
  // Seven samples and a profile of 3 give five windows, at offsets -2 to 2. The last, (2, 4, 6),
  // has mean 4 and becomes (0.5, 1, 1.5), the model itself, so its cost is 0.
  PointMatch m = e.MatchProfile(channels, 0, 0, 0, 0, 3);
  EXPECT_EQ(m.offset, 2);
  EXPECT_EQ(m.score, 0.0f);
  // A flat derivative window is compared as it is.
  c0.Fill(0.0f);
  m = e.MatchProfile(channels, 2, 0, 0, 0, 3);
  EXPECT_EQ(m.offset, -2);  // the first of equal costs
  // Against a window of zeros the cost is the root mean square of the model, the square root of
  // 3.5 / 3 or about 1.08.
  EXPECT_FLOAT_EQ(m.score, std::sqrt((0.25f + 1.0f + 2.25f) / 3.0f));
}

TEST(ShapeModelSearch, DefaultsAndHelpers) {
  ZEPShapeModelSearch e;
  EXPECT_EQ(e.fit.pose.tx, 555.0f);
  EXPECT_EQ(e.fit.pose.ty, 700.0f);
  EXPECT_EQ(e.fit.b.count, 1);
  EXPECT_EQ(e.pinnedX.count, 1);
  EXPECT_EQ(e.gaborBank.coefficientCount, 40);  // the bank is built by its constructor
  ShapeFit other;
  other.b.Resize(2, true);
  // CopyFrom does not resize: two mode weights do not fit the default length of 1.
  EXPECT_EQ(CaughtCode([&] { e.fit.CopyFrom(other); }), ZEP_ERR_SIZE_MISMATCH);
  float h, s, v;
  RgbToHsv(0, 0, 1, &h, &s, &v);
  // Hue is a fraction of the full circle, so blue at 240 degrees gives 240 / 360 = 2/3.
  EXPECT_NEAR(h, 2.0f / 3.0f, 1e-6);
  RgbToHsv(1, 0, 0, &h, &s, &v);
  EXPECT_EQ(h, 0.0f);
  EXPECT_EQ(s, 1.0f);
  RgbToHsv(0, 0, 0, &h, &s, &v);
  // Black has a largest channel of 0, so saturation cannot be taken as a ratio to it and is set to
  // 0.
  EXPECT_EQ(s, 0.0f);
  ShapeSearchArrayHolder holder(3);
  EXPECT_EQ(holder.count, 3);
}

}  // namespace
