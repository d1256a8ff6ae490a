// The side model fits: the outline and side models pinned to the found
// ear and profile, and the check against example shapes.
#include "location/side_model_fits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "foundation/error_model.h"
#include "support/image_fixtures.h"
#include "foundation/file_access.h"
#include "foundation/file_test_util.h"
#include "foundation/float_vector.h"
#include "location/side_slots.h"
#include "shapemodel/model_file_writer.h"
#include "shapemodel/shape_model_search.h"
#include "side_model_double.h"

namespace {

using qvzep_test::CaughtCode;


// Profile vectors holding model points 52 .. 133 of the side model moved by
// (dx, dy), and slots with a marker in 182 .. 201.
struct Found {
  // Entry i stands for model point 52 + i: entries 0 to 34 are the ear and 35 to 81 the profile.
  QVFloatVector x{kProfileVectorCount, true};
  QVFloatVector y{kProfileVectorCount, true};
};

TEST(SideModelFits, OverlapKeepsTheFittedProfile) {
  ZEPShapeModelSearch side, outline;
  // The moving coordinate belongs to a pinned point in both models: side point 60 is entry 8 of
  // the found vectors, and outline point 20 lies within the pinned range 15 to 61. An unpinned one
  // would leave the mode undetermined.
  qvzep_test::MakeSideShapeModel(side, kSideModelPointCount, 60);
  qvzep_test::MakeSideShapeModel(outline, kOutlinePointCount, 20);
  Found found;
  for (int32_t i = 0; i < kProfileVectorCount; ++i) {
    // The extra 3 pixels on the profile keep the model from matching ear and profile exactly.
    // Without them the fitted points would nearly coincide with the found ones, and the two
    // overlap settings could hardly be told apart.
    found.x.data[i] = side.meanX.data[52 + i] + 200.0f + (i >= 35 ? 3.0f : 0.0f);
    found.y.data[i] = side.meanY.data[52 + i] + 100.0f;
  }
  SideGuidePoints guide;
  // The eye gets the same shift of (200, 100) as the ear, so it agrees with the mean shape.
  guide.x[kGuideEye] = side.meanX.data[28] + 200.0f;
  guide.y[kGuideEye] = side.meanY.data[28] + 100.0f;

  QVFloatVector outlineX, outlineY;
  FitOutlineModel(outline, found.x, found.y, outlineX, outlineY);
  ASSERT_EQ(outlineX.count, kOutlinePointCount);
  // The 47 profile entries are pinned to consecutive outline points: 15 for the first and 15 + 46
  // = 61 for the last.
  EXPECT_EQ(outline.pinnedIndex.data[0], 15);
  EXPECT_EQ(outline.pinnedIndex.data[46], 61);

  for (bool overlap : {false, true}) {
    QVFloatVector sx(kSideSlotCount, true), sy(kSideSlotCount, true);
    // The marker shows whether the fit writes beyond the fitted slots, which it must leave alone.
    for (int32_t s = kSideFittedSlotCount; s < kSideSlotCount; ++s) sx.data[s] = -7;
    FitSideModel(side, found.x, found.y, guide, outlineX, outlineY, overlap, sx, sy);
    for (int32_t i = 0; i < kSideEarPointCount; ++i) {
      EXPECT_EQ(sx.data[100 + i], found.x.data[i]);
    }
    // The profile slots: the found points, or the fitted model with the overlap.
    int32_t fromSearch = 0;
    for (int32_t i = 35; i < kProfileVectorCount; ++i) {
      // A point counts when both coordinates equal the found ones exactly, so the sum separates
      // copied points from fitted ones: 47 without the overlap, 0 with it.
      fromSearch += sx.data[100 + i] == found.x.data[i] && sy.data[100 + i] == found.y.data[i];
    }
    EXPECT_EQ(fromSearch, overlap ? 0 : kProfileVectorCount - 35) << overlap;
    EXPECT_EQ(sx.data[2], outlineX.data[12]);
    EXPECT_EQ(sy.data[2], outlineY.data[12]);
    for (int32_t s = kSideFittedSlotCount; s < kSideSlotCount; ++s) EXPECT_EQ(sx.data[s], -7);
    EXPECT_TRUE(std::isfinite(sx.data[39]));
  }
  // The eye is pinned after the 82 found points, at index 82, and belongs to model point 28, which
  // fills slot 39.
  EXPECT_EQ(side.pinnedIndex.data[kProfileVectorCount], 28);
}

// Points the data directory at a temporary folder for the length of one test and clears it again
// in TearDown, while dir_ still exists. Save reuses a single file name, so each case replaces the
// examples of the one before.
class SideExamplesTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDataDirectory(dir_.path().c_str()); }
  void TearDown() override { SetDataDirectory(nullptr); }
  std::string Save(const qvzep_test::ModelStream& stream) {
    const std::string path = dir_ / "examples.bin";
    stream.Save(path);
    return path;
  }
  qvzep_test::TempDir dir_;
};

TEST_F(SideExamplesTest, RefusesExamplesThatAreNotSideShapes) {
  // A side shape has 134 points and so 268 coordinates. The first row has the right length but no
  // examples; the other two are too short and one point too long.
  const struct {
    const char* name;
    int32_t n, d;
  } cases[] = {{"no examples", 0, 268}, {"short examples", 2, 200}, {"long examples", 1, 270}};
  for (const auto& c : cases) {
    const std::string path = Save(qvzep_test::ExampleSetBytes(c.n, c.d));
    QVFloatVector sx(kSideSlotCount, true), sy(kSideSlotCount, true);
    EXPECT_EQ(CaughtCode([&] { CheckAgainstExamples(sx, sy, path.c_str()); }),
              ZEP_ERR_MODEL_VERSION)
        << c.name;
  }
}

}  // namespace

namespace {

TEST(SideModelFits, AutomaticEarTest) {
  // The limits depend on p: r = -0.21 is rejected at p = -0.32, yet r = -0.3 passes at p = -0.4.
  // Above -0.315 even a profile score of -1e6 does not help.
  const struct {
    const char* name;
    float p, r, c, dx, dy, profileScore;
    bool rejected;
  } cases[] = {
      {"good ear", -0.4f, 0, 1, 0, 0, 0, false},
      {"score with the profile score above 0", -0.4f, 0, 1, 0, 0, 30000, true},
      {"score above -0.315", -0.31f, 0, 1, 0, 0, -1e6f, true},
      {"middle band, upright", -0.32f, 0, 1, 0, 0, 0, false},
      {"middle band, turned back", -0.32f, -0.21f, 1, 0, 0, 0, true},
      {"middle band, turned forward", -0.32f, 0.11f, 1, 0, 0, 0, true},
      {"middle band, small", -0.32f, 0, 0.74f, 0, 0, 0, true},
      {"middle band, far forward", -0.32f, 0, 1, 26, 0, 0, true},
      {"middle band, far back", -0.32f, 0, 1, -41, 0, 0, true},
      {"middle band, far down", -0.32f, 0, 1, 0, 31, 0, true},
      {"low score, turned back", -0.4f, -0.3f, 1, 0, 0, 0, false},
      {"low score, turned too far", -0.4f, 0.41f, 1, 0, 0, 0, true},
      {"low score, large", -0.4f, 0, 1.41f, 0, 0, 0, true},
      {"low score, far", -0.4f, 0, 1, 0, -66, 0, true},
      {"not a number", NAN, 0, 1, 0, 0, 0, true},
      {"rotation not a number", -0.4f, NAN, 1, 0, 0, 0, true},
  };
  for (const auto& c : cases) {
    // A NaN makes every ordered comparison false, so a rule written just as "reject when beyond
    // the limit" would accept the last two rows.
    EXPECT_EQ(AutomaticEarRejected(c.p, c.r, c.c, c.dx, c.dy, c.profileScore), c.rejected)
        << c.name;
  }
}

}  // namespace
