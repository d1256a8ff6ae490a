// Shape sections from example shapes: Procrustes alignment and principal
// components.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "modeltrain/shape_statistics.h"

namespace {

using modeltrain::ShapeSectionData;
using modeltrain::TrainShapeSection;

// A square of 4 points, stretched in x by (1 + a), turned by angle, scaled
// by s and moved by (tx, ty): x's then y's.
std::vector<float> Example(double a, double angle, double s, double tx, double ty) {
  const double px[4] = {-10, 10, 10, -10}, py[4] = {-10, -10, 10, 10};
  std::vector<float> shape(8);
  for (int i = 0; i < 4; ++i) {
    const double x = px[i] * (1.0 + a), y = py[i];
    shape[i] = static_cast<float>(s * (std::cos(angle) * x - std::sin(angle) * y) + tx);
    shape[4 + i] = static_cast<float>(s * (std::sin(angle) * x + std::cos(angle) * y) + ty);
  }
  return shape;
}

// Examples that differ by a stretch and by their poses: one main mode, the
// change of aspect (the similarity alignment takes out the change of size);
// the mean at the average pose (its centroid the examples' mean centroid).
TEST(ShapeStatistics, OneVaryingDirectionGivesOneUnitMode) {
  std::vector<std::vector<float>> shapes;
  const double stretch[6] = {-0.2, -0.1, 0.0, 0.05, 0.1, 0.15};
  for (int e = 0; e < 6; ++e) {
    shapes.push_back(Example(stretch[e], 0.05 * (e - 2), 1.0 + 0.04 * e, 100.0 + e, 50.0 - 2 * e));
  }
  ShapeSectionData data;
  std::string error;
  ASSERT_TRUE(TrainShapeSection(shapes, &data, &error)) << error;
  ASSERT_EQ(data.mean.size(), 8u);
  ASSERT_GE(data.Modes(), 1);
  EXPECT_GT(data.eigenvalues[0], 1.0f);
  for (int k = 1; k < data.Modes(); ++k) {
    EXPECT_LE(data.eigenvalues[k], data.eigenvalues[k - 1]);
    EXPECT_LT(data.eigenvalues[k], 1e-2f * data.eigenvalues[0]);
  }
  double norm = 0;
  for (int i = 0; i < 8; ++i) norm += data.eigenvectors[i] * data.eigenvectors[i];
  EXPECT_NEAR(norm, 1.0, 1e-5);
  double cx = 0, cy = 0, mx = 0, my = 0;
  for (const std::vector<float>& s : shapes) {
    for (int i = 0; i < 4; ++i) {
      cx += s[i] / 24.0;
      cy += s[4 + i] / 24.0;
    }
  }
  for (int i = 0; i < 4; ++i) {
    mx += data.mean[i] / 4.0;
    my += data.mean[4 + i] / 4.0;
  }
  EXPECT_NEAR(mx, cx, 1e-2);
  EXPECT_NEAR(my, cy, 1e-2);
  // The aspect direction of the mean: x's out, y's in.
  std::vector<double> aspect(8);
  double aspectNorm = 0, dot = 0;
  for (int i = 0; i < 4; ++i) {
    aspect[i] = data.mean[i] - mx;
    aspect[4 + i] = -(data.mean[4 + i] - my);
  }
  for (double a : aspect) aspectNorm += a * a;
  for (int i = 0; i < 8; ++i) dot += aspect[i] * data.eigenvectors[i];
  EXPECT_GT(std::fabs(dot) / std::sqrt(aspectNorm), 0.98);
}

TEST(ShapeStatistics, RefusesTooFewOrUnequalExamples) {
  ShapeSectionData data;
  std::string error;
  EXPECT_FALSE(TrainShapeSection({Example(0, 0, 1, 0, 0), Example(0.1, 0, 1, 0, 0)}, &data, &error));
  std::vector<float> short_ = {1, 2, 3, 4};
  EXPECT_FALSE(TrainShapeSection({Example(0, 0, 1, 0, 0), Example(0.1, 0, 1, 0, 0), short_}, &data,
                                 &error));
}

}  // namespace
