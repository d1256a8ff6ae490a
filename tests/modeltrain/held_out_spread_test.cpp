// Leave-one-out norms of shape sections and the widening of their
// eigenvalues to a search's Mahalanobis limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "modeltrain/held_out_spread.h"

namespace {

using modeltrain::LeaveOneOutNorms;
using modeltrain::ParameterNorm;
using modeltrain::ShapeSectionData;
using modeltrain::TrainShapeSection;
using modeltrain::UsedModeCount;
using modeltrain::WidenToHeldOutShapes;

// Six points of an irregular outline with two independent bends (a and b),
// turned by angle, scaled by s and moved by (tx, ty): x's then y's.
std::vector<float> Example(double a, double b, double angle, double s, double tx, double ty) {
  const double px[6] = {-12, 0, 11, 14, 3, -9}, py[6] = {-8, -13, -6, 7, 12, 6};
  std::vector<float> shape(12);
  for (int i = 0; i < 6; ++i) {
    const double x = px[i] + a * (i % 2 == 0 ? 1.0 : -1.0);
    const double y = py[i] + b * (i < 3 ? 1.0 : -0.5) * (i == 1 || i == 4 ? 2.0 : 1.0);
    shape[i] = static_cast<float>(s * (std::cos(angle) * x - std::sin(angle) * y) + tx);
    shape[6 + i] = static_cast<float>(s * (std::sin(angle) * x + std::cos(angle) * y) + ty);
  }
  return shape;
}

std::vector<std::vector<float>> Examples() {
  const double a[8] = {-1.5, -0.8, 0.0, 0.4, 1.1, 2.0, -0.3, 0.9};
  const double b[8] = {0.6, -1.2, 1.5, -0.4, 0.2, -0.9, 1.0, -1.7};
  std::vector<std::vector<float>> shapes;
  for (int e = 0; e < 8; ++e) {
    shapes.push_back(Example(a[e], b[e], 0.03 * (e - 3), 1.0 + 0.05 * e, 200.0 + 3 * e, 90.0 - e));
  }
  return shapes;
}

TEST(HeldOutSpread, UsedModeCountFollowsTheReadersRule) {
  const struct {
    std::vector<float> eigenvalues;
    float fraction;
    int expected;
  } cases[] = {
      {{}, 0.98f, 0},                // nothing to use
      {{5.0f}, 0.98f, 1},            // a single mode is used whole
      {{99.0f, 0.5f, 0.5f}, 0.98f, 2},  // index 0 is never tested: at least 2
      {{8.0f, 1.0f, 1.0f}, 0.98f, 3},   // 0.9 then 1.0
      {{6.0f, 2.0f, 1.0f, 1.0f}, 0.75f, 2},
      {{6.0f, 2.0f, 1.0f, 1.0f}, 0.85f, 3},
      {{1.0f, 1.0f, 1.0f}, 1.5f, 3},    // a fraction never reached: all of them
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UsedModeCount(c.eigenvalues, c.fraction), c.expected)
        << c.eigenvalues.size() << " eigenvalues, fraction " << c.fraction;
  }
}

// Against the section trained on them, the examples' squared norms over the
// two modes of their bends average (n - 1) / n times 2 (the covariance is
// taken over n - 1; within a tenth, the section aligning onto its reference
// pose rather than onto its mean), the mean shape has norm 0, and a pose change of a shape does
// not change its norm.
TEST(HeldOutSpread, ParameterNormMatchesTheSectionsOwnSpreadAndIgnoresPose) {
  const std::vector<std::vector<float>> shapes = Examples();
  ShapeSectionData section;
  std::string error;
  ASSERT_TRUE(TrainShapeSection(shapes, &section, &error)) << error;
  // The two bends (the modes after them hold what the alignment leaves of
  // the poses).
  const int modes = 2;
  ASSERT_GE(section.Modes(), modes);
  double sum = 0;
  for (const std::vector<float>& s : shapes) {
    const double norm = ParameterNorm(section, s, modes);
    sum += norm * norm;
  }
  const double n = static_cast<double>(shapes.size());
  EXPECT_NEAR(sum / n, (n - 1.0) / n * modes, 0.1 * modes);
  EXPECT_NEAR(ParameterNorm(section, section.mean, modes), 0.0, 1e-3);
  const std::vector<float> a = Example(1.3, -0.7, 0.0, 1.0, 0.0, 0.0);
  const std::vector<float> b = Example(1.3, -0.7, 0.4, 1.7, -40.0, 25.0);
  EXPECT_NEAR(ParameterNorm(section, a, modes), ParameterNorm(section, b, modes), 1e-3);
}

// Widening: with a limit below the largest held-out norm the eigenvalues
// grow by (largest / limit)^2, so the largest left-out example sits on the
// limit; the modes and the used mode count stay; a limit above every
// held-out norm leaves the section as it was.
TEST(HeldOutSpread, WideningPutsTheFarthestLeftOutExampleOnTheLimit) {
  const std::vector<std::vector<float>> shapes = Examples();
  std::string error;
  std::vector<double> norms;
  ASSERT_TRUE(LeaveOneOutNorms(shapes, 0.98f, &norms, &error)) << error;
  ASSERT_EQ(norms.size(), shapes.size());
  const double largest = *std::max_element(norms.begin(), norms.end());
  ASSERT_GT(largest, 0.5);

  ShapeSectionData trained;
  ASSERT_TRUE(TrainShapeSection(shapes, &trained, &error)) << error;
  const struct {
    float limit;
    double factor;
  } cases[] = {
      {static_cast<float>(largest / 2.0), 4.0},
      {static_cast<float>(largest * 2.0), 1.0},
  };
  for (const auto& c : cases) {
    ShapeSectionData section = trained;
    const double factor = WidenToHeldOutShapes(shapes, 0.98f, c.limit, &section, &error);
    EXPECT_NEAR(factor, c.factor, 1e-4 * c.factor) << "limit " << c.limit;
    ASSERT_EQ(section.Modes(), trained.Modes());
    for (int k = 0; k < section.Modes(); ++k) {
      EXPECT_NEAR(section.eigenvalues[k], trained.eigenvalues[k] * c.factor,
                  1e-5 * trained.eigenvalues[k] * c.factor);
    }
    EXPECT_EQ(section.eigenvectors, trained.eigenvectors);
    EXPECT_EQ(section.mean, trained.mean);
    EXPECT_EQ(UsedModeCount(section.eigenvalues, 0.98f), UsedModeCount(trained.eigenvalues, 0.98f));
  }
}

TEST(HeldOutSpread, TooFewExamplesForTheLeftOutModelsFail) {
  const std::vector<std::vector<float>> all = Examples();
  const std::vector<std::vector<float>> shapes(all.begin(), all.begin() + 3);
  std::vector<double> norms;
  std::string error;
  EXPECT_FALSE(LeaveOneOutNorms(shapes, 0.98f, &norms, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
