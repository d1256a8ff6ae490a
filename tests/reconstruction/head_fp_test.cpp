// Named feature-point tables: filling from and writing back to a point set,
// subsets, resets and mirror partners.
#include "reconstruction/head_fp.h"

#include <gtest/gtest.h>

#include "arraylib/mw_operators.h"
#include "foundation/qv_matrix.h"
#include "fund_fixture.h"
#include "recon_checks.h"
#include "support/array_builders.h"

namespace {

using qvzep_test::IsNumeric;
using qvzep_test::Row;
using recon_test::Id;
using recon_test::NameAt;
using recon_test::Names;
using recon_test::RaisesMismatch;

// The tables have one row for each point of the collection, set or not, so a point's row number is
// the same in every table and subset.
constexpr int kFundPoints = 432;

// A "FUND" set with FT (row 1), FB (row 2) and EAR1 (row 26) set.
class HeadFPTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recon_test::UseFund(leaf);
    leaf.setPoint(Id("FT"), 1, 2, 3, 1);
    leaf.setPoint(Id("FB"), 4, 5, 6, 1);
    leaf.setPoint(Id("EAR1"), 7, 8, 9, 1);
  }
  QVSG_FPCOORDS leaf;
};

TEST_F(HeadFPTest, EmptyListTakesEverySetPointInCollectionOrder) {
  QV3D_HeadFP points;
  // An empty name list means no restriction, not an empty selection. The indices count from 1, so
  // "EAR1" is found in row 26 of the full-size table and not in row 3.
  points.FillFromFPCoords(leaf, 4, ZEPStringArray());
  EXPECT_EQ(points.collectionType, MakeTag("FUND"));
  EXPECT_TRUE(IsNumeric(points.pointIndices, 1, 3, {1, 2, 26}));
  ASSERT_EQ(points.pointNames.count, 3);
  EXPECT_EQ(NameAt(points.pointNames, 0), "FT");
  EXPECT_EQ(NameAt(points.pointNames, 2), "EAR1");
  ASSERT_EQ(points.rows, kFundPoints);
  EXPECT_TRUE(IsNumeric(points.Extract(_mwArray(26), colon()), 1, 4, {7, 8, 9, 1}));
}

TEST_F(HeadFPTest, EmptyLeafGivesZeroTableAndNoNames) {
  QVSG_FPCOORDS empty;
  recon_test::UseFund(empty);
  QV3D_HeadFP points;
  // With no point set the table still gets its full size, so code that addresses rows by point
  // index stays within bounds.
  points.FillFromFPCoords(empty, 3, ZEPStringArray());
  EXPECT_EQ(points.rows, kFundPoints);
  EXPECT_EQ(points.cols, 3);
  EXPECT_TRUE(points.pointIndices.IsEmpty());
  EXPECT_EQ(points.pointNames.count, 0);
}

TEST_F(HeadFPTest, ListedNamesSkipUnsetAndRefuseUnknown) {
  QV3D_HeadFP points;
  // The result follows the order of the list, not of the collection: "FB" (2) comes before "FT"
  // (1). "S3" belongs to the collection but is unset, so it is passed over without an error.
  points.FillFromFPCoords(leaf, 3, Names({"FB", "S3", "FT"}));
  EXPECT_TRUE(IsNumeric(points.pointIndices, 1, 2, {2, 1}));
  EXPECT_EQ(NameAt(points.pointNames, 0), "FB");
  // Width 3 keeps (x, y, w) and drops z.
  EXPECT_TRUE(IsNumeric(points.Extract(_mwArray(2), colon()), 1, 3, {4, 5, 1}));
  EXPECT_TRUE(RaisesMismatch([&] { points.FillFromFPCoords(leaf, 3, Names({"FT", "QQ"})); }));
  // The failed call is not rolled back: the two names of the earlier fill are gone, and only "FT",
  // taken before "QQ" raised, remains. Callers must not count on the old contents after an error.
  EXPECT_EQ(points.pointNames.count, 1);
}

TEST_F(HeadFPTest, WriteBackUpdatesOnlySetPoints) {
  QV3D_HeadFP points;
  points.FillFromFPCoords(leaf, 3, Names({"FT", "FB"}));
  points.SetFloatElement(0, 0, 10.0f);
  points.SetFloatElement(1, 0, 40.0f);
  QVSG_FPCOORDS target;
  recon_test::UseFund(target);
  // Only "FB" is set in the target, with values that all differ from the table's, so each
  // overwritten coordinate shows.
  target.setPoint(Id("FB"), 0, 0, 99, 0);
  points.WriteToFPCoords(target);
  float x, y, z, w;
  ASSERT_TRUE(target.getPoint(Id("FB"), &x, &y, &z, &w));
  EXPECT_EQ(x, 40.0f);
  EXPECT_EQ(y, 5.0f);
  EXPECT_EQ(z, 0.0f);  // a 3-column table writes z = 0
  EXPECT_EQ(w, 1.0f);
  // "FT" is in the table but was unset in the target, and writing back does not create it.
  EXPECT_FALSE(target.getPoint(Id("FT"), &x, &y, &z, &w));
}

TEST_F(HeadFPTest, SubsetKeepsListOrderAndTableSize) {
  QV3D_HeadFP all;
  all.FillFromFPCoords(leaf, 4, ZEPStringArray());
  // "S3" is unset and drops out, while the repeated "FT" is kept twice, giving {26, 1, 1}; a
  // caller that needs each row once has to remove repeats itself.
  QV3D_HeadFP subset(all, Names({"EAR1", "S3", "FT", "FT"}));
  EXPECT_TRUE(IsNumeric(subset.pointIndices, 1, 3, {26, 1, 1}));
  EXPECT_EQ(NameAt(subset.pointNames, 0), "EAR1");
  EXPECT_EQ(subset.rows, kFundPoints);
  // "FB" is set in the full table but not listed, so its row stays zero in the subset.
  EXPECT_TRUE(IsNumeric(subset.Extract(_mwArray(2), colon()), 1, 4, {0, 0, 0, 0}));
  EXPECT_TRUE(IsNumeric(subset.Extract(_mwArray(26), colon()), 1, 4, {7, 8, 9, 1}));
  EXPECT_EQ(subset.collectionType, MakeTag("FUND"));
}

TEST_F(HeadFPTest, CopyAndReset) {
  QV3D_HeadFP all;
  all.FillFromFPCoords(leaf, 4, ZEPStringArray());
  QV3D_HeadFP copy;
  copy.Copy(all);
  EXPECT_TRUE(IsNumeric(copy.pointIndices, 1, 3, {1, 2, 26}));
  EXPECT_EQ(copy.pointNames.count, 3);
  EXPECT_EQ(copy.rows, kFundPoints);
  // Reset zeroes the values and also clears names and indices, which would otherwise point to
  // empty rows.
  copy.Reset(MakeTag("FUND"), kFundPoints, 4);
  EXPECT_TRUE(IsNumeric(copy, kFundPoints, 4));
  EXPECT_EQ(copy.MaxElement(), 0.0f);
  EXPECT_EQ(copy.pointNames.count, 0);
  EXPECT_TRUE(copy.pointIndices.IsEmpty());
  // The copy has its own name list, so resetting it leaves the source at three names.
  EXPECT_EQ(all.pointNames.count, 3);
}

TEST(HeadFPMirror, PartnersAscendingEachOnce) {
  QV3D_HeadFP points;
  // No point is filled in, so the partners come from the collection and not from which points are
  // set.
  points.Reset(MakeTag("FUND"), kFundPoints, 4);
  // EAL1 (32) and EAR1 (26) swap; FT (1) is its own partner; out of range
  // and fractional-below-one values are ignored.
  EXPECT_TRUE(IsNumeric(points.MirrorIndices(Row({32, 1, 26, 0.5f, 999})), 1, 3, {1, 26, 32}));
  // Only the partner is returned, not the given row: 26 gives 32 alone.
  EXPECT_TRUE(IsNumeric(points.MirrorIndices(Row({26})), 1, 1, {32}));
  EXPECT_TRUE(points.MirrorIndices(MakeEmptyArray()).IsEmpty());
  // Indices must come as a row vector; a column raises.
  EXPECT_TRUE(RaisesMismatch([&] { points.MirrorIndices(qvzep_test::Mat({{1}, {2}})); }));
}

TEST(PointSet, FromMatrixRowByRow) {
  QV_MATRIX m(2, 3);
  // Six different values, because equal ones would hide a transposed copy.
  for (int k = 0; k < 6; ++k) m.Data()[k] = static_cast<float>(k + 1);
  QV3D_PSet set(m);
  EXPECT_TRUE(IsNumeric(set, 2, 3, {1, 2, 3, 4, 5, 6}));
}

}  // namespace
