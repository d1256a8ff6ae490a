// Group morphs of a point set and the normalisation they share.
#include "reconstruction/group_morph.h"

#include <gtest/gtest.h>

#include "recon_checks.h"
#include "recon_tables.h"
#include "support/array_builders.h"

namespace {

using qvzep_test::Mat;
using recon_test::FillTable;
using recon_test::Near;
using recon_test::RaisesMismatch;

TEST(CoordinateRanges, NormalisesToTheSourcesExtent) {
  QV_MATRIX source(2, 2), target(2, 2), all(1, 2), offsets;
  source(1, 0) = 2;
  source(1, 1) = 1;
  target(0, 0) = 4;
  all(0, 0) = 1;
  all(0, 1) = 1;
  float scale = 0;
  // The source spans 2 in x and 1 in y, and the larger span becomes the one scale for both axes,
  // so y = 1 turns into 0.5 and proportions are kept. The target and the full set are divided by
  // the same 2, which takes the target's 4 to 2. The zero offsets match the source's smallest
  // coordinates, not its mean of (1, 0.5).
  CoordinateRanges(source, target, all, scale, offsets, 2, 2, 1);
  EXPECT_FLOAT_EQ(scale, 2.0f);
  EXPECT_FLOAT_EQ(offsets(0, 0), 0.0f);
  EXPECT_FLOAT_EQ(offsets(0, 1), 0.0f);
  EXPECT_FLOAT_EQ(source(1, 0), 1.0f);
  EXPECT_FLOAT_EQ(source(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(target(0, 0), 2.0f);
  EXPECT_FLOAT_EQ(all(0, 1), 0.5f);
}

TEST(CoordinateRanges, CoincidentSourcesRaiseAndChangeNothing) {
  QV_MATRIX source(2, 2), target(2, 2), all(1, 2), offsets;
  // Both source rows are (3, 0), so the extent is zero on both axes and there is nothing to divide
  // by. The error has to come before the first write, hence the checks that 3 and 7 are still
  // there.
  source(0, 0) = source(1, 0) = 3;
  all(0, 0) = 7;
  float scale = 0;
  EXPECT_TRUE(RaisesMismatch([&] { CoordinateRanges(source, target, all, scale, offsets, 2, 2, 1); }));
  EXPECT_FLOAT_EQ(source(0, 0), 3.0f);
  EXPECT_FLOAT_EQ(all(0, 0), 7.0f);
}

class MorphTowardGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Eight rows, of which only 1 to 4 are points; the tests use the remaining rows as valid table
    // rows that hold no point. Groups name rows from 1 while ElementAt counts from 0, so "S1" in
    // row 3 is read as ElementAt(2, ...).
    FillTable(set, 8, 3,
              {{"FT", 1, {0, 0, 1}}, {"FB", 2, {10, 0, 1}}, {"S1", 3, {5, 0, 1}},
               {"S2", 4, {5, 5, 1}}});
  }
  QV3D_HeadFP set;
};

TEST_F(MorphTowardGroupTest, TwoPointGroupReachesItsTargetsAndCarriesTheMiddle) {
  // "S1" in row 3 is not in the group; it lies midway between the two moved ends and is only
  // carried along, so its tolerance is far wider than theirs.
  set.MorphTowardGroup(Mat({{1, 2}}), Mat({{0, 4, 1}, {10, 4, 1}}), MakeEmptyArray());
  EXPECT_NEAR(set.ElementAt(0, 1), 4.0f, 1e-3);
  EXPECT_NEAR(set.ElementAt(1, 1), 4.0f, 1e-3);
  EXPECT_NEAR(set.ElementAt(2, 1), 4.0f, 0.2);  // halfway point moves about halfway
  EXPECT_FLOAT_EQ(set.ElementAt(2, 2), 1.0f);
}

TEST_F(MorphTowardGroupTest, HeldPointsStayAndRepeatsTakeTheFirstTarget) {
  // Row 1 comes with two targets, y = 4 and y = 9, and the first one counts. Row 4 is held and
  // must stay at (5, 5) although both ends of the group move up by 4.
  set.MorphTowardGroup(Mat({{1, 1, 2}}), Mat({{0, 4, 1}, {0, 9, 1}, {10, 4, 1}}), Mat({{4, 2}}));
  EXPECT_NEAR(set.ElementAt(0, 1), 4.0f, 1e-3);
  EXPECT_NEAR(set.ElementAt(3, 0), 5.0f, 1e-3);
  EXPECT_NEAR(set.ElementAt(3, 1), 5.0f, 1e-3);
}

TEST_F(MorphTowardGroupTest, EmptyOrEmptiedGroupChangesNothing) {
  const QV3D_PSet before(set);
  // A held row alone does not start a morph when the group is empty.
  set.MorphTowardGroup(MakeEmptyArray(), MakeEmptyArray(), Mat({{1}}));
  // Rows 6 and 7 are not points of the set: the cleaned group is empty.
  set.MorphTowardGroup(Mat({{6, 7}}), Mat({{0, 1, 1}, {2, 3, 1}}), MakeEmptyArray());
  for (int k = 0; k < before.Numel(); ++k) EXPECT_EQ(set.ElementAt(k), before.ElementAt(k));
}

TEST_F(MorphTowardGroupTest, InconsistentArgumentsRaiseWithTheSetUnchanged) {
  const QV3D_PSet before(set);
  // Two group rows with one target.
  EXPECT_TRUE(RaisesMismatch([&] { set.MorphTowardGroup(Mat({{1, 2}}), Mat({{0, 4, 1}}), MakeEmptyArray()); }));
  // Targets need all three columns of the table, here only two are given.
  EXPECT_TRUE(RaisesMismatch([&] { set.MorphTowardGroup(Mat({{1}}), Mat({{0, 4}}), MakeEmptyArray()); }));
  // The held rows must form a row vector, not a column.
  EXPECT_TRUE(RaisesMismatch([&] { set.MorphTowardGroup(Mat({{1}}), Mat({{0, 4, 1}}), Mat({{2}, {3}})); }));
  // Two rows of two: k = 2 columns but four entries to clean.
  EXPECT_TRUE(RaisesMismatch(
      [&] { set.MorphTowardGroup(Mat({{1, 3}, {2, 4}}), Mat({{0, 4, 1}, {10, 4, 1}}), MakeEmptyArray()); }));
  // One source point has no extent to normalise.
  EXPECT_TRUE(RaisesMismatch([&] { set.MorphTowardGroup(Mat({{1}}), Mat({{0, 4, 1}}), MakeEmptyArray()); }));
  // One comparison after all the calls is enough: a write by any of them before its error would
  // show here.
  for (int k = 0; k < before.Numel(); ++k) EXPECT_EQ(set.ElementAt(k), before.ElementAt(k));
}

TEST_F(MorphTowardGroupTest, UpdateGroupKeepsOrShiftsEveryPoint) {
  const QV3D_PSet before(set);
  const _mwArray group = Mat({{1, 2, 3, 4}});
  // Targets equal to the present positions must give the identity. UpdateGroup takes only x and y,
  // unlike the three-column targets of MorphTowardGroup.
  set.UpdateGroup(group, Mat({{0, 0}, {10, 0}, {5, 0}, {5, 5}}));
  for (int k = 0; k < before.Numel(); ++k) EXPECT_NEAR(set.ElementAt(k), before.ElementAt(k), 1e-4);
  // Every target is shifted by (2, -1), so "S2" goes from (5, 5) to (7, 4) and "S1" from (5, 0) to
  // (7, -1), while the third column keeps its 1.
  set.UpdateGroup(group, Mat({{2, -1}, {12, -1}, {7, -1}, {7, 4}}));
  EXPECT_NEAR(set.ElementAt(3, 0), 7.0f, 1e-4);
  EXPECT_NEAR(set.ElementAt(3, 1), 4.0f, 1e-4);
  EXPECT_NEAR(set.ElementAt(2, 0), 7.0f, 1e-4);
  EXPECT_FLOAT_EQ(set.ElementAt(2, 2), 1.0f);
}

// A row listed twice among the set's points (as the nose-to-lip stretch of
// the profile lists "S9") is mapped once, from where it was before.
TEST(UpdateGroup, RowListedTwiceIsMappedOnce) {
  QV3D_HeadFP set;
  FillTable(set, 8, 3,
            {{"FT", 1, {0, 0, 1}}, {"FB", 2, {10, 0, 1}}, {"S1", 3, {10, 10, 1}},
             {"S2", 4, {0, 10, 1}}, {"S9", 5, {2, 3, 1}}, {"S9", 5, {2, 3, 1}}});
  const struct {
    const char* what;
    std::initializer_list<std::initializer_list<float>> targets;
    float x, y;
  } cases[] = {
      {"shift by (2, -1)", {{2, -1}, {12, -1}, {12, 9}, {2, 9}}, 4.0f, 2.0f},
      {"then scale by 2 about the origin", {{4, -2}, {24, -2}, {24, 18}, {4, 18}}, 8.0f, 4.0f},
  };
  // The cases build on each other, so their order matters: the second starts from the positions
  // the first left. "S9" goes from (2, 3) to (4, 2) and then to (8, 4); mapped twice, it would
  // already be at (6, 1) after the shift.
  for (const auto& c : cases) {
    set.UpdateGroup(Mat({{1, 2, 3, 4}}), Mat(c.targets));
    EXPECT_NEAR(set.ElementAt(4, 0), c.x, 1e-3) << c.what;
    EXPECT_NEAR(set.ElementAt(4, 1), c.y, 1e-3) << c.what;
  }
}

TEST_F(MorphTowardGroupTest, UpdateGroupRefusesMismatchedLengthsAndRowsOutsideTheTable) {
  EXPECT_TRUE(RaisesMismatch([&] { set.UpdateGroup(Mat({{1, 2}}), Mat({{0, 0}})); }));
  // Row 99 lies beyond the eight rows and raises, whereas MorphTowardGroup silently drops rows 6
  // and 7, which are in the table but hold no point.
  EXPECT_TRUE(RaisesMismatch([&] { set.UpdateGroup(Mat({{1, 99}}), Mat({{0, 0}, {1, 1}})); }));
}

}  // namespace
