// Contour costs: the sample pairing, the 10^7 of a side without clusters,
// the cap at 12, which clusters take part, and profiles too short.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "colourmodel/contour_costs.h"
#include "foundation/error_model.h"

namespace {

QVFloatVector Vec(const std::vector<float>& v) {
  QVFloatVector out(static_cast<int32_t>(v.size()), true);
  for (size_t i = 0; i < v.size(); ++i) out.data[i] = v[i];
  return out;
}

// 24 clusters of dimension dims: identity inverse, mean 0, count 0 (none
// takes part) and flag 1, until a test sets them.
struct Clusters {
  QV_MATRIX inv[24];
  QVFloatVector means[24];
  QVFloatVector counts[24];
  int32_t flags[24];
  explicit Clusters(int32_t dims) {
    for (int32_t k = 0; k < 24; ++k) {
      inv[k].Resize(dims, dims, true);
      for (int32_t i = 0; i < dims; ++i) inv[k](i, i) = 1.0f;
      means[k].Resize(dims, true);
      counts[k].Resize(1, true);
      flags[k] = 1;
    }
  }
  void Set(int32_t k, const std::vector<float>& mean, float count, float scale = 1.0f) {
    for (size_t i = 0; i < mean.size(); ++i) means[k].data[i] = mean[i];
    counts[k].data[0] = count;
    for (int32_t i = 0; i < inv[k].Rows(); ++i) inv[k](i, i) = scale;
  }
};

TEST(ChromaContourCost, PairsInnerAndOuterSamples) {
  Clusters c(2);
  c.Set(0, {0.5f, 0.25f}, 100.0f);
  // n = 2: inner 0, 1; centre 2; outer 3, 4. Outer sample 3 sits on the
  // mean; inner 0 at squared distance 1; the others at 10 and 12 (capped).
  const QVFloatVector r = Vec({1.5f, 0.5f, 9.0f, 0.5f, 0.5f});
  const QVFloatVector g = Vec({0.25f, 0.25f + std::sqrt(10.0f), 9.0f, 0.25f, 10.0f});
  const float d1 = 1.0f;
  const float d2 = static_cast<float>(std::sqrt(10.0f)) * static_cast<float>(std::sqrt(10.0f));
  const float expected = (2.0f * 0.0f - d1) + (2.0f * 12.0f - d2);
  EXPECT_FLOAT_EQ(ChromaContourCost(2.0f, r, g, c.inv, c.means, c.counts, c.flags), expected);
  // A fractional half-length is truncated.
  EXPECT_FLOAT_EQ(ChromaContourCost(2.9f, r, g, c.inv, c.means, c.counts, c.flags), expected);
}

TEST(ChromaContourCost, HalfLengthBelowOneCostsNothing) {
  Clusters c(2);
  const QVFloatVector v = Vec({0.1f, 0.2f});
  for (float h : {0.5f, 0.0f, -3.0f, NAN}) {
    EXPECT_EQ(ChromaContourCost(h, v, v, c.inv, c.means, c.counts, c.flags), 0.0f) << h;
  }
}

// Which clusters take part: count above 16, flag exactly 1, the set's
// dimension; a side without one counts 10^7 (2 x 10^7 - 10^7 a pair).
TEST(ChromaContourCost, OnlyCountedFlaggedClustersTakePart) {
  const QVFloatVector v = Vec({0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f});
  struct Case {
    const char* name;
    float count;
    int32_t flag;
    int32_t rows;
    float expected;
  };
  const Case cases[] = {
      {"taking part", 16.5f, 1, 2, 0.0f},
      {"count 16", 16.0f, 1, 2, 3e7f},
      {"flag 0", 100.0f, 0, 2, 3e7f},
      {"flag 2", 100.0f, 2, 2, 3e7f},
      {"3 x 3 matrix", 100.0f, 1, 3, 3e7f},
  };
  for (const Case& t : cases) {
    Clusters c(2);
    c.Set(5, {0.3f, 0.3f}, t.count);
    c.flags[5] = t.flag;
    c.inv[5].Resize(t.rows, t.rows, true);
    EXPECT_FLOAT_EQ(ChromaContourCost(3.0f, v, v, c.inv, c.means, c.counts, c.flags), t.expected)
        << t.name;
  }
}

TEST(ChromaContourCost, DistancesAreCappedAtTwelve) {
  Clusters c(2);
  c.Set(0, {0.0f, 0.0f}, 50.0f, 1e6f);
  c.Set(1, {0.0f, 0.0f}, 50.0f, NAN);  // not a number: a miss
  const QVFloatVector r = Vec({0.0f, 0.0f, 1.0f});
  const QVFloatVector g = Vec({0.0f, 0.0f, 1.0f});
  // inner on the mean (0), outer far (capped 12): 2 x 12 - 0.
  EXPECT_FLOAT_EQ(ChromaContourCost(1.0f, r, g, c.inv, c.means, c.counts, c.flags), 24.0f);
}

TEST(RgbContourCost, SixteenOrTwentyFourClusters) {
  Clusters c(3);
  c.Set(20, {10.0f, 20.0f, 30.0f}, 100.0f);
  const QVFloatVector R = Vec({0.0f, 0.0f, 10.0f});
  const QVFloatVector G = Vec({0.0f, 0.0f, 20.0f});
  const QVFloatVector B = Vec({0.0f, 0.0f, 30.0f});
  // All 24: outer matches cluster 20 (0), inner misses (12).
  EXPECT_FLOAT_EQ(RgbContourCost(1.0f, R, G, B, c.inv, c.means, c.counts, c.flags, true), -12.0f);
  // The first 16 only: no cluster, 10^7.
  EXPECT_FLOAT_EQ(RgbContourCost(1.0f, R, G, B, c.inv, c.means, c.counts, c.flags, false), 1e7f);
  // Without flags every counted cluster of the 16 takes part.
  c.Set(3, {10.0f, 20.0f, 30.0f}, 100.0f);
  c.flags[3] = 0;
  EXPECT_FLOAT_EQ(RgbContourCost(1.0f, R, G, B, c.inv, c.means, c.counts, c.flags, false), 1e7f);
  EXPECT_FLOAT_EQ(RgbContourCost(1.0f, R, G, B, c.inv, c.means, c.counts, nullptr, false),
                  -12.0f);
}

TEST(ContrastContourCost, SumsBothSides) {
  const QVFloatVector R = Vec({10.0f, 20.0f, 30.0f, 40.0f, 50.0f});
  const QVFloatVector G = Vec({1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
  const QVFloatVector B = Vec({0.0f, 0.0f, 0.0f, 0.0f, 100.0f});
  // Half-length 0.5: inner index 0, outer index 1.
  EXPECT_FLOAT_EQ(ContrastContourCost(0.5f, R, G, B), -10.0f);
  // Half-length 2: inner 0, 1; outer 3, 4.
  EXPECT_FLOAT_EQ(ContrastContourCost(2.0f, R, G, B), -(192.0f - 32.0f));
  // 1.5: inner 0, 1 (i < 1.5); outer 2, 3 (int(1.5) + 1 .. int(3)).
  EXPECT_FLOAT_EQ(ContrastContourCost(1.5f, R, G, B), -(72.0f - 32.0f));
  EXPECT_EQ(ContrastContourCost(NAN, R, G, B), 0.0f);
}

TEST(ContourCosts, ShortProfilesAreRefused) {
  Clusters c2(2), c3(3);
  const QVFloatVector four = Vec({1.0f, 2.0f, 3.0f, 4.0f});
  const QVFloatVector five = Vec({1.0f, 2.0f, 3.0f, 4.0f, 5.0f});
  ClearErrorState();
  EXPECT_THROW(ChromaContourCost(2.0f, five, four, c2.inv, c2.means, c2.counts, c2.flags),
               CoreException);
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_SIZE_MISMATCH);
  EXPECT_THROW(RgbContourCost(2.0f, five, five, four, c3.inv, c3.means, c3.counts, c3.flags, true),
               CoreException);
  EXPECT_THROW(ContrastContourCost(2.5f, five, five, five), CoreException);
  EXPECT_THROW(ChromaContourCost(1e30f, five, five, c2.inv, c2.means, c2.counts, c2.flags),
               CoreException);
  ClearErrorState();
  EXPECT_NO_THROW(ContrastContourCost(2.0f, five, five, five));
}

}  // namespace
