// Template choice of the side analysis: point subsets, the nearest-row snap,
// the choice of the best example outline and the rebuilding of the shape
// around it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"
#include "support/image_fixtures.h"

using qvzep_test::CaughtCode;

namespace {

constexpr int32_t kPoints = 92;
constexpr int32_t kSamples = 100;
// The longer outline, in its order along the curve; 91 lies between 90 and
// 45.
constexpr int32_t kCurve[] = {6,  7,  8,  9,  0,  10, 11, 87, 88, 89, 90, 91,
                              45, 12, 13, 35, 14, 44, 15, 16, 17, 18, 46, 1};

// A side shape: the curve points on an arc of radius 100 around (200, 200),
// every other point on a small grid inside it.
void MakeShape(QVFloatVector& xs, QVFloatVector& ys) {
  xs.Resize(kPoints, false);
  ys.Resize(kPoints, false);
  for (int32_t i = 0; i < kPoints; ++i) {
    xs.data[i] = 180.0f + static_cast<float>(i % 7) * 5.0f;
    ys.data[i] = 180.0f + static_cast<float>(i / 7) * 3.0f;
  }
  const int32_t n = static_cast<int32_t>(sizeof(kCurve) / sizeof(kCurve[0]));
  for (int32_t k = 0; k < n; ++k) {
    const float a = 0.2f + 4.0f * static_cast<float>(k) / static_cast<float>(n - 1);
    xs.data[kCurve[k]] = 200.0f + 100.0f * std::cos(a);
    ys.data[kCurve[k]] = 200.0f + 100.0f * std::sin(a);
  }
}

// (x, y) -> s R(angle) (x, y) + (tx, ty).
void Transform(const QVFloatVector& xs, const QVFloatVector& ys, float s, float angle, float tx,
               float ty, QVFloatVector& ox, QVFloatVector& oy) {
  ox.Resize(xs.count, false);
  oy.Resize(ys.count, false);
  const float c = std::cos(angle), d = std::sin(angle);
  for (int32_t i = 0; i < xs.count; ++i) {
    ox.data[i] = s * (c * xs.data[i] - d * ys.data[i]) + tx;
    oy.data[i] = s * (d * xs.data[i] + c * ys.data[i]) + ty;
  }
}

// One example: its row of the example matrix and its two polylines (the
// short and the long outline of the shape, resampled).
struct ExampleSet {
  QV_MATRIX examples;
  QV_MATRIX first[2];
  QV_MATRIX second[2];
};

void PutExample(ExampleSet& set, int32_t e, const QVFloatVector& xs, const QVFloatVector& ys) {
  for (int32_t i = 0; i < kPoints; ++i) {
    set.examples(e, i) = xs.data[i];
    set.examples(e, kPoints + i) = ys.data[i];
  }
  QVFloatVector shape(2 * kPoints, false);
  for (int32_t i = 0; i < kPoints; ++i) {
    shape.data[i] = xs.data[i];
    shape.data[kPoints + i] = ys.data[i];
  }
  const float shortOutline[] = {6, 7, 8, 9, 0, 10, 11, 87, 88, 89, 90, 12};
  const float longOutline[] = {6,  7,  8,  9,  0,  10, 11, 87, 88, 89, 90, 45,
                               12, 13, 35, 14, 44, 15, 16, 17, 18, 46, 1};
  QVFloatVector a(12, false), b(23, false);
  for (int32_t i = 0; i < 12; ++i) a.data[i] = shortOutline[i];
  for (int32_t i = 0; i < 23; ++i) b.data[i] = longOutline[i];
  ZEPColourModelFitter::ResamplePointSubset(shape, set.first[e], a, kSamples);
  ZEPColourModelFitter::ResamplePointSubset(shape, set.second[e], b, kSamples);
}

// Example 0: the shape turned, scaled and moved; example 1: a shape bent
// out of the arc.
ExampleSet MakeSet(const QVFloatVector& xs, const QVFloatVector& ys) {
  ExampleSet set;
  set.examples.Resize(2, 2 * kPoints, true);
  QVFloatVector ex, ey;
  Transform(xs, ys, 0.5f, 0.3f, 40.0f, -25.0f, ex, ey);
  PutExample(set, 0, ex, ey);
  QVFloatVector bx(xs), by(ys);
  for (int32_t k = 0; k < 12; ++k) by.data[kCurve[k]] += 40.0f;
  PutExample(set, 1, bx, by);
  return set;
}

TEST(TemplateChoiceTest, ResampleSubsetAndSnap) {
  // Points 2, 0 and 1 on a line: the polyline runs 2 -> 0 -> 1.
  QVFloatVector shape(6, false);
  const float values[6] = {10, 20, 0, 5, 5, 5};  // x's then y's
  for (int i = 0; i < 6; ++i) shape.data[i] = values[i];
  QVFloatVector numbers(3, false);
  numbers.data[0] = 2.9f;  // truncated to 2
  numbers.data[1] = 0;
  numbers.data[2] = 1;
  QV_MATRIX out;
  ZEPColourModelFitter::ResamplePointSubset(shape, out, numbers, 5);
  ASSERT_EQ(out.Rows(), 5);
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(out(i, 0), 5.0f * static_cast<float>(i), 1e-4f);
    EXPECT_NEAR(out(i, 1), 5.0f, 1e-4f);
  }
  numbers.data[2] = 3;  // beyond the shape's points
  EXPECT_EQ(CaughtCode([&] { ZEPColourModelFitter::ResamplePointSubset(shape, out, numbers, 5); }),
            ZEP_ERR_SIZE_MISMATCH);

  // Snap: two rows at the same distance, the first wins.
  QV_MATRIX rows(3, 2);
  const float r[6] = {9, 0, 0, 1, 2, 1};
  for (int i = 0; i < 6; ++i) rows.Data()[i] = r[i];
  QVFloatVector xs(2, true), ys(2, true);
  xs.data[1] = 1.0f;
  ys.data[1] = 1.0f;
  ZEPColourModelFitter::SnapToNearestPoint(rows, xs, ys, 1);
  EXPECT_EQ(xs.data[1], 0.0f);
  EXPECT_EQ(ys.data[1], 1.0f);
  EXPECT_EQ(xs.data[0], 0.0f);
  for (int32_t index : {-1, 2}) {
    EXPECT_EQ(CaughtCode([&] { ZEPColourModelFitter::SnapToNearestPoint(rows, xs, ys, index); }),
              ZEP_ERR_SIZE_MISMATCH);
  }
}

TEST(TemplateChoiceTest, ChoosesTheExampleOfTheSameOutline) {
  QVFloatVector xs, ys;
  MakeShape(xs, ys);
  const ExampleSet set = MakeSet(xs, ys);
  const QVFloatVector keptX(xs), keptY(ys);
  const float best =
      ZEPColourModelFitter::ChooseExampleShape(set.first, xs, ys, set.examples, nullptr, kSamples);
  EXPECT_LT(best, 0.5f);
  for (int32_t i = 0; i < kPoints; ++i) EXPECT_EQ(xs.data[i], keptX.data[i]);
  // Only the bent example: a large residual.
  QV_MATRIX onlyBent;
  onlyBent.Resize(1, 2 * kPoints, false);
  for (int32_t j = 0; j < 2 * kPoints; ++j) onlyBent(0, j) = set.examples(1, j);
  const float bent = ZEPColourModelFitter::ChooseExampleShape(&set.first[1], xs, ys, onlyBent,
                                                              nullptr, kSamples);
  EXPECT_GT(bent, 1000.0f);
}

TEST(TemplateChoiceTest, WithoutExamplesNothingChanges) {
  QVFloatVector xs, ys;
  MakeShape(xs, ys);
  const QVFloatVector keptX(xs);
  const QV_MATRIX none;
  EXPECT_EQ(ZEPColourModelFitter::ChooseExampleShape(nullptr, xs, ys, none, nullptr, kSamples),
            1e20f);
  EXPECT_EQ(
      ZEPColourModelFitter::ChooseExampleShapeFallback(nullptr, xs, ys, none, nullptr, kSamples),
      1e20f);
  for (int32_t i = 0; i < kPoints; ++i) EXPECT_EQ(xs.data[i], keptX.data[i]);
}

TEST(TemplateChoiceTest, FallbackRebuildsTheShapeAroundTheExample) {
  QVFloatVector xs, ys;
  MakeShape(xs, ys);
  ExampleSet set = MakeSet(xs, ys);
  // Point 0 of the example row (not of its outline) lies 3 units further
  // along its x (6 photo pixels at scale 0.5); point 91 of the current shape
  // lies inside the arc.
  set.examples(0, 0) += 3.0f;
  QVFloatVector cx(xs), cy(ys);
  cx.data[91] = 200.0f + 0.9f * (xs.data[91] - 200.0f);
  cy.data[91] = 200.0f + 0.9f * (ys.data[91] - 200.0f);
  const float best = ZEPColourModelFitter::ChooseExampleShapeFallback(set.second, cx, cy,
                                                                      set.examples, nullptr,
                                                                      kSamples);
  EXPECT_LT(best, 0.5f);
  // Point 0 comes from the example row, points 6..9 too (unchanged there).
  EXPECT_NEAR(std::hypot(cx.data[0] - xs.data[0], cy.data[0] - ys.data[0]), 6.0f, 0.05f);
  for (int32_t p : {6, 7, 8, 9}) {
    EXPECT_NEAR(cx.data[p], xs.data[p], 0.05f) << p;
    EXPECT_NEAR(cy.data[p], ys.data[p], 0.05f) << p;
  }
  // Snapped points land on the outline (rows about 4 px apart).
  for (int32_t p : {10, 11, 12, 13, 45, 87, 88, 89, 90, 91}) {
    const float r = std::hypot(cx.data[p] - 200.0f, cy.data[p] - 200.0f);
    EXPECT_NEAR(r, 100.0f, 0.1f) << p;
    EXPECT_NEAR(cx.data[p], xs.data[p], 2.5f) << p;
    EXPECT_NEAR(cy.data[p], ys.data[p], 2.5f) << p;
  }
  // The rest keep their place.
  for (int32_t p : {2, 3, 50, 70}) {
    EXPECT_NEAR(cx.data[p], xs.data[p], 0.05f) << p;
    EXPECT_NEAR(cy.data[p], ys.data[p], 0.05f) << p;
  }
}

TEST(TemplateChoiceTest, RefusedInputsLeaveTheShape) {
  QVFloatVector xs, ys;
  MakeShape(xs, ys);
  const ExampleSet set = MakeSet(xs, ys);
  // A current outline collapsed to one point: no pose.
  for (int32_t p : kCurve) {
    xs.data[p] = 5.0f;
    ys.data[p] = 7.0f;
  }
  const QVFloatVector keptX(xs);
  EXPECT_EQ(CaughtCode([&] {
              ZEPColourModelFitter::ChooseExampleShapeFallback(set.second, xs, ys, set.examples,
                                                               nullptr, kSamples);
            }),
            ZEP_ERR_DEGENERATE);
  for (int32_t i = 0; i < kPoints; ++i) EXPECT_EQ(xs.data[i], keptX.data[i]);
  // Sizes: too few example points, a short shape, short polylines.
  QV_MATRIX narrow;
  narrow.Resize(1, 2 * 91, true);
  QVFloatVector shortX(91, true), shortY(91, true);
  const auto fallback = [&](const QV_MATRIX* lines, QVFloatVector& x, QVFloatVector& y,
                            const QV_MATRIX& ex, int32_t n) {
    return CaughtCode([&] {
      ZEPColourModelFitter::ChooseExampleShapeFallback(lines, x, y, ex, nullptr, n);
    });
  };
  EXPECT_EQ(fallback(set.second, xs, ys, narrow, kSamples), ZEP_ERR_SIZE_MISMATCH);
  EXPECT_EQ(fallback(set.second, shortX, shortY, set.examples, kSamples), ZEP_ERR_SIZE_MISMATCH);
  EXPECT_EQ(fallback(set.second, xs, ys, set.examples, kSamples + 1), ZEP_ERR_SIZE_MISMATCH);
  EXPECT_EQ(fallback(nullptr, xs, ys, set.examples, kSamples), ZEP_ERR_SIZE_MISMATCH);
  EXPECT_EQ(CaughtCode([&] {
              ZEPColourModelFitter::ChooseExampleShape(set.first, shortX, shortY, set.examples,
                                                       nullptr, kSamples);
            }),
            ZEP_ERR_SIZE_MISMATCH);
}

}  // namespace
