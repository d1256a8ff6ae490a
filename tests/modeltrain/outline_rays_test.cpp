// Points of the lower outlines placed by rays from the eye centre.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "modeltrain/outline_rays.h"

namespace {

using modeltrain::OutlinePoints;
using modeltrain::OutlineRayAngles;
using modeltrain::OutlineRayPoints;

// A cheek edge x = -3 from y = -5 down to the chin line y = 2, which runs
// to x = 10; the rays start at the origin, outward -x, down +y.
const OutlinePoints kCorner = {{-3.0, -5.0}, {-3.0, 2.0}, {10.0, 2.0}};

TEST(OutlineRays, EachRayMeetsTheOutlineWhereItsAngleSays) {
  struct Case {
    double degrees;
    double x, y;
  };
  const double tan30 = std::tan(30.0 * 3.14159265358979323846 / 180.0);
  const Case cases[] = {
      {0.0, -3.0, 0.0},          // along the eye line onto the cheek edge
      {30.0, -3.0, 3.0 * tan30}, // the edge, above the corner
      {45.0, -2.0, 2.0},         // the chin line, just past the corner
      {90.0, 0.0, 2.0},          // straight down
      {120.0, 2.0 / std::tan(60.0 * 3.14159265358979323846 / 180.0), 2.0},  // past the middle
  };
  for (const Case& c : cases) {
    OutlinePoints points;
    ASSERT_TRUE(OutlineRayPoints(kCorner, {0.0, 0.0}, {-1.0, 0.0}, {0.0, 1.0}, {c.degrees},
                                 &points))
        << c.degrees;
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].first, c.x, 1e-9) << c.degrees;
    EXPECT_NEAR(points[0].second, c.y, 1e-9) << c.degrees;
  }
}

TEST(OutlineRays, TheNearestCrossingCountsAndAMissFails) {
  // The outline folds back: the ray straight down crosses y = 1 first,
  // then y = 3.
  const OutlinePoints folded = {{-5.0, 1.0}, {5.0, 1.0}, {5.0, 3.0}, {-5.0, 3.0}};
  OutlinePoints points;
  ASSERT_TRUE(OutlineRayPoints(folded, {0.0, 0.0}, {-1.0, 0.0}, {0.0, 1.0}, {90.0}, &points));
  EXPECT_NEAR(points[0].second, 1.0, 1e-9);
  // Above the eye line nothing is met; nor by any ray of a one-point outline.
  EXPECT_FALSE(OutlineRayPoints(kCorner, {0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {-45.0}, &points));
  EXPECT_FALSE(OutlineRayPoints({{-3.0, 1.0}}, {0.0, 0.0}, {-1.0, 0.0}, {0.0, 1.0}, {45.0},
                                &points));
}

TEST(OutlineRays, AnglesTurnEvenlyTowardsStraightDown) {
  const std::vector<double> right = OutlineRayAngles(26.0, 10, 9);
  const std::vector<double> left = OutlineRayAngles(26.0, 10, 10);
  ASSERT_EQ(right.size(), 10u);
  ASSERT_EQ(left.size(), 10u);
  EXPECT_DOUBLE_EQ(right.front(), 26.0);
  EXPECT_DOUBLE_EQ(right.back(), 90.0);
  EXPECT_DOUBLE_EQ(left.back(), 83.6);  // one turn short of the right side's last point
}

}  // namespace
