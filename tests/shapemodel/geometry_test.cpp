// Similarity alignment, contour normals and the shape-constraint helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/error_model.h"
#include "foundation/float_vector_test_util.h"
#include "shapemodel/contour_normals.h"
#include "shapemodel/shape_constraint.h"
#include "shapemodel/similarity_alignment.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::CaughtCode;

using qvzep_test::MakeVector;

// Targets are built from a known pose and AlignSimilarity must recover it. It moves the model
// vectors in place and returns scale, angle and shift, so both the pose and the moved points are
// checked.
TEST(AlignSimilarity, RecoversRotationScaleAndShift) {
  struct Case {
    float degrees;
    float scale;
    float tx;
    float ty;
    float angle;           // expected pose angle
    float expectedScale;   // expected pose scale
  };
  const float pi = 3.14159265f;
  const Case cases[] = {
      {30.0f, 2.0f, 5.0f, -7.0f, pi / 6.0f, 2.0f},
      {90.0f, 2.0f, 1.0f, 2.0f, pi / 2.0f, 2.0f},   // a = 0: scale from b
      {-90.0f, 3.0f, 0.0f, 0.0f, -pi / 2.0f, 3.0f},
      {180.0f, 1.0f, 4.0f, 4.0f, 0.0f, -1.0f},      // the same matrix, angle 0
  };
  const QVFloatVector x = MakeVector({0, 10, 10, 0, 3});
  const QVFloatVector y = MakeVector({0, 0, 10, 10, 4});
  for (const Case& c : cases) {
    // For 30 degrees, scale 2 and shift (5, -7), the point (10, 0) goes to (2 * 8.660 + 5, 2 * 5 -
    // 7) = (22.32, 3). The trigonometry runs in double and is rounded to float once, well inside
    // the tolerances below.
    const double t = c.degrees * 3.14159265358979 / 180.0;
    QVFloatVector tx(5, false), ty(5, false);
    for (int i = 0; i < 5; ++i) {
      tx.data[i] = static_cast<float>(c.scale * (std::cos(t) * x.data[i] - std::sin(t) * y.data[i]) + c.tx);
      ty.data[i] = static_cast<float>(c.scale * (std::sin(t) * x.data[i] + std::cos(t) * y.data[i]) + c.ty);
    }
    // The call overwrites the model, so each case works on copies and x and y stay intact for the
    // next one.
    QVFloatVector mx(x), my(y), w(5, false);
    w.Fill(1.0f);
    const SimilarityPose pose = AlignSimilarity(tx, ty, mx, my, w);
    EXPECT_NEAR(pose.scale, c.expectedScale, 1e-4) << c.degrees;
    EXPECT_NEAR(pose.angle, c.angle, 1e-4) << c.degrees;
    EXPECT_NEAR(pose.tx, c.tx, 1e-3) << c.degrees;
    EXPECT_NEAR(pose.ty, c.ty, 1e-3) << c.degrees;
    // A pose can be written in two ways, as the 180 degree row shows, but the moved points must
    // land on the target in either form.
    for (int i = 0; i < 5; ++i) {
      EXPECT_NEAR(mx.data[i], tx.data[i], 1e-3) << c.degrees;
      EXPECT_NEAR(my.data[i], ty.data[i], 1e-3) << c.degrees;
    }
  }
}

// Two ways to leave the pose undetermined: no weight on any point, and a model without extent.
TEST(AlignSimilarity, SingularSystemsRaiseDegenerate) {
  const QVFloatVector x = MakeVector({0, 10, 10});
  const QVFloatVector y = MakeVector({0, 0, 10});
  QVFloatVector mx(x), my(y);
  const QVFloatVector zero(3, true);
  EXPECT_EQ(CaughtCode([&] { AlignSimilarity(x, y, mx, my, zero); }), ZEP_ERR_DEGENERATE);
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_DEGENERATE);
  // All three model points lie at (5, 2). Every rotation and scale about that point gives the same
  // image, so no unique pose exists although the weights are all 1.
  QVFloatVector px = MakeVector({5, 5, 5}), py = MakeVector({2, 2, 2});
  const QVFloatVector ones = MakeVector({1, 1, 1});
  EXPECT_EQ(CaughtCode([&] { AlignSimilarity(x, y, px, py, ones); }), ZEP_ERR_DEGENERATE);
}

TEST(ContourNormals, ClosedAndOpenContours) {
  // A closed triangle: each point takes the mean of its sides' normals.
  const QVFloatVector x = MakeVector({0, 4, 0});
  const QVFloatVector y = MakeVector({0, 0, 4});
  QVFloatVector ax, ay, bx, by, tx, ty;
  // The a outputs lie the given reach (here 2) along the normal from each point and the b outputs
  // the same distance against it. The last argument is 0 for a closed contour and 1 for an open
  // one.
  ASSERT_EQ(ContourNormals(x, y, ax, ay, bx, by, tx, ty, 2.0f, 0), 3);
  // Point 0: side (2 -> 0) has normal (1, 0), side (0 -> 1) normal (0, 1).
  const float h = std::sqrt(0.5f);
  // The mean of (1, 0) and (0, 1), brought to unit length, is (0.7071, 0.7071). Times 2 that puts
  // a at (1.414, 1.414), since point 0 is the origin.
  EXPECT_NEAR(ax.data[0], 2.0f * h, 1e-5);
  EXPECT_NEAR(ay.data[0], 2.0f * h, 1e-5);
  EXPECT_NEAR(bx.data[0], -2.0f * h, 1e-5);
  EXPECT_NEAR(tx.data[0], h, 1e-5);  // T = (N.y, -N.x)
  EXPECT_NEAR(ty.data[0], -h, 1e-5);
  // Open: the ends take their single segment.
  ContourNormals(x, y, ax, ay, bx, by, tx, ty, 1.0f, 1);
  // Without the closing side, point 0 has just the segment (0,0) -> (4,0), whose normal is (0, 1).
  EXPECT_NEAR(ax.data[0], 0.0f, 1e-6);
  EXPECT_NEAR(ay.data[0], 1.0f, 1e-6);
  const float d = std::sqrt(0.5f);
  EXPECT_NEAR(ax.data[2] - x.data[2], -d, 1e-6);  // segment (4,0) -> (0,4): normal (-1,-1)/sqrt2
  EXPECT_NEAR(ay.data[2] - y.data[2], -d, 1e-6);
}

// A segment of length 0 has no direction, and normalising it or a zero sum would divide by zero.
// The tangents must still come out finite and of length 1.
TEST(ContourNormals, CoincidentPointsGiveFiniteNormals) {
  struct Case {
    QVFloatVector x;
    QVFloatVector y;
    int32_t open;
  };
  const Case cases[] = {
      {MakeVector({3, 3, 3}), MakeVector({1, 1, 1}), 0},
      {MakeVector({3, 3, 3}), MakeVector({1, 1, 1}), 1},
      {MakeVector({0, 0, 5, 5}), MakeVector({0, 0, 0, 0}), 1},   // a repeated first point
      {MakeVector({0, 5, 5, 0}), MakeVector({0, 0, 0, 0}), 0},   // normals that cancel
  };
  for (const Case& c : cases) {
    QVFloatVector ax, ay, bx, by, tx, ty;
    ContourNormals(c.x, c.y, ax, ay, bx, by, tx, ty, 3.0f, c.open);
    for (int32_t i = 0; i < c.x.count; ++i) {
      ASSERT_TRUE(std::isfinite(tx.data[i]) && std::isfinite(ty.data[i]));
      EXPECT_NEAR(std::hypot(tx.data[i], ty.data[i]), 1.0f, 1e-5);
      EXPECT_TRUE(std::isfinite(ax.data[i]) && std::isfinite(by.data[i]));
    }
  }
  // The repeated first point takes the normal of the first proper segment.
  QVFloatVector ax, ay, bx, by, tx, ty;
  // Segment 0 -> 1 has no length, so points 0 and 1 both use (0,0) -> (5,0) with normal (0, 1). At
  // reach 1 this gives ay = 0 + 1.
  ContourNormals(MakeVector({0, 0, 5}), MakeVector({0, 0, 0}), ax, ay, bx, by, tx, ty, 1.0f, 1);
  EXPECT_NEAR(ay.data[0], 1.0f, 1e-6);
  EXPECT_NEAR(ay.data[1], 1.0f, 1e-6);
}

TEST(ShapeConstraint, NormLimitAndRobustWeights) {
  const QVFloatVector lambda = MakeVector({4, 1});
  // The norm is the root of the sum of b squared over lambda: 72 / 4 + 18 / 1 = 36, root 6.
  QVFloatVector b = MakeVector({6 * 2 * std::sqrt(0.5f), 6 * std::sqrt(0.5f)});  // norm 6
  EXPECT_NEAR(ShapeParameterNorm(b, lambda), 6.0f, 1e-5);
  // LimitShapeParameters works in place, so the starting values are kept for comparison.
  const float before[2] = {b.data[0], b.data[1]};
  // Norm 6 against limit 3 scales every parameter by 3 / 6, which keeps the direction of b.
  LimitShapeParameters(b.data, 2, lambda, 3.0f);
  EXPECT_NEAR(b.data[0], before[0] / 2, 1e-5);
  EXPECT_NEAR(b.data[1], before[1] / 2, 1e-5);
  LimitShapeParameters(b.data, 2, lambda, 3.0f);  // at the limit: unchanged
  EXPECT_NEAR(b.data[0], before[0] / 2, 1e-5);
  QVFloatVector w;
  // The weight is 1 / (1 + d * d / (c * c)) for a residual of length d and c = 2: d = 4 gives 1 /
  // (1 + 16 / 4) = 1/5 and d = 6 gives 1 / (1 + 36 / 4) = 1/10. The empty w is sized by the call.
  RobustWeights(w, MakeVector({0, 4, 0}), MakeVector({0, 0, 6}), 2.0f);
  EXPECT_FLOAT_EQ(w.data[0], 1.0f);
  EXPECT_FLOAT_EQ(w.data[1], 1.0f / 5.0f);
  EXPECT_FLOAT_EQ(w.data[2], 1.0f / 10.0f);
}

}  // namespace
