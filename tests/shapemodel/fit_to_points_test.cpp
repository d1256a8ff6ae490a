// FitToPoints: the shape model fitted to pinned points.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/error_model.h"
#include "shapemodel/search_fixtures.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::CaughtCode;

// An irregular shape of 12 points with two modes orthogonal to the
// similarity transforms of its centred mean.
void SetOrthogonalModel(ZEPShapeModelSearch& e, const std::vector<float>& eigenvalues) {
  // The modes must have no part in a shift, turn or scaling of the mean. Otherwise the pose could
  // absorb some of a mode, and the test could not expect one exact set of parameters back.
  const int32_t n = 12;
  std::vector<float> mean(2 * n);
  for (int32_t i = 0; i < n; ++i) {
    const double t = 2.0 * 3.14159265358979 * i / n;
    // The sine term alone repeats every 120 degrees; i % 5 breaks that symmetry. For i = 1, t is
    // 30 degrees and r = 30 + 6 + 2 = 38.
    const double r = 30.0 + 6.0 * std::sin(3.0 * t) + 2.0 * (i % 5);
    mean[i] = static_cast<float>(r * std::cos(t));
    mean[n + i] = static_cast<float>(r * std::sin(t));
  }
  double mx = 0, my = 0;
  for (int32_t i = 0; i < n; ++i) {
    mx += mean[i];
    my += mean[n + i];
  }
  // Coordinates are stored as all x, then all y, so a shift along one axis is a vector of ones in
  // one half and zeros in the other.
  std::vector<float> centred = mean, rotated(2 * n), ones(2 * n, 0.0f), onesY(2 * n, 0.0f);
  for (int32_t i = 0; i < n; ++i) {
    centred[i] -= static_cast<float>(mx / n);
    centred[n + i] -= static_cast<float>(my / n);
  }
  for (int32_t i = 0; i < n; ++i) {
    // A quarter turn, (x, y) to (-y, x), is the direction in which a small rotation moves the
    // points; the centred shape itself is the direction of scaling.
    rotated[i] = -centred[n + i];
    rotated[n + i] = centred[i];
    ones[i] = 1.0f;
    onesY[n + i] = 1.0f;
  }
  // Orthonormal basis of the similarity subspace, then two modes outside it.
  std::vector<std::vector<float>> basis;
  // v is a copy, so the subtractions leave the source vectors unchanged.
  for (std::vector<float> v : {centred, rotated, ones, onesY}) {
    for (const auto& u : basis) v = qvzep_test::Without(v, u);
    basis.push_back(qvzep_test::Unit(v));
  }
  std::vector<std::vector<float>> modes;
  for (int32_t k = 0; k < 2; ++k) {
    std::vector<float> v(2 * n);
    for (int32_t i = 0; i < 2 * n; ++i) v[i] = static_cast<float>(std::sin(1.3 * (i + 1) * (k + 2)));
    for (const auto& u : basis) v = qvzep_test::Without(v, u);
    v = qvzep_test::Unit(v);
    // Joining the basis makes the second mode orthogonal to the first as well.
    basis.push_back(v);
    modes.push_back(v);
  }
  qvzep_test::SetShapeModel(e, mean, modes, eigenvalues);
}

TEST(FitToPoints, RecoversTheShapeParameters) {
  ZEPShapeModelSearch e;
  SetOrthogonalModel(e, {4.0f, 1.0f});
  const int32_t n = 12;
  const float b[2] = {2.0f, -0.5f};  // (1 sigma, -0.5 sigma)
  // The target: a similarity (30 degrees, scale 1.5, shift) of mean + modes b.
  const double angle = 3.14159265358979 / 6.0, scale = 1.5;
  // Rotation and scale act about the centroid. The modes sum to zero on each axis, so the target's
  // centroid is the shift itself, (100, 50).
  const float mx = e.meanX.Mean(), my = e.meanY.Mean();
  e.pinnedX.Resize(n, false);
  e.pinnedY.Resize(n, false);
  e.pinnedIndex.Resize(n, false);
  for (int32_t i = 0; i < n; ++i) {
    const double x = e.meanX.data[i] - mx + b[0] * e.modes(i, 0) + b[1] * e.modes(i, 1);
    const double y = e.meanY.data[i] - my + b[0] * e.modes(n + i, 0) + b[1] * e.modes(n + i, 1);
    e.pinnedX.data[i] = static_cast<float>(scale * (std::cos(angle) * x - std::sin(angle) * y) + 100.0);
    e.pinnedY.data[i] = static_cast<float>(scale * (std::sin(angle) * x + std::cos(angle) * y) + 50.0);
    e.pinnedIndex.data[i] = static_cast<float>(i);
  }
  e.iterationsPerLevel = 5;
  const ShapeFit fit = e.FitToPoints();
  ASSERT_EQ(fit.b.count, 2);
  // The parameters come back in model units, not in sigmas: 2.0 for one sigma of eigenvalue 4.
  EXPECT_NEAR(fit.b.data[0], b[0], 1e-3);
  EXPECT_NEAR(fit.b.data[1], b[1], 1e-3);
  EXPECT_NEAR(fit.pose.scale, scale, 1e-4);
  EXPECT_NEAR(fit.pose.angle, angle, 1e-4);
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_NEAR(e.resultX.data[i], e.pinnedX.data[i], 2e-3);
    EXPECT_NEAR(e.resultY.data[i], e.pinnedY.data[i], 2e-3);
  }
  // The result serves as a start pose.
  e.fit.b.Resize(2, false);
  e.fit.CopyFrom(fit);
  EXPECT_EQ(e.fit.b.data[1], fit.b.data[1]);
}

TEST(FitToPoints, RefusesWhatCannotFit) {
  ZEPShapeModelSearch e;
  SetOrthogonalModel(e, {4.0f, 1.0f});
  e.iterationsPerLevel = 0;
  EXPECT_EQ(CaughtCode([&] { e.FitToPoints(); }), ZEP_ERR_INVALID_STATE);
  e.iterationsPerLevel = 1;
  e.pinnedIndex.data[0] = -1.0f;
  EXPECT_EQ(CaughtCode([&] { e.FitToPoints(); }), ZEP_ERR_SIZE_MISMATCH);
  // The valid indices are 0 to 11, so 12 is the first one past the end.
  e.pinnedIndex.data[0] = 12.0f;
  EXPECT_EQ(CaughtCode([&] { e.FitToPoints(); }), ZEP_ERR_SIZE_MISMATCH);
  // One pinned point cannot fix a similarity.
  e.pinnedIndex.data[0] = 3.0f;
  // A similarity has four unknowns, and one point gives only two equations.
  EXPECT_EQ(CaughtCode([&] { e.FitToPoints(); }), ZEP_ERR_DEGENERATE);
  ZEPShapeModelSearch empty;
  EXPECT_EQ(CaughtCode([&] { empty.FitToPoints(); }), ZEP_ERR_SIZE_MISMATCH);
}

}  // namespace
