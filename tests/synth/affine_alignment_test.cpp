// qvzep-eval's affine alignment: a head stretched, sheared, turned and
// moved is carried back exactly onto the person's points, the best fit
// of noisy points leaves only the noise, and point lists that fix no 3D
// map are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "affine_alignment.h"

namespace {

using qvzep_eval::AffineMap;
using qvzep_eval::AlignAffine;
using synth::Vec3;

// Eight points of a head-sized box, not in one plane.
std::vector<Vec3> Corners() {
  std::vector<Vec3> points;
  for (double x : {-7.0, 7.0}) {
    for (double y : {-10.0, 12.0}) {
      for (double z : {-5.0, 9.0}) points.push_back({x, y, z});
    }
  }
  points.push_back({0.5, 1.0, 10.0});
  return points;
}

double Distance(Vec3 a, Vec3 b) { return std::sqrt(synth::Dot(a - b, a - b)); }

TEST(AffineAlignment, CarriesMappedPointsBack) {
  struct Case {
    const char* what;
    double m[3][4];
  };
  const Case cases[] = {
      {"identity", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}},
      {"narrower head: x stretched by 1.15", {{1.15, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}},
      {"similarity: turned 30 degrees about y, scaled, moved",
       {{0.866 * 1.2, 0, 0.5 * 1.2, 3}, {0, 1.2, 0, -2}, {-0.5 * 1.2, 0, 0.866 * 1.2, 40}}},
      {"sheared and stretched", {{1.1, 0.2, 0, 1}, {0.05, 0.9, 0.1, 0}, {0, -0.3, 1.3, -5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AffineMap truth;
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 4; ++k) truth.m[r][k] = c.m[r][k];
    }
    const std::vector<Vec3> from = Corners();
    std::vector<Vec3> to;
    for (const Vec3& p : from) to.push_back(truth.Apply(p));
    AffineMap found;
    ASSERT_TRUE(AlignAffine(from, to, &found));
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(found.m[r][k], c.m[r][k], 1e-9) << r << ", " << k;
    }
    const Vec3 elsewhere{2, -3, 4};
    EXPECT_LT(Distance(found.Apply(elsewhere), truth.Apply(elsewhere)), 1e-9);
  }
}

TEST(AffineAlignment, LeastSquaresLeavesOnlyTheNoise) {
  // Alternating offsets along z of +-0.1 that no affine map can explain
  // (they do not vary linearly over the points): the fit keeps the shift
  // and leaves residuals of at most about the offsets.
  const std::vector<Vec3> from = Corners();
  std::vector<Vec3> to;
  for (size_t i = 0; i < from.size(); ++i) {
    to.push_back(from[i] + Vec3{5, 0, (i % 3 == 0) ? 0.1 : -0.1});
  }
  AffineMap found;
  ASSERT_TRUE(AlignAffine(from, to, &found));
  double worst = 0;
  for (size_t i = 0; i < from.size(); ++i) worst = std::max(worst, Distance(found.Apply(from[i]), to[i]));
  EXPECT_LT(worst, 0.2);
  EXPECT_NEAR(found.m[0][0], 1.0, 0.02);
  EXPECT_NEAR(found.m[0][3], 5.0, 0.1);
}

TEST(AffineAlignment, RefusesPointsThatFixNoMap) {
  struct Case {
    const char* what;
    std::vector<Vec3> from;
  };
  const Case cases[] = {
      {"three points", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
      {"points in one plane", {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {1, 1, 2}, {3, 5, 2}}},
      {"points on one line", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Vec3> to;
    for (const Vec3& p : c.from) to.push_back(p * 2.0);
    AffineMap found;
    found.m[0][3] = 99;
    EXPECT_FALSE(AlignAffine(c.from, to, &found));
    const Vec3 p{1, 2, 3};
    EXPECT_LT(Distance(found.Apply(p), p), 1e-12) << "the identity on refusal";
  }
  AffineMap found;
  EXPECT_FALSE(AlignAffine(Corners(), std::vector<Vec3>(3), &found)) << "lists of other lengths";
}

}  // namespace
