// The displacement step and the 74- and 98-point face steps on synthetic
// ellipse pictures with tables trained at the true shape.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/error_model.h"
#include "shapemodel/face_fixtures.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::CaughtCode;

// An ellipse picture, its true shape of n points and an engine with the
// ellipse model of that shape, searching the picture's pyramid.
class EllipseFixture {
 public:
  EllipseFixture(int32_t n, int32_t size, float rx, float ry, int32_t levels) : centre_(size / 2.0f) {
    picture_ = qvzep_test::EllipsePicture(size, centre_, centre_, rx, ry);
    truth_ = qvzep_test::EllipsePoints(n, centre_, centre_, rx, ry);
    qvzep_test::BuildSearchPyramid(engine_.ownPyramid, picture_, levels);
    engine_.activePyramid = &engine_.ownPyramid;
    qvzep_test::SetEllipseModel(engine_, n, rx, ry, 25.0f);
  }

  // RMS distance of a shape from the truth over the points first .. last.
  double Rms(const QVFloatVector& x, const QVFloatVector& y, int32_t first, int32_t last) const {
    const int32_t n = static_cast<int32_t>(truth_.size() / 2);
    double sum = 0;
    for (int32_t i = first; i <= last; ++i) {
      const double dx = x.data[i] - truth_[i], dy = y.data[i] - truth_[n + i];
      sum += dx * dx + dy * dy;
    }
    return std::sqrt(sum / (last - first + 1));
  }

  float centre_;
  QV_Bitmap picture_;
  std::vector<float> truth_;
  ZEPShapeModelSearch engine_;
};

// The displacement step with the front analysis's settings.
class DisplacementStep : public ::testing::Test, public EllipseFixture {
 protected:
  DisplacementStep() : EllipseFixture(32, 256, 60.0f, 45.0f, 5) {}
  void SetUp() override {
    ZEPShapeModelSearch& e = engine_;
    qvzep_test::TrainModelJets(e, e.ownPyramid, truth_, 5, 1);
    qvzep_test::TrainOwnExamples(e, e.ownPyramid, truth_, 3, 7, 2);
    e.useJets = 1;
    e.profileMode = 2;
    e.tangentialRange = 8;
    e.searchHalfWidth = 8.0f;
    e.candidateStep = 4;
    e.firstJetLevel = 2;
    e.mahalanobisLimit = 3.0f;
    e.startLevel = 2;
    e.endLevel = 1;
    e.iterationsPerLevel = 2;
    e.fit.pose.tx = centre_ + 4.0f;
    e.fit.pose.ty = centre_;
  }
};

TEST_F(DisplacementStep, RunsItsLevelsAndRefusesACallAfterTheEnd) {
  engine_.score = 0.0f;
  engine_.InitSearch();
  const double before = Rms(engine_.currentX, engine_.currentY, 0, 31);
  const int32_t results[4] = {engine_.SearchStepDisplacement(), engine_.SearchStepDisplacement(),
                              engine_.SearchStepDisplacement(), engine_.SearchStepDisplacement()};
  EXPECT_EQ(results[0] + results[1] + results[2], 0);
  EXPECT_EQ(results[3], 1);
  EXPECT_EQ(engine_.level, 0);  // endLevel - 1
  EXPECT_LT(Rms(engine_.resultX, engine_.resultY, 0, 31), before);
  EXPECT_TRUE(std::isfinite(engine_.score));
  EXPECT_EQ(CaughtCode([&] { engine_.SearchStepDisplacement(); }), ZEP_ERR_SEARCH_LEVEL);
  // A new preparation starts a new search.
  engine_.InitSearch();
  EXPECT_EQ(engine_.SearchStepDisplacement(), 0);
}

TEST_F(DisplacementStep, CandidateStepsThatSkipOffsets) {
  // Half-width 6, step 4: the matcher's outputs take floor(12 / 4) + 1 = 4
  // entries (the search must run clean under the address sanitizer).
  engine_.searchHalfWidth = 6.0f;
  engine_.InitSearch();
  EXPECT_EQ(engine_.SearchStepDisplacement(), 0);
  // Tangential range 6, step 4: offset 0 is never tried and the sums would
  // read fills; refused.
  engine_.tangentialRange = 6;
  engine_.InitSearch();
  EXPECT_EQ(CaughtCode([&] { engine_.SearchStepDisplacement(); }), ZEP_ERR_INVALID_STATE);
  EXPECT_EQ(engine_.iteration, 0);
  // Example profiles of 3 samples: refused before anything moves.
  engine_.tangentialRange = 8;
  qvzep_test::TrainOwnExamples(engine_, engine_.ownPyramid, truth_, 3, 3, 2);
  engine_.InitSearch();
  const float x0 = engine_.currentX.data[0];
  EXPECT_EQ(CaughtCode([&] { engine_.SearchStepDisplacement(); }), ZEP_ERR_MODEL_VERSION);
  EXPECT_EQ(engine_.currentX.data[0], x0);
  EXPECT_EQ(engine_.iteration, 0);
}

// Jet models keep only the searched levels 0-2 (their one-level matcher
// reads no coarser level): the displacement search from level 2 runs on
// them, while the reference step, whose matcher also reads levels 3 and 4,
// refuses them at its first match.
TEST_F(DisplacementStep, JetTablesOfTheSearchedLevelsAreEnough) {
  qvzep_test::TrainModelJets(engine_, engine_.ownPyramid, truth_, 3, 1);
  engine_.InitSearch();
  const double before = Rms(engine_.currentX, engine_.currentY, 0, 31);
  for (int32_t call = 0; call < 4; ++call) {
    EXPECT_EQ(engine_.SearchStepDisplacement(), call == 3 ? 1 : 0);
  }
  EXPECT_LT(Rms(engine_.resultX, engine_.resultY, 0, 31), before);
  engine_.InitSearch();
  EXPECT_EQ(CaughtCode([&] { engine_.SearchStep(); }), ZEP_ERR_SIZE_MISMATCH);
  // Tables without the start level are refused at once.
  qvzep_test::TrainModelJets(engine_, engine_.ownPyramid, truth_, 2, 1);
  EXPECT_EQ(CaughtCode([&] { engine_.InitSearch(); }), ZEP_ERR_SIZE_MISMATCH);
}

TEST_F(DisplacementStep, SumsAtLevelOneIterationTwoAndPinnedPoints) {
  engine_.startLevel = 1;
  engine_.endLevel = 1;
  engine_.iterationsPerLevel = 3;
  engine_.colourTestAtLevel1 = 1;
  engine_.score = 5.0f;  // no level-2 call: only the caller resets it
  engine_.InitSearch();
  engine_.usePinnedPoints = 1;
  engine_.pinnedX.Resize(1, false);
  engine_.pinnedY.Resize(1, false);
  engine_.pinnedIndex.Resize(1, false);
  engine_.pinnedX.data[0] = 11.5f;
  engine_.pinnedY.data[0] = 7.25f;
  engine_.pinnedIndex.data[0] = 3.0f;
  for (int32_t call = 0; call < 3; ++call) {
    EXPECT_EQ(engine_.SearchStepDisplacement(), call == 2 ? 1 : 0);
    EXPECT_EQ(engine_.resultX.data[3], 11.5f);
    EXPECT_EQ(engine_.resultY.data[3], 7.25f);
    if (call < 2) {
      EXPECT_EQ(engine_.score, 5.0f);
      EXPECT_EQ(engine_.edgeFactorSum, 0.0f);
      EXPECT_EQ(engine_.colourFactorSum, 0.0f);
    }
  }
  // Every point adds an edge and a colour factor between 1 and 2.
  EXPECT_GE(engine_.edgeFactorSum, 32.0f);
  EXPECT_LE(engine_.edgeFactorSum, 64.0f);
  EXPECT_GE(engine_.colourFactorSum, 32.0f);
  EXPECT_LE(engine_.colourFactorSum, 64.0f);
  EXPECT_NE(engine_.score, 5.0f);
  EXPECT_TRUE(std::isfinite(engine_.score));
}

// The 74-point face search with the automatic face analysis's settings.
class Face74Step : public ::testing::Test, public EllipseFixture {
 protected:
  Face74Step() : EllipseFixture(74, 512, 120.0f, 90.0f, 5), parts_(6) {}
  void SetUp() override {
    ZEPShapeModelSearch& e = engine_;
    qvzep_test::TrainModelJets(e, e.ownPyramid, truth_, 5, 157);
    qvzep_test::TrainPartEngines(parts_, e.ownPyramid, truth_, 3, 9, 2,
                                 &ZEPShapeModelSearch::MapPoint74);
    e.exampleJetCount = 2;
    qvzep_test::SetFace74Settings(e);
  }

  void Prepare(float dx, float dy) {
    engine_.fit.pose.tx = centre_ + dx;
    engine_.fit.pose.ty = centre_ + dy;
    engine_.score = 0.0f;
    engine_.InitSearchNineLevels();
  }

  // One call with the caller's changes of the settings between calls.
  int32_t Step(bool alt) {
    qvzep_test::UpdateFace74Settings(engine_);
    return alt ? engine_.SearchStepFace74Alt(parts_) : engine_.SearchStepFace74(parts_);
  }

  ShapeSearchArrayHolder parts_;
};

TEST_F(Face74Step, SearchFromSixPixelsOffEndsNearTheTruth) {
  Prepare(6.0f, 0.0f);
  EXPECT_NEAR(Rms(engine_.currentX, engine_.currentY, 0, 73), 6.0, 1e-3);
  engine_.centreJetSum = 3.0f;
  int32_t calls = 0;
  int32_t result = 0;
  while (result == 0 && calls < 16) {
    result = Step(false);
    ++calls;
    if (calls == 1) {
      // After a call at level 2 the result words are 0.
      EXPECT_EQ(engine_.score, 0.0f);
      EXPECT_EQ(engine_.centreJetSum, 0.0f);
      EXPECT_EQ(engine_.magnitudeSum, 0.0f);
    }
  }
  EXPECT_EQ(result, 1);
  EXPECT_EQ(calls, 16);  // 5 + 4 + 7
  const double rms = Rms(engine_.resultX, engine_.resultY, 0, 73);
  RecordProperty("rms_after_search", std::to_string(rms));
  EXPECT_LT(rms, 1.5);
  // The last call (level 0, iteration 6) ran the centre scores of the first
  // 36 points: near -1 each, over 2n.
  EXPECT_LT(engine_.centreJetSum, -0.1f);
  EXPECT_NEAR(engine_.centreJetSumA + engine_.centreJetSumB, engine_.centreJetSum, 1e-4f);
  EXPECT_LT(engine_.magnitudeSum, -0.1f);
  EXPECT_TRUE(std::isfinite(engine_.score));
  EXPECT_EQ(CaughtCode([&] { Step(false); }), ZEP_ERR_SEARCH_LEVEL);
}

TEST_F(Face74Step, LevelTwoBeyondItsFifthIterationStillMatchesEveryPoint) {
  // Six iterations at level 2: the sixth runs the same matcher as the
  // second attempt's step, so no point is left with an unset record.
  engine_.iterationsPerLevel = 6;
  Prepare(4.0f, 3.0f);
  const double before = Rms(engine_.currentX, engine_.currentY, 0, 73);
  for (int32_t call = 0; call < 6; ++call) EXPECT_EQ(engine_.SearchStepFace74(parts_), 0);
  EXPECT_EQ(engine_.level, 1);
  const double after = Rms(engine_.resultX, engine_.resultY, 0, 73);
  EXPECT_TRUE(std::isfinite(after));
  EXPECT_LT(after, before);
  for (int32_t i = 0; i < 74; ++i) EXPECT_TRUE(std::isfinite(engine_.pointCost.data[i])) << i;
}

TEST_F(Face74Step, RefusesModelsAndPartArraysItCannotSearch) {
  Prepare(0.0f, 0.0f);
  // Fewer than 157 jet examples: the centre scores would read past them.
  qvzep_test::TrainModelJets(engine_, engine_.ownPyramid, truth_, 5, 156);
  EXPECT_EQ(CaughtCode([&] { engine_.SearchStepFace74(parts_); }), ZEP_ERR_MODEL_HEADER);
  qvzep_test::TrainModelJets(engine_, engine_.ownPyramid, truth_, 5, 157);
  ShapeSearchArrayHolder five(5);
  EXPECT_EQ(CaughtCode([&] { engine_.SearchStepFace74Alt(five); }), ZEP_ERR_SIZE_MISMATCH);
  // More jet examples than the part engines' profile examples.
  engine_.exampleJetCount = 3;
  EXPECT_EQ(CaughtCode([&] { engine_.SearchStepFace74(parts_); }), ZEP_ERR_MODEL_VERSION);
  engine_.exampleJetCount = 2;
  EXPECT_EQ(engine_.iteration, 0);  // nothing ran
  // A model of another point count.
  EllipseFixture other(32, 256, 60.0f, 45.0f, 5);
  qvzep_test::TrainModelJets(other.engine_, other.engine_.ownPyramid, other.truth_, 5, 157);
  other.engine_.useJets = 1;
  other.engine_.startLevel = 2;
  other.engine_.InitSearchNineLevels();
  EXPECT_EQ(CaughtCode([&] { other.engine_.SearchStepFace74(parts_); }), ZEP_ERR_MODEL_HEADER);
}

// The 98-point step with the front analysis's settings; the mouth points
// 36 to 59 are the active ones.
class Face98Step : public ::testing::Test, public EllipseFixture {
 protected:
  Face98Step() : EllipseFixture(98, 512, 120.0f, 90.0f, 5), parts_(6) {}
  void SetUp() override {
    ZEPShapeModelSearch& e = engine_;
    qvzep_test::TrainModelJets(e, e.ownPyramid, truth_, 5, 2);
    qvzep_test::TrainLandmarkJets(e, e.ownPyramid, truth_, 5, 2);
    qvzep_test::TrainPartEngines(parts_, e.ownPyramid, truth_, 3, 9, 2,
                                 &ZEPShapeModelSearch::MapPoint98);
    e.contourPointActive.Resize(1, 98, 1, 1, 1, 1);
    for (int32_t j = 36; j < 60; ++j) e.contourPointActive.Data()[j] = 1.0f;
    e.searchHalfWidth = 8.0f;
    e.candidateStep = 2;
    e.firstJetLevel = 2;
    e.useJets = 1;
    e.profileMode = 2;
    e.iterationsPerLevel = 4;
    e.startLevel = 2;
    e.mahalanobisLimit = 50.0f;
    e.weightedProjection = 1;
    e.fit.pose.tx = centre_ + 4.0f;
    e.fit.pose.ty = centre_ - 2.0f;
    e.InitSearch();
    // The points outside the mouth but 30 to 35 are pinned at the truth.
    int32_t count = 0;
    for (int32_t i = 0; i < 98; ++i) count += (i < 30 || i >= 60) ? 1 : 0;
    e.pinnedX.Resize(count, false);
    e.pinnedY.Resize(count, false);
    e.pinnedIndex.Resize(count, false);
    int32_t p = 0;
    for (int32_t i = 0; i < 98; ++i) {
      if (i >= 30 && i < 60) continue;
      e.pinnedX.data[p] = truth_[i];
      e.pinnedY.data[p] = truth_[98 + i];
      e.pinnedIndex.data[p] = static_cast<float>(i);
      ++p;
    }
    e.usePinnedPoints = 1;
  }

  ShapeSearchArrayHolder parts_;
};

TEST_F(Face98Step, KeepsThePinnedPointsAndMovesTheMouthCloser) {
  const double before = Rms(engine_.currentX, engine_.currentY, 36, 59);
  const float startTarget = engine_.targetX.data[32];
  int32_t calls = 0;
  int32_t result = 0;
  while (result == 0 && calls < 12) {
    result = engine_.SearchStepFace98(parts_);
    ++calls;
    // Calls 1 to 8 run at levels 2 and 1, which add nothing to score.
    if (calls <= 8) {
      EXPECT_EQ(engine_.score, 0.0f) << calls;
    }
    // Inactive, unpinned point 32 keeps its target and cost.
    EXPECT_EQ(engine_.targetX.data[32], startTarget);
    EXPECT_EQ(engine_.pointCost.data[32], 0.0f);
  }
  EXPECT_EQ(result, 1);
  EXPECT_EQ(calls, 12);
  for (int32_t i : {0, 29, 60, 97}) {
    EXPECT_EQ(engine_.resultX.data[i], truth_[i]) << i;
    EXPECT_EQ(engine_.resultY.data[i], truth_[98 + i]) << i;
  }
  const double after = Rms(engine_.resultX, engine_.resultY, 36, 59);
  RecordProperty("mouth_rms", std::to_string(before) + " -> " + std::to_string(after));
  EXPECT_LT(after, before);
  EXPECT_LT(engine_.score, 0.0f);  // plain sum of jet scores near -1
  EXPECT_EQ(engine_.startX.count, 98);
  EXPECT_EQ(CaughtCode([&] { engine_.SearchStepFace98(parts_); }), ZEP_ERR_SEARCH_LEVEL);
}

TEST_F(Face98Step, RefusesASearchWithoutJetsOrOfAnotherModel) {
  engine_.useJets = 0;
  EXPECT_EQ(CaughtCode([&] { engine_.SearchStepFace98(parts_); }), ZEP_ERR_INVALID_STATE);
  engine_.useJets = 1;
  ShapeSearchArrayHolder three(3);
  EXPECT_EQ(CaughtCode([&] { engine_.SearchStepFace98(three); }), ZEP_ERR_SIZE_MISMATCH);
  EXPECT_EQ(engine_.iteration, 0);
  EllipseFixture other(74, 256, 60.0f, 45.0f, 5);
  qvzep_test::TrainModelJets(other.engine_, other.engine_.ownPyramid, other.truth_, 5, 1);
  other.engine_.useJets = 1;
  other.engine_.startLevel = 2;
  other.engine_.InitSearch();
  EXPECT_EQ(CaughtCode([&] { other.engine_.SearchStepFace98(parts_); }), ZEP_ERR_MODEL_HEADER);
}

}  // namespace

namespace {

// The 98-point search as the automatic analysis prepares it: model kind 132
// keeps its jets per contour and no model-wide table, and the colour
// preparation accepts that; a contour without its table pair is refused.
TEST(Face98Preparation, PerContourJetsAloneAreEnough) {
  EllipseFixture f(98, 512, 120.0f, 90.0f, 5);
  ZEPShapeModelSearch& e = f.engine_;
  qvzep_test::TrainLandmarkJets(e, e.ownPyramid, f.truth_, 5, 2);
  e.modelKind = 132;
  e.useJets = 1;
  e.startLevel = 2;
  e.profileMode = 2;
  e.fit.pose.tx = f.centre_;
  e.fit.pose.ty = f.centre_;
  EXPECT_EQ(CaughtCode([&] { e.InitColourSearch(); }), -1);
  e.modelKind = 0;
  EXPECT_EQ(CaughtCode([&] { e.InitColourSearch(); }), ZEP_ERR_SIZE_MISMATCH);
  e.modelKind = 132;
  e.landmarkJetsA.Resize(0);
  EXPECT_EQ(CaughtCode([&] { e.InitColourSearch(); }), ZEP_ERR_SIZE_MISMATCH);
}

}  // namespace
