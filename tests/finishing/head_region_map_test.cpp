// The head region map: slices, boundary tables written from curves, the
// region and band of a point, and the heads it refuses.
#include <gtest/gtest.h>

#include <vector>

#include "finishing/head_region_map.h"
#include "foundation/error_model.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/spline.h"

namespace {

// A curve of control points (x, y, z, w = 1).
void FillCurve(QVSG_SPLINE& curve, const std::vector<std::array<float, 3>>& points) {
  curve.resize(static_cast<int32_t>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) {
    curve.setPoint(static_cast<int32_t>(i), {points[i][0], points[i][1], points[i][2], 1.0f});
  }
}

// A map over a box with y from 0 to 511 (slice s = 511 - y), bands at
// DN35 y = 200 and DN45 y = 100, and straight vertical boundaries:
// T2/T3 at x = -6 / 6, T4/T5 at -4 / 4, T6/T7 at -2 / 2.
class RegionMapFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    QVSG_BBOX box;
    box.set(-10.0f, 10.0f, 0.0f, 511.0f, -10.0f, 10.0f);
    map.SetBox(box);
    map.SetBands(200.0f, 100.0f);
    for (int k = 0; k < 3; ++k) {
      const float x = 6.0f - 2.0f * static_cast<float>(k);
      QVSG_SPLINE curve;
      // Closed curve: down the right side, across the bottom, up the left.
      FillCurve(curve, {{-x, 511, 8}, {-x, 300, 8}, {-x, 0, 8}, {0, -5, 8},
                        {x, 0, 8}, {x, 300, 8}, {-x, 511, 8}});
      ASSERT_TRUE(map.WriteCurve(curve, 2 + 2 * k));
    }
  }
  ZEPHeadRegionMap map;
};

TEST_F(RegionMapFixture, SlicesRunFromTheTopAndClampToTheSliceCount) {
  EXPECT_EQ(map.SliceOf(511.0f), 0);
  EXPECT_EQ(map.SliceOf(600.0f), 0);  // above the box
  EXPECT_EQ(map.SliceOf(0.0f), 511);
  EXPECT_EQ(map.SliceOf(-50.0f), 512);  // below: the drop's slice
  EXPECT_EQ(map.SliceOf(-9999.0f), 512);
}

TEST_F(RegionMapFixture, BoundariesBelongToTheInnerRegionsAndShallowPointsToTheSides) {
  struct Case {
    float x, y, z;
    int region;
  } cases[] = {
      {0.0f, 300.0f, 8.0f, 0},    {-2.0f, 300.0f, 8.0f, 0},  {2.0f, 300.0f, 8.0f, 0},
      {-4.0f, 300.0f, 8.0f, 6},   {-2.5f, 300.0f, 8.0f, 6},  {4.0f, 300.0f, 8.0f, 4},
      {-6.0f, 300.0f, 8.0f, 5},   {6.0f, 300.0f, 8.0f, 3},   {-7.0f, 300.0f, 8.0f, 2},
      {7.0f, 300.0f, 8.0f, 1},    {0.0f, 300.0f, 6.19f, 2},  {0.5f, 300.0f, 6.19f, 1},
      {0.0f, 300.0f, 6.2f, 0},    {0.0f, -50.0f, 8.0f, 0},   {7.0f, -50.0f, 8.0f, 1},
  };
  for (const Case& c : cases) {
    uint8_t band = 7;
    EXPECT_EQ(map.Classify(c.x, c.y, c.z, 0, 0, 1, 0, &band), c.region)
        << c.x << ", " << c.y << ", " << c.z;
  }
}

TEST_F(RegionMapFixture, BandsAreInclusiveAtTheirUpperHeights) {
  uint8_t band = 7;
  map.Classify(0, 250.0f, 8, 0, 0, 1, 0, &band);
  EXPECT_EQ(band, 7);  // above DN35: not written
  map.Classify(0, 200.0f, 8, 0, 0, 1, 0, &band);
  EXPECT_EQ(band, 255);
  map.Classify(0, 100.5f, 8, 0, 0, 1, 0, &band);
  EXPECT_EQ(band, 255);
  map.Classify(0, 100.0f, 8, 0, 0, 1, 0, &band);
  EXPECT_EQ(band, 128);
}

TEST(RegionMap, AClimbingSegmentWritesNothingAndAnOpenCurveContinuesUp) {
  ZEPHeadRegionMap map;
  QVSG_BBOX box;
  box.set(-10.0f, 10.0f, 0.0f, 511.0f, -10.0f, 10.0f);
  map.SetBox(box);
  QVSG_SPLINE curve;
  // First half: (-3, 400) -> (-5, 450) climbs; then the drop from (-5, 450).
  // Second half: the last point (3, 300), the segment down to (3, 9) and
  // its drop. Point 2 (M / 2) is not used.
  FillCurve(curve, {{-3, 400, 8}, {-5, 450, 8}, {99, 0, 8}, {3, 9, 8}, {3, 300, 8}});
  ASSERT_TRUE(map.WriteCurve(curve, 6));
  // The drop from (-5, 450) covers slices 61 .. 512; the climb wrote
  // nothing, so the open curve's continuation copies slice 112's neighbour
  // upward from the first point's slice 111.
  EXPECT_EQ(map.Entry(6, 61).x, -5.0f);
  EXPECT_EQ(map.Entry(6, 512).x, -5.0f);
  EXPECT_EQ(map.Entry(6, 0).x, -5.0f);
  EXPECT_EQ(map.Entry(7, 211).x, 3.0f);
  EXPECT_EQ(map.Entry(7, 0).x, 3.0f);
  EXPECT_EQ(map.Entry(7, 512).x, 3.0f);
  QVSG_SPLINE shortCurve;
  FillCurve(shortCurve, {{1, 1, 1}, {2, 2, 2}});
  EXPECT_FALSE(map.WriteCurve(shortCurve, 2));
}

TEST(RegionMap, AThreePointCurveUsesItsEndsOnly) {
  ZEPHeadRegionMap map;
  QVSG_BBOX box;
  box.set(-10.0f, 10.0f, 0.0f, 511.0f, -10.0f, 10.0f);
  map.SetBox(box);
  QVSG_SPLINE curve;
  FillCurve(curve, {{-4, 511, 8}, {99, 200, 8}, {4, 511, 8}});
  ASSERT_TRUE(map.WriteCurve(curve, 4));
  for (int s : {0, 200, 512}) {
    EXPECT_EQ(map.Entry(4, s).x, -4.0f);
    EXPECT_EQ(map.Entry(5, s).x, 4.0f);
  }
}

TEST(RegionMap, AHeadWithoutMeshesOrFeaturePointsIsRefusedWithCode30) {
  QVSG_SCENEGRAPH graph;
  ZEPHeadRegionMap map;
  ClearErrorState();
  EXPECT_THROW(map.Build(graph), CoreException);
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_DEGENERATE);
  ClearErrorState();
}

}  // namespace
