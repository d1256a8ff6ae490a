// The fit statistics of a contour for any points: a copy of the target
// turned and scaled gives back that angle and scale, a person's true
// statistics are the reference of the truth criterion, and mismatched
// point counts are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "modeltrain/contour_fit_statistics.h"

namespace {

using modeltrain::FitStatistics;

// An asymmetric open contour, not centred on the origin.
const double kShapeX[] = {10, 14, 19, 25, 28, 26, 21, 15};
const double kShapeY[] = {40, 33, 30, 31, 37, 45, 50, 52};
constexpr int kCount = 8;

QVFloatVector Target(const double* v) {
  QVFloatVector out(kCount, false);
  for (int i = 0; i < kCount; ++i) out.data[i] = static_cast<float>(v[i]);
  return out;
}

TEST(ContourFitStatistics, TurnedAndScaledCopiesGiveTheirAngleAndScale) {
  struct Case {
    double angle, scale, shiftX, shiftY;
  };
  // Points are the target turned by -angle and scaled by 1 / scale (about
  // any centre): aligning them back onto the target takes angle and scale.
  const Case cases[] = {{0, 1, 0, 0}, {0.1, 1, 5, -3}, {-0.2, 1, 0, 0},
                        {0, 1.25, 40, 2}, {0.05, 0.8, -7, 9}};
  const QVFloatVector tx = Target(kShapeX), ty = Target(kShapeY);
  for (const Case& c : cases) {
    std::vector<double> x(kCount), y(kCount);
    const double cs = std::cos(-c.angle) / c.scale, sn = std::sin(-c.angle) / c.scale;
    for (int i = 0; i < kCount; ++i) {
      x[i] = cs * kShapeX[i] - sn * kShapeY[i] + c.shiftX;
      y[i] = sn * kShapeX[i] + cs * kShapeY[i] + c.shiftY;
    }
    FitStatistics s;
    ASSERT_TRUE(modeltrain::StatisticsAgainst(tx, ty, x, y, &s));
    EXPECT_NEAR(s.angle, c.angle, 1e-4) << c.angle << " " << c.scale;
    EXPECT_NEAR(s.scale, c.scale, 1e-4) << c.angle << " " << c.scale;
    EXPECT_NEAR(s.scaleError, std::fabs(1.0 - c.scale), 1e-4) << c.angle << " " << c.scale;
  }
}

TEST(ContourFitStatistics, TheTruthIsTheReference) {
  struct Case {
    float fitAngle, fitScaleError, truthAngle, truthScaleError;
    bool match;
  };
  // A tilted or large person: statistics far from 0 that match the
  // truth's pass; small statistics that do not match the truth's fail.
  const Case cases[] = {
      {0.12f, 0.20f, 0.10f, 0.18f, true},   {0.0f, 0.0f, 0.0f, 0.0f, true},
      {0.0f, 0.0f, 0.08f, 0.0f, false},     {0.0f, 0.01f, 0.0f, 0.07f, false},
      {-0.03f, 0.0f, 0.03f, 0.0f, false},   {0.049f, 0.0f, 0.0f, 0.0f, true},
      {0.0f, 0.049f, 0.0f, 0.0f, true},     {0.0f, 0.0f, 0.0f, 0.051f, false},
  };
  for (const Case& c : cases) {
    FitStatistics fit, truth;
    fit.angle = c.fitAngle;
    fit.scaleError = c.fitScaleError;
    truth.angle = c.truthAngle;
    truth.scaleError = c.truthScaleError;
    EXPECT_EQ(modeltrain::StatisticsMatchTruth(fit, truth, 0.05f), c.match)
        << c.fitAngle << " " << c.fitScaleError << " " << c.truthAngle << " "
        << c.truthScaleError;
  }
}

TEST(ContourFitStatistics, MismatchedCountsAreRefused) {
  const QVFloatVector tx = Target(kShapeX), ty = Target(kShapeY);
  const std::vector<double> x(kShapeX, kShapeX + kCount), y(kShapeY, kShapeY + kCount);
  FitStatistics s;
  s.angle = 7.0f;
  EXPECT_FALSE(modeltrain::StatisticsAgainst(tx, ty, std::vector<double>(x.begin(), x.end() - 1),
                                             std::vector<double>(y.begin(), y.end() - 1), &s));
  EXPECT_FALSE(modeltrain::StatisticsAgainst(tx, ty, x, std::vector<double>(), &s));
  EXPECT_FALSE(modeltrain::StatisticsAgainst(QVFloatVector(), QVFloatVector(),
                                             std::vector<double>(), std::vector<double>(), &s));
  EXPECT_EQ(s.angle, 7.0f);
}

}  // namespace
