// The jet and profile-example point matchers and the face part maps.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/error_model.h"
#include "shapemodel/face_fixtures.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::CaughtCode;

// Also used as the first point number past the trained tables. It must stay above 31, the highest
// point the tests sample.
constexpr int32_t kPoints = 32;
constexpr float kCentre = 128.0f;

// Each test gets a fresh engine whose pyramid shows one ellipse with known contour points. The
// tests train tables at those points, sample a line displaced by a known shift, and expect the
// matcher to report the opposite offset.
class MatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    picture_ = qvzep_test::EllipsePicture(256, kCentre, kCentre, 60.0f, 45.0f);
    truth_ = qvzep_test::EllipsePoints(kPoints, kCentre, kCentre, 60.0f, 45.0f);
    // The pyramid must be filled before any training or sampling, because both read it.
    qvzep_test::BuildSearchPyramid(engine_.ownPyramid, picture_, 4);
    // This points into the same engine, so the engine must stay where it is while the matchers
    // run.
    engine_.activePyramid = &engine_.ownPyramid;
    qvzep_test::SetEllipseModel(engine_, kPoints, 60.0f, 45.0f, 25.0f);
    // Half-width 6 with step 1 gives the 13 candidates -6 to 6. With a half profile of 10 the
    // sampled line reaches 16 pixels to each side.
    engine_.searchHalfWidth = 6.0f;
    engine_.candidateStep = 1;
    engine_.halfProfile = 10.0f;
  }

  // Point j of level 0 moved `shift` pixels along its normal: the 2W + 1
  // candidates along the normal, the grey-derivative profile and the
  // channel sums of the line of reach H + W through it.
  void SamplePoint(int32_t j, float shift) {
    QVFloatVector x, y, tx, ty;
    qvzep_test::LevelPointsWithTangents(truth_, 0, x, y, tx, ty);
    // The normal is the tangent turned by a quarter: with T = (N.y, -N.x), N is (-T.y, T.x).
    const float nx = -ty.data[j], ny = tx.data[j];
    const float px = x.data[j] + shift * nx, py = y.data[j] + shift * ny;
    // The fraction is dropped, so a half-width of 2.9 gives 2 and five candidates.
    const int32_t half = static_cast<int32_t>(engine_.searchHalfWidth);
    BuildProfileLine(px, py, nx, ny, tx.data[j], ty.data[j], static_cast<float>(half),
                     2 * half + 1, 0, candX_, candY_);
    // The line extends past the outermost candidate by a full half profile, so that a whole
    // profile fits around each candidate. With 10 and 6 the reach is 16 and the line has 33
    // samples, one pixel apart.
    const float reach = engine_.halfProfile + static_cast<float>(half);
    QVFloatVector lineX, lineY;
    BuildProfileLine(px, py, nx, ny, tx.data[j], ty.data[j], reach,
                     static_cast<int32_t>(2 * reach + 1), 0, lineX, lineY);
    SampleColourSums(*engine_.ownPyramid.GetLevel(0), lineX, lineY, tx.data[j], ty.data[j], 0,
                     true, red_, green_, blue_);
    // ProfileOfKind writes through these pointers into the fixture's vectors, so a later
    // SamplePoint replaces the profiles of the earlier one.
    QVFloatVector* channels[3] = {&profile_[0], &profile_[1], &profile_[2]};
    ProfileOfKind(2, red_, green_, blue_, channels);
  }

  QV_Bitmap picture_;
  std::vector<float> truth_;
  ZEPShapeModelSearch engine_;
  QVFloatVector candX_, candY_, red_, green_, blue_;
  QVFloatVector profile_[3];
};

// The last training argument is the number of examples. Three are stored and two are used, which
// leaves room to ask for too many at the end.
TEST_F(MatcherTest, JetMatchersFindTheTrainedPosition) {
  qvzep_test::TrainModelJets(engine_, engine_.ownPyramid, truth_, 3, 3);
  qvzep_test::TrainLandmarkJets(engine_, engine_.ownPyramid, truth_, 3, 3);
  engine_.exampleJetCount = 2;
  engine_.firstJetLevel = 0;
  for (int32_t j : {0, 5, 13, 27}) {
    // The line's centre lies 3 pixels out along the normal, so the trained position is candidate
    // -3.
    SamplePoint(j, 3.0f);
    PointMatch match;
    engine_.MatchJets(match, 0, 0, j, candX_, candY_);
    EXPECT_EQ(match.offset, -3) << j;
    // Lower scores are better, and a jet compared with its own trained copy reaches about -1.
    EXPECT_NEAR(match.score, -1.0f, 1e-3f);
    EXPECT_NEAR(match.Word(4), -1.0f, 1e-3f);
    EXPECT_EQ(match.Word(5), 0.0f);
    engine_.MatchLandmarkJets(match, 0, 0, j, candX_, candY_);
    EXPECT_EQ(match.offset, -3) << j;
    EXPECT_NEAR(match.score, -1.0f, 1e-3f);
    // MatchJets left about -1 in this word of the same record, so the 0 shows that
    // MatchLandmarkJets resets it.
    EXPECT_EQ(match.Word(4), 0.0f);
    // With weights 1, 0, 0 a single term decides, and it must pick the same candidate.
    engine_.MatchLandmarkJetsWeighted(match, 0, 0, j, candX_, candY_, 0, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(match.offset, -3) << j;
  }
  // Half-width 2.9 and candidate step 2: offsets -2, 0 and 2 alone.
  engine_.searchHalfWidth = 2.9f;
  engine_.candidateStep = 2;
  // The trained position is now at offset -1, which step 2 passes over. A neighbour has to win, so
  // just the grid of offsets and a negative score are required.
  SamplePoint(5, 1.0f);
  PointMatch match;
  engine_.MatchJets(match, 0, 0, 5, candX_, candY_);
  EXPECT_TRUE(match.offset == -2 || match.offset == 0 || match.offset == 2) << match.offset;
  EXPECT_LT(match.score, 0.0f);
  // Tables that do not reach the point, the level or the example count.
  EXPECT_EQ(CaughtCode([&] { engine_.MatchJets(match, 1, 0, kPoints, candX_, candY_); }),
            ZEP_ERR_SIZE_MISMATCH);
  EXPECT_EQ(CaughtCode([&] { engine_.MatchLandmarkJets(match, 1, 0, 0, candX_, candY_); }),
            ZEP_ERR_SIZE_MISMATCH);
  EXPECT_EQ(CaughtCode([&] { engine_.MatchLandmarkJets(match, 0, 1, 0, candX_, candY_); }),
            ZEP_ERR_SIZE_MISMATCH);
  // One more example than the three trained.
  engine_.exampleJetCount = 4;
  EXPECT_EQ(CaughtCode([&] { engine_.MatchJets(match, 0, 0, 0, candX_, candY_); }),
            ZEP_ERR_SIZE_MISMATCH);
}

// The example numbers read here are fixed and do not follow exampleJetCount. 157 examples are
// enough and 156 are refused, which pins the smallest usable table.
TEST_F(MatcherTest, ScoreJetAtCentreNeedsItsFixedExamples) {
  qvzep_test::TrainModelJets(engine_, engine_.ownPyramid, truth_, 3, 157);
  engine_.firstJetLevel = 0;
  SamplePoint(7, 0.0f);
  PointMatch match;
  // The record gets recognisable values first, so that a write outside the scored words would
  // show.
  match.Clear();
  match.offset = 4;
  match.Word(4) = 9.0f;
  engine_.ScoreJetAtCentre(0, 0, 7, candX_, candY_, match);
  EXPECT_NEAR(match.Word(12), -1.0f, 1e-3f);
  EXPECT_NEAR(match.Word(13), -1.0f, 1e-2f);
  EXPECT_NEAR(match.Word(15), -1.0f, 1e-3f);
  EXPECT_EQ(match.offset, 4);  // nothing else of the record changes
  EXPECT_EQ(match.Word(4), 9.0f);
  qvzep_test::TrainModelJets(engine_, engine_.ownPyramid, truth_, 3, 156);
  EXPECT_EQ(CaughtCode([&] { engine_.ScoreJetAtCentre(0, 0, 7, candX_, candY_, match); }),
            ZEP_ERR_MODEL_HEADER);
}

// Example profiles come from an array of part engines, while the jets come from the searching
// engine itself. The part, sub-part and index of a landmark select its examples.
TEST_F(MatcherTest, ProfileExampleMatchersUseThePartEngines) {
  qvzep_test::TrainModelJets(engine_, engine_.ownPyramid, truth_, 3, 2);
  engine_.exampleJetCount = 2;
  ShapeSearchArrayHolder parts(6);
  // The map used for training must be the one used for the lookup below, or a landmark would be
  // compared with the examples of another.
  qvzep_test::TrainPartEngines(parts, engine_.ownPyramid, truth_, 1, 9, 2,
                               &ZEPShapeModelSearch::MapPoint74);
  for (int32_t j : {2, 13, 20, 31}) {
    int32_t part = 0, sub = 0, index = 0;
    ZEPShapeModelSearch::MapPoint74(j, &part, &sub, &index);
    // A shift of -2 puts the trained position at candidate +2, the opposite sign to the jet test.
    SamplePoint(j, -2.0f);
    PointMatch match;
    engine_.MatchProfileAndJets(match, 0, 0, j, candX_, candY_, 0, 1.0f, 1.0f, 1.0f, profile_[0],
                                parts, part, sub, index);
    EXPECT_EQ(match.offset, 2) << j;
    EXPECT_LT(match.score, 0.05f);
    // Without the jet terms the score is a distance, near 0 for the trained profile.
    engine_.MatchProfileExamples(match, 0, profile_[0], parts, part, sub, index);
    EXPECT_EQ(match.offset, 2) << j;
    EXPECT_LT(match.score, 1e-3f);
    EXPECT_EQ(match.Word(2), 0.0f);
  }
  PointMatch match;
  // More jet examples than profile examples, a part past the array, and an
  // even profile length.
  engine_.exampleJetCount = 3;
  // The jets are retrained with three examples so that the jet tables suffice. The two profile
  // examples are then what falls short.
  qvzep_test::TrainModelJets(engine_, engine_.ownPyramid, truth_, 3, 3);
  EXPECT_EQ(CaughtCode([&] {
              engine_.MatchProfileAndJets(match, 0, 0, 2, candX_, candY_, 0, 1, 0, 0, profile_[0],
                                          parts, 0, 0, 2);
            }),
            ZEP_ERR_MODEL_VERSION);
  // The array holds parts 0 to 5, so 6 is the first number outside it.
  EXPECT_EQ(CaughtCode([&] { engine_.MatchProfileExamples(match, 0, profile_[0], parts, 6, 0, 0); }),
            ZEP_ERR_SIZE_MISMATCH);
  // Sub-part 0 of part 0 holds landmarks 0 to 11. Landmark 12 already maps to sub-part 1, so index
  // 12 is one too far.
  EXPECT_EQ(CaughtCode([&] { engine_.MatchProfileExamples(match, 0, profile_[0], parts, 0, 0, 12); }),
            ZEP_ERR_SIZE_MISMATCH);
  parts.engines[0].exampleLength = 8;
  // The table is resized along with the length, so the sizes agree and the even length alone
  // causes the refusal.
  parts.engines[0].profileExamples.Resize(1, 4, 12, 8, 2, 1);
  EXPECT_EQ(CaughtCode([&] { engine_.MatchProfileExamples(match, 0, profile_[0], parts, 0, 0, 0); }),
            ZEP_ERR_MODEL_VERSION);
}

TEST_F(MatcherTest, ProfileColourJetScoresFactorsAndOutputs) {
  qvzep_test::TrainModelJets(engine_, engine_.ownPyramid, truth_, 1, 1);
  qvzep_test::TrainOwnExamples(engine_, engine_.ownPyramid, truth_, 1, 7, 2);
  engine_.iterationsPerLevel = 3;
  engine_.iteration = 2;
  engine_.endLevel = 0;  // the last iteration of the end level: edge and colour tests run
  QVFloatVector outs[4];
  // One entry for each candidate: 2 * 6 + 1 = 13, with entry i belonging to offset i - 6.
  for (QVFloatVector& v : outs) v.Resize(13, false);
  for (int32_t j : {3, 22}) {
    SamplePoint(j, 3.0f);
    PointMatch match;
    match.Clear();
    // A marker that must survive the call.
    match.Word(9) = 5.0f;
    engine_.MatchProfileColourJet(0, 0, j, candX_, candY_, profile_[0], red_, green_, blue_, 0,
                                  match, outs[0], outs[1], outs[2], outs[3]);
    EXPECT_EQ(match.offset, -3) << j;
    EXPECT_EQ(match.Word(9), 5.0f);  // words 4 to 16 stay
    EXPECT_EQ(match.Word(22), 0.0f);
    EXPECT_EQ(match.Word(23), 0.0f);
    EXPECT_EQ(outs[3].data[12], 1e10f);
    EXPECT_EQ(outs[0].data[0], 0.0f);
    if (j == 22) {
      // From point 22 on the edge and colour factors are 1 and the score is
      // the profile-jet term.
      EXPECT_EQ(match.Word(18), 1.0f);
      EXPECT_EQ(match.Word(19), 1.0f);
      EXPECT_EQ(match.Word(17), match.Word(20));
      // Entry 6 belongs to offset 0, so word 17 is the score at the centre of the line and not at
      // the best candidate.
      EXPECT_NEAR(match.Word(17), (2.4001f + 2.0f * outs[2].data[6]) * outs[1].data[6], 1e-3f);
    } else {
      EXPECT_GE(match.Word(18), 1.0f);
      EXPECT_LE(match.Word(18), 2.0f);
    }
    // With 4 in place of 0 before the record, the same call fills these score words with 1e10. The
    // record is reused, so the values of the first call must be overwritten.
    engine_.MatchProfileColourJet(0, 0, j, candX_, candY_, profile_[0], red_, green_, blue_, 4,
                                  match, outs[0], outs[1], outs[2], outs[3]);
    for (int32_t w : {17, 18, 19, 20, 22}) EXPECT_EQ(match.Word(w), 1e10f) << w;
  }
  // Half-width 6, step 4: the visited candidates -6, -2, 2, 6 fill exactly
  // four entries of each output.
  engine_.candidateStep = 4;
  // SamplePoint ignores the step and still builds 13 candidates. The matcher does the skipping.
  SamplePoint(3, 0.0f);
  QVFloatVector four[4];
  for (QVFloatVector& v : four) v.Resize(4, false);
  PointMatch match;
  engine_.MatchProfileColourJet(0, 0, 3, candX_, candY_, profile_[0], red_, green_, blue_, 0,
                                match, four[0], four[1], four[2], four[3]);
  // Offsets -6, -2, 2 and 6 plus 6 give 0, 4, 8 and 12, all multiples of 4. The winner must be one
  // of them.
  EXPECT_EQ((match.offset + 6) % 4, 0) << match.offset;
  EXPECT_EQ(match.Word(17), 1e8f);  // the centre was not visited
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(four[3].data[i], 1e10f);
  // One entry fewer than the visited candidates, which must be refused.
  QVFloatVector three(3, false);
  EXPECT_EQ(CaughtCode([&] {
              engine_.MatchProfileColourJet(0, 0, 3, candX_, candY_, profile_[0], red_, green_,
                                            blue_, 0, match, three, four[1], four[2], four[3]);
            }),
            ZEP_ERR_SIZE_MISMATCH);
  // Example profiles of 3 samples leave one outer sample for a covariance.
  qvzep_test::TrainOwnExamples(engine_, engine_.ownPyramid, truth_, 1, 3, 2);
  EXPECT_EQ(CaughtCode([&] {
              engine_.MatchProfileColourJet(0, 0, 3, candX_, candY_, profile_[0], red_, green_,
                                            blue_, 0, match, four[0], four[1], four[2], four[3]);
            }),
            ZEP_ERR_MODEL_VERSION);
}

// The cases sit on both sides of the borders between parts and sub-parts, where an off-by-one in a
// map would show.
TEST(FacePartMaps, MapLandmarksToPartsSubPartsAndIndices) {
  struct Case {
    int32_t landmark, part, sub, index;
  };
  // Landmark -3 falls into the first range and comes out with index -3, so the map has no lower
  // bound and the caller must not pass negative numbers. From 35 to 36 this map goes from part 1
  // straight to part 3.
  const Case map74[] = {{-3, 0, 0, -3}, {11, 0, 0, 11}, {12, 0, 1, 0}, {18, 1, 0, 0},
                        {35, 1, 2, 2},  {36, 3, 0, 0},  {53, 3, 3, 3}, {54, 4, 0, 0},
                        {73, 5, 0, 9}};
  for (const Case& c : map74) {
    int32_t part = -1, sub = -1, index = -1;
    ZEPShapeModelSearch::MapPoint74(c.landmark, &part, &sub, &index);
    EXPECT_EQ(part, c.part) << c.landmark;
    EXPECT_EQ(sub, c.sub) << c.landmark;
    EXPECT_EQ(index, c.index) << c.landmark;
  }
  int32_t part = 7, sub = 7, index = 7;
  // 74 is the first number past this model. MapPoint74 writes nothing then, so a caller must
  // preset the outputs, whereas MapPoint98 presets them itself.
  ZEPShapeModelSearch::MapPoint74(74, &part, &sub, &index);
  EXPECT_EQ(part + sub + index, 21);  // left alone
  const Case map98[] = {{11, 0, 0, 11}, {35, 1, 2, 2}, {47, 2, 0, 11}, {48, 2, 1, 0},
                        {64, 3, 0, 4},  {77, 3, 3, 3}, {78, 4, 0, 0},  {97, 5, 0, 9},
                        {98, 0, 0, 0}};  // past the model: preset to 0
  for (const Case& c : map98) {
    // Values of 7 make the preset to 0 visible for landmark 98.
    part = sub = index = 7;
    ZEPShapeModelSearch::MapPoint98(c.landmark, &part, &sub, &index);
    EXPECT_EQ(part, c.part) << c.landmark;
    EXPECT_EQ(sub, c.sub) << c.landmark;
    EXPECT_EQ(index, c.index) << c.landmark;
  }
  // Up to landmark 35 both maps agree.
  for (int32_t i = 0; i < 36; ++i) {
    // No preset is needed, because landmarks 0 to 35 lie inside both models. At 36 the maps part:
    // MapPoint74 gives part 3 and MapPoint98 part 2.
    int32_t a[3], b[3];
    ZEPShapeModelSearch::MapPoint74(i, &a[0], &a[1], &a[2]);
    ZEPShapeModelSearch::MapPoint98(i, &b[0], &b[1], &b[2]);
    EXPECT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) << i;
  }
}

}  // namespace
