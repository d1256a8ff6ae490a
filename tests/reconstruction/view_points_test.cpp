// Two-view and single-view points.
#include <gtest/gtest.h>

#include "recon_checks.h"
#include "recon_tables.h"
#include "reconstruction/head_rec_sos.h"
#include "support/array_builders.h"

namespace {

using qvzep_test::Mat;
using recon_test::FillTable;
using recon_test::RaisesMismatch;

// A front camera looking along z (2 px per unit, centred at (100, 200)) and
// a right-profile camera looking along x (image x = z).
class TriangulationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rec.cameras[1].SetMatrix(Mat({{2, 0, 0, 100}, {0, -2, 0, 200}, {0, 0, 0, 1}}));
    rec.cameras[0].SetMatrix(Mat({{0, 0, 2, 300}, {0, -2, 0, 200}, {0, 0, 0, 1}}));
    rec.outputPoints.Reset(MakeTag("FUND"), 40, 4);
    // 3D points (1, 2, 3) in row 5 and (-1, 0, 4) in row 3; the profile's y
    // of row 3 is off by 1 px, so its ray misses the front ray.
    FillTable(rec.views[1].points, 40, 3,
              {{"S1", 5, {102, 196, 1}}, {"FB", 2, {50, 50, 1}}, {"FT", 3, {98, 200, 1}}});
    FillTable(rec.views[0].points, 40, 3,
              {{"FT", 3, {308, 201, 1}}, {"S1", 5, {306, 196, 1}}, {"S3", 13, {1, 1, 1}}});
  }
  QV3D_HeadRecSoS rec;
};

TEST_F(TriangulationTest, ZXPairPlacesPointsOnTheFrontRayAtTheProfilesDepth) {
  rec.TriangulateViewPair(rec.views[1], rec.views[0], rec.cameras[1], rec.cameras[0], MakeEmptyArray());
  ASSERT_TRUE(recon_test::Near(rec.outputPoints.pointIndices, 1, 2, {3, 5}));
  EXPECT_EQ(recon_test::NameAt(rec.outputPoints.pointNames, 0), "FT");
  EXPECT_EQ(recon_test::NameAt(rec.outputPoints.pointNames, 1), "S1");
  const float expected[2][4] = {{-1, 0, 4, 1}, {1, 2, 3, 1}};
  const int rows[2] = {3, 5};
  for (int i = 0; i < 2; ++i) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(rec.outputPoints.ElementAt(rows[i] - 1, c), expected[i][c], 1e-5);
  }
  // Calling again adds nothing.
  rec.TriangulateViewPair(rec.views[1], rec.views[0], rec.cameras[1], rec.cameras[0], MakeEmptyArray());
  EXPECT_EQ(IndexCount(rec.outputPoints.pointIndices), 2);
}

TEST_F(TriangulationTest, ExcludedRowsAreLeftOut) {
  rec.TriangulateViewPair(rec.views[1], rec.views[0], rec.cameras[1], rec.cameras[0], Mat({{5}}));
  ASSERT_TRUE(recon_test::Near(rec.outputPoints.pointIndices, 1, 1, {3}));
}

TEST_F(TriangulationTest, ParallelViewsRaiseWithTheOutputUnchanged) {
  EXPECT_TRUE(RaisesMismatch([&] {
    rec.TriangulateViewPair(rec.views[1], rec.views[0], rec.cameras[1], rec.cameras[1], MakeEmptyArray());
  }));
  EXPECT_EQ(IndexCount(rec.outputPoints.pointIndices), 0);
  for (int k = 0; k < rec.outputPoints.Numel(); ++k) EXPECT_EQ(rec.outputPoints.ElementAt(k), 0.0f);
}

TEST_F(TriangulationTest, SingleViewPointsDropTheReferenceOntoTheRay) {
  QV3D_HeadFP reference;
  // Row 2 ("FB") at image (50, 50): its ray is x = -25, y = 75; row 13 is
  // not in the front view; row 3 is on its ray already.
  FillTable(reference, 40, 4,
            {{"FB", 2, {-24, 70, 9, 1}}, {"FT", 3, {-1, 0, 4, 1}}, {"S3", 13, {0, 0, 0, 1}}});
  rec.AddSingleViewPoints(rec.views[1], rec.cameras[1], reference, MakeEmptyArray());
  ASSERT_TRUE(recon_test::Near(rec.outputPoints.pointIndices, 1, 2, {2, 3}));
  EXPECT_NEAR(rec.outputPoints.ElementAt(1, 0), -25.0f, 1e-5);
  EXPECT_NEAR(rec.outputPoints.ElementAt(1, 1), 75.0f, 1e-5);
  EXPECT_NEAR(rec.outputPoints.ElementAt(1, 2), 9.0f, 1e-5);
  EXPECT_NEAR(rec.outputPoints.ElementAt(2, 0), -1.0f, 1e-5);
  EXPECT_NEAR(rec.outputPoints.ElementAt(2, 2), 4.0f, 1e-5);
}

}  // namespace
