// Curve sets: arc-length resampling of open and closed curves, refusals,
// filling from a point set and selecting point lists.
#include "reconstruction/fp_curve_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "fund_fixture.h"
#include "recon_checks.h"
#include "support/array_builders.h"

namespace {

using qvzep_test::Mat;
using recon_test::Id;
using recon_test::NameAt;
using recon_test::Names;
using recon_test::RaisesMismatch;

// Checks how a curve set resamples vertices to steps of about one unit, which input it refuses,
// and how it is filled from a point collection. The resampling tests hand vertex arrays straight
// to AddCurve and read the stored samples back. The fixture tests put two splines into a
// collection and go through FillFromFPCoords, SelectCurves and Copy. Curves, curve names and point
// name lists in a set are matched by index, so the tests check their counts and order together.
ZEPString Tag(const char* text) {
  ZEPString tag;
  tag.Set(text, 0);
  return tag;
}

struct ResampleCase {
  const char* what;
  _mwArray vertices;
  int samples;
  std::vector<float> x;  // expected x of every sample (y all 0)
};

// The sample count is the length rounded up, with both ends among the samples: length 10 gives 10
// samples and so 9 steps of 10/9, not of 1. A length of 0.5 leaves one sample, the last vertex. A
// repeated vertex adds no length, so the third case has length 5 and steps of 5/4.
TEST(CurveResampling, OpenCurvesAtUnitSteps) {
  const ResampleCase cases[] = {
      {"two vertices", Mat({{0, 0}, {10, 0}}), 10,
       {0, 10.f / 9, 20.f / 9, 30.f / 9, 40.f / 9, 50.f / 9, 60.f / 9, 70.f / 9, 80.f / 9, 10}},
      {"shorter than a step", Mat({{0, 0}, {0.5f, 0}}), 1, {0.5f}},
      {"repeated vertex", Mat({{0, 0}, {0, 0}, {5, 0}}), 5, {0, 1.25f, 2.5f, 3.75f, 5}},
  };
  for (const ResampleCase& c : cases) {
    QV3D_FPCurveSet set;
    set.AddCurve(Tag("MOUT"), c.vertices, Names({"M3"}));
    ASSERT_EQ(set.curveCount, 1) << c.what;
    const _mwArray curve = set.curves.CellAt(0);
    // Stops the test on a wrong count, since the loop below indexes by the expected one.
    ASSERT_EQ(curve.rows, c.samples) << c.what;
    ASSERT_EQ(curve.cols, 2) << c.what;
    for (int i = 0; i < c.samples; ++i) {
      EXPECT_NEAR(curve.ElementAt(i, 0), c.x[static_cast<size_t>(i)], 1e-4f) << c.what << " " << i;
      EXPECT_NEAR(curve.ElementAt(i, 1), 0.0f, 1e-5f) << c.what << " " << i;
    }
    // The ends are kept exactly.
    EXPECT_EQ(curve.ElementAt(c.samples - 1, 0), c.x.back()) << c.what;
  }
}

TEST(CurveResampling, ClosedSquareIsSmoothAcrossItsSeam) {
  QV3D_FPCurveSet set;
  set.AddCurve(Tag("FCTR"), Mat({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), ZEPStringArray());
  const _mwArray curve = set.curves.CellAt(0);
  // Four sides of 10 give length 40 and so 40 samples. The first and the last both lie on the
  // seam.
  ASSERT_EQ(curve.rows, 40);
  EXPECT_NEAR(curve.ElementAt(0, 0), 0.0f, 1e-5f);
  EXPECT_NEAR(curve.ElementAt(0, 1), 0.0f, 1e-5f);
  EXPECT_NEAR(curve.ElementAt(39, 0), 0.0f, 1e-5f);
  EXPECT_NEAR(curve.ElementAt(39, 1), 0.0f, 1e-5f);
  // The seam is rounded like every other corner: the steps leaving and
  // arriving at it mirror each other about the diagonal, and the tangent
  // across it (sample 39 to sample 2) runs along that diagonal, (1, -1).
  const float leaveX = curve.ElementAt(1, 0) - curve.ElementAt(0, 0);
  const float leaveY = curve.ElementAt(1, 1) - curve.ElementAt(0, 1);
  const float arriveX = curve.ElementAt(39, 0) - curve.ElementAt(38, 0);
  const float arriveY = curve.ElementAt(39, 1) - curve.ElementAt(38, 1);
  // Sharp corners would pass this too, arriving with (0, -1) and leaving with (1, 0). That is why
  // the bend itself is checked separately at the end.
  EXPECT_NEAR(arriveX, -leaveY, 1e-3f);
  EXPECT_NEAR(arriveY, -leaveX, 1e-3f);
  // The indices count from 0, so samples 39 and 2 of the comment above are 38 and 1 here.
  const float acrossX = curve.ElementAt(1, 0) - curve.ElementAt(38, 0);
  const float acrossY = curve.ElementAt(1, 1) - curve.ElementAt(38, 1);
  EXPECT_NEAR(acrossX, -acrossY, 1e-3f);
  // A natural (open) end would leave along the first side with no bend.
  EXPECT_LT(leaveY, -0.3f);
}

TEST(CurveResampling, ClosedTriangleOfThreeVerticesIsResampledAsOpen) {
  QV3D_FPCurveSet closed, open;
  closed.AddCurve(Tag("MOUT"), Mat({{0, 0}, {3, 4}, {0, 0}}), ZEPStringArray());
  // The last vertex misses the first by a tiny amount, so this curve does not count as closed
  // while its shape is practically the same. Both have length 5 + 5 and give 10 samples.
  open.AddCurve(Tag("MOUT"), Mat({{0, 0}, {3, 4}, {0, 0.000001f}}), ZEPStringArray());
  const _mwArray a = closed.curves.CellAt(0), b = open.curves.CellAt(0);
  ASSERT_EQ(a.rows, 10);
  ASSERT_EQ(b.rows, 10);
  // The single index runs over all elements, so both columns are compared.
  for (int k = 0; k < a.Numel(); ++k) EXPECT_NEAR(a.ElementAt(k), b.ElementAt(k), 1e-4f);
}

TEST(CurveResampling, SingleVertexAndEmptyInput) {
  QV3D_FPCurveSet set;
  // An empty vertex array is ignored without raising, and no curve is added for its name.
  set.AddCurve(Tag("A"), MakeEmptyArray(), ZEPStringArray());
  EXPECT_EQ(set.curveCount, 0);
  // Two equal vertices have no length between them and collapse to one sample. Being the first
  // curve stored, it also sets the width, here to 3 columns.
  set.AddCurve(Tag("B"), Mat({{2, 3, 4}, {2, 3, 4}}), ZEPStringArray());
  EXPECT_EQ(set.curveCount, 1);
  EXPECT_EQ(set.width, 3);
  EXPECT_TRUE(recon_test::Near(set.curves.CellAt(0), 1, 3, {2, 3, 4}));
}

TEST(CurveResampling, RefusesMixedWidthsAndNonFiniteVertices) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  QV3D_FPCurveSet set;
  // Fixes the width at 2, which is what makes the three-column curve below a mismatch.
  set.AddCurve(Tag("A"), Mat({{0, 0}, {3, 0}}), ZEPStringArray());
  EXPECT_TRUE(RaisesMismatch([&] { set.AddCurve(Tag("B"), Mat({{0, 0, 0}, {1, 0, 0}}), ZEPStringArray()); }));
  EXPECT_TRUE(RaisesMismatch([&] { set.AddCurve(Tag("C"), Mat({{0, 0}, {nan, 1}}), ZEPStringArray()); }));
  EXPECT_TRUE(RaisesMismatch([&] { set.AddCurve(Tag("D"), Mat({{inf, 0}}), ZEPStringArray()); }));
  // Finite vertices whose sample count overflows an int, or whose length
  // overflows a float.
  EXPECT_TRUE(RaisesMismatch([&] { set.AddCurve(Tag("E"), Mat({{0, 0}, {3e9f, 0}}), ZEPStringArray()); }));
  // Each vertex fits a float, but their distance of 6e38 is beyond the largest float, about
  // 3.4e38.
  EXPECT_TRUE(RaisesMismatch([&] { set.AddCurve(Tag("F"), Mat({{-3e38f, 0}, {3e38f, 0}}), ZEPStringArray()); }));
  EXPECT_EQ(set.curveCount, 1);
  // The names are counted as well: a refused curve must not leave a name behind, or names and
  // curves would no longer match by index.
  EXPECT_EQ(set.curveNames.count, 1);
}

class CurveLeafTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before the splines, because AddSpline looks up curve indices in the leaf.
    recon_test::UseFund(leaf);
    AddSpline("FCTR", {{0, 0, 1}, {4, 0, 2}});
    // The repeated last point checks that duplicates are also dropped on the way in from a spline.
    AddSpline("SCT1", {{0, 0, 5}, {0, 2, 5}, {0, 2, 5}});
  }
  // Stores the points as a spline under the curve's index in the leaf, found through the
  // identifier of its name. Every point gets 1 as its fourth value.
  void AddSpline(const char* name, std::vector<std::vector<float>> points) {
    QVSG_SPLINE spline;
    spline.resize(static_cast<int32_t>(points.size()));
    for (size_t k = 0; k < points.size(); ++k) {
      spline.setPoint(static_cast<int32_t>(k), {points[k][0], points[k][1], points[k][2], 1});
    }
    uint32_t index = 0;
    ASSERT_TRUE(leaf.getCurveIndex(Id(name), &index));
    leaf.setCurveAt(index, spline);
  }
  QVSG_FPCOORDS leaf;
};

TEST_F(CurveLeafTest, EmptyListTakesEverySetCurve) {
  QV3D_FPCurveSet set;
  // In these tests the stored width is one less than the second argument: 4 keeps x, y and z, 3
  // keeps x and y.
  set.FillFromFPCoords(leaf, 4, ZEPStringArray());
  ASSERT_EQ(set.curveCount, 2);
  EXPECT_EQ(set.width, 3);
  // Collection order: FCTR comes before SCT1.
  EXPECT_EQ(NameAt(set.curveNames, 0), "FCTR");
  // The third coordinate counts towards the length: (4, 0, 1) is about 4.12 long, rounded up to 5
  // samples.
  EXPECT_EQ(set.curves.CellAt(0).rows, 5);  // length sqrt(17)
  // Length 2 gives two samples, exactly the two distinct points.
  EXPECT_TRUE(recon_test::Near(set.curves.CellAt(1), 2, 3, {0, 0, 5, 0, 2, 5}));
  const ZEPStringArray& onFctr = set.curvePointNames.At(0);
  ASSERT_GT(onFctr.count, 0);
  EXPECT_EQ(onFctr.count, leaf.getCurvePointCount(Id("FCTR")));
  uint32_t first = 0;
  leaf.getCurvePoint(Id("FCTR"), 0, &first);
  // Translates the stored name back to an identifier, so the list is checked for order and not
  // only for its length.
  EXPECT_EQ(recon_test::Id(NameAt(onFctr, 0)), first);
}

TEST_F(CurveLeafTest, ListedNamesSkipUnsetAndRefuseUnknown) {
  QV3D_FPCurveSet set;
  // "MOUT" is a known curve without a spline here, so it is skipped silently and only "SCT1" is
  // added.
  set.FillFromFPCoords(leaf, 3, Names({"MOUT", "SCT1"}));
  ASSERT_EQ(set.curveCount, 1);
  EXPECT_EQ(set.width, 2);
  EXPECT_TRUE(RaisesMismatch([&] { set.FillFromFPCoords(leaf, 3, Names({"FCTR", "QQQQ"})); }));
  // Filling adds to what the set already holds, and the names are taken in turn: "FCTR" joined
  // "SCT1" before "QQQQ" raised, and it stays.
  EXPECT_EQ(set.curveCount, 2);
  QV3D_FPCurveSet none;
  // With 5 as the second argument nothing is taken and nothing raises, even though "FCTR" has a
  // spline.
  none.FillFromFPCoords(leaf, 5, Names({"FCTR"}));
  EXPECT_EQ(none.curveCount, 0);
}

TEST_F(CurveLeafTest, SelectAndCopy) {
  QV3D_FPCurveSet set;
  set.FillFromFPCoords(leaf, 3, ZEPStringArray());
  // The lists come in the order asked for, not in the set's order, and "NOSR", which the set
  // lacks, gets no entry. List 0 therefore belongs to curve 1 and list 1 to curve 0, so a caller
  // cannot pair lists with the requested names by index.
  const ZEPStringArrayList lists = set.SelectCurves(Names({"SCT1", "NOSR", "FCTR"}));
  ASSERT_EQ(lists.count, 2);
  EXPECT_EQ(lists.At(0).count, set.curvePointNames.At(1).count);
  EXPECT_EQ(lists.At(1).count, set.curvePointNames.At(0).count);
  QV3D_FPCurveSet copy;
  copy.Copy(set);
  EXPECT_EQ(copy.curveCount, 2);
  EXPECT_EQ(copy.width, 2);
  // The same two points as with 4 above, now without their third column.
  EXPECT_TRUE(recon_test::Near(copy.curves.CellAt(1), 2, 2, {0, 0, 0, 2}));
  QV3D_FPCurveSet empty;
  // Copying replaces the old contents, so an empty source has to clear the curves and names taken
  // over before.
  copy.Copy(empty);
  EXPECT_EQ(copy.curveCount, 0);
  EXPECT_TRUE(copy.curves.IsEmpty());
  EXPECT_EQ(copy.curveNames.count, 0);
}

}  // namespace
