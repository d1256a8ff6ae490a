// Region colour models and the skin histogram: learning from a skin disc on
// blue, the miss counts and the surround profile matcher, the histogram.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/error_model.h"
#include "shapemodel/region_colour_model.h"
#include "shapemodel/colour_fixtures.h"
#include "shapemodel/search_fixtures.h"
#include "shapemodel/shape_model_search.h"
#include "support/image_fixtures.h"

using qvzep_test::CaughtCode;
using qvzep_test::kBlue;
using qvzep_test::kSkin;
using qvzep_test::SkinDisc;

namespace {

// An engine whose current shape has 164 points: 0 and 24 at the sides of
// the disc's centre row, 99 .. 141 on the lower half of a circle of the
// given radius about the centre.
struct DiscEngine {
  ZEPShapeModelSearch engine;
  float cx = 100.0f, cy = 110.0f, radius = 60.0f;
  explicit DiscEngine(float outlineRadius) {
    qvzep_test::BuildSearchPyramid(engine.ownPyramid, SkinDisc(200, 220, cx, cy, radius), 1);
    engine.modelKind = 12;
    engine.currentX.Resize(164, true);
    engine.currentY.Resize(164, true);
    engine.currentX.data[0] = cx - radius;
    engine.currentY.data[0] = cy;
    engine.currentX.data[24] = cx + radius;
    engine.currentY.data[24] = cy;
    for (int32_t k = 0; k <= 42; ++k) {
      const double a = 3.14159265358979 * k / 42.0;
      engine.currentX.data[99 + k] = static_cast<float>(cx + outlineRadius * std::cos(a));
      engine.currentY.data[99 + k] = static_cast<float>(cy + outlineRadius * std::sin(a));
    }
  }
};

QVFloatVector Profile(const std::vector<float>& v) {
  QVFloatVector out(static_cast<int32_t>(v.size()), false);
  for (size_t i = 0; i < v.size(); ++i) out.data[i] = v[i];
  return out;
}

// Profiles of n samples: skin before `edge`, blue from it on.
void EdgeProfiles(int32_t n, int32_t edge, QVFloatVector& r, QVFloatVector& g, QVFloatVector& b) {
  r.Resize(n, false);
  g.Resize(n, false);
  b.Resize(n, false);
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* c = i < edge ? kSkin : kBlue;
    r.data[i] = c[0];
    g.data[i] = c[1];
    b.data[i] = c[2];
  }
}

}  // namespace

TEST(RegionColourTest, RgbToHsvCases) {
  struct Case {
    float r, g, b, h, s;
  };
  const Case cases[] = {{1, 0, 0, 0, 1},         {0, 1, 0, 1.0f / 3, 1},   {0, 0, 1, 2.0f / 3, 1},
                        {1, 1, 0, 1.0f / 6, 1},  {1, 0, 1, 5.0f / 6, 1},   {0.5f, 0.5f, 0.5f, 0, 0},
                        {0, 0, 0, 0, 0},         {1, 0.5f, 0.5f, 0, 0.5f}, {0.2f, 0.4f, 0.4f, 0.5f, 0.5f}};
  for (const Case& c : cases) {
    float h = -1, s = -1, v = -1;
    RgbToHsv(c.r, c.g, c.b, &h, &s, &v);
    EXPECT_NEAR(h, c.h, 1e-6) << c.r << " " << c.g << " " << c.b;
    EXPECT_NEAR(s, c.s, 1e-6);
    EXPECT_EQ(v, std::fmax(c.r, std::fmax(c.g, c.b)));
  }
}

TEST(RegionColourTest, FaceModelOfASkinDiscOnBlue) {
  DiscEngine d(0.95f * 60.0f);
  ZEPShapeModelSearch& e = d.engine;
  e.LearnFaceColours(2);
  const RegionColourModel& face = e.faceColourModels[2];
  ASSERT_TRUE(face.learnt);
  ASSERT_TRUE(e.faceChromaModels[2].learnt);
  EXPECT_FALSE(e.faceColourModels[0].learnt);
  // Kind 12 keeps six clusters.
  float kept = 0;
  for (int32_t k = 0; k < 8; ++k) kept += face.weights.data[k];
  EXPECT_EQ(kept, 6.0f);
  // Every cluster that received samples lies within 5 levels of the skin.
  int32_t near = 0;
  for (int32_t k = 0; k < 8; ++k) {
    const float* m = face.means[k].data;
    if (m[0] == 0.0f && m[1] == 0.0f && m[2] == 0.0f) continue;  // empty cluster
    ++near;
    for (int32_t c = 0; c < 3; ++c) EXPECT_NEAR(m[c], kSkin[c], 5.0f) << k << " " << c;
  }
  EXPECT_GE(near, 1);
  // Miss counts: skin samples hit, blue ones miss.
  QVFloatVector r, g, b;
  EdgeProfiles(20, 10, r, g, b);
  EXPECT_EQ(ColourMissScore(0, 9, r, g, b, face.weights, face.means, face.invCov, 8), 0.0f);
  EXPECT_EQ(ColourMissScore(10, 19, r, g, b, face.weights, face.means, face.invCov, 8), 120.0f);
  EXPECT_EQ(ColourMissScore(3, 2, r, g, b, face.weights, face.means, face.invCov, 8), 0.0f);
  e.colourStyle = 2;
  EXPECT_EQ(e.ChromaMissScore(0, 9, r, g, b), 0.0f);
  EXPECT_EQ(e.ChromaMissScore(10, 19, r, g, b), 120.0f);
  // A range outside the profiles is refused.
  EXPECT_EQ(CaughtCode([&] {
              ColourMissScore(15, 20, r, g, b, face.weights, face.means, face.invCov, 8);
            }),
            ZEP_ERR_SIZE_MISMATCH);
  // An empty slot and a style outside the slots are refused.
  e.colourStyle = 1;
  EXPECT_EQ(CaughtCode([&] { e.ChromaMissScore(0, 9, r, g, b); }), ZEP_ERR_INVALID_STATE);
  e.colourStyle = 6;
  EXPECT_EQ(CaughtCode([&] { e.ChromaMissScore(0, 9, r, g, b); }), ZEP_ERR_INVALID_STATE);
  ClearErrorState();
}

TEST(RegionColourTest, LearningRefusesBadSlotsAndShortShapes) {
  DiscEngine d(50.0f);
  ZEPShapeModelSearch& e = d.engine;
  EXPECT_EQ(CaughtCode([&] { e.LearnFaceColours(6); }), ZEP_ERR_INVALID_STATE);
  EXPECT_EQ(CaughtCode([&] { e.LearnFaceColours(-1); }), ZEP_ERR_INVALID_STATE);
  e.currentX.Resize(141, true);
  e.currentY.Resize(141, true);
  EXPECT_EQ(CaughtCode([&] { e.LearnFaceColours(0); }), ZEP_ERR_SIZE_MISMATCH);
  ClearErrorState();
}

TEST(RegionColourTest, EmptyBandGivesEightEmptyClusters) {
  DiscEngine d(50.0f);
  ZEPShapeModelSearch& e = d.engine;
  // P141 on P99: width 0, no samples.
  e.currentX.data[141] = e.currentX.data[99];
  e.currentY.data[141] = e.currentY.data[99];
  e.modelKind = 13;
  e.LearnFaceColours(0);
  const RegionColourModel& face = e.faceColourModels[0];
  ASSERT_TRUE(face.learnt);
  float kept = 0;
  for (int32_t k = 0; k < 8; ++k) {
    kept += face.weights.data[k];
    EXPECT_EQ(face.means[k].data[0], 0.0f);
    EXPECT_TRUE(std::isfinite(face.invCov[k][0]));
  }
  EXPECT_EQ(kept, 4.0f);  // kinds other than 12 keep four
}

TEST(RegionColourTest, SurroundModelsAndTheProfileMatcher) {
  DiscEngine d(50.0f);
  ZEPShapeModelSearch& e = d.engine;
  e.LearnSurroundColours();
  for (const RegionColourModel& m : e.surroundModels) EXPECT_TRUE(m.learnt);
  e.colourStyle = 0;
  e.profileLength = 9;  // half-window 4
  // 21 samples, skin before 14: the outer half-window of candidate c = 3
  // (centre 13) is all blue, its inner all skin.
  QVFloatVector r, g, b;
  EdgeProfiles(21, 14, r, g, b);
  PointMatch match;
  e.MatchColourProfile(match, r, g, b);
  EXPECT_EQ(match.offset, 3);
  EXPECT_EQ(match.score, -48.0f);
  for (int32_t w = 2; w < 24; ++w) EXPECT_EQ(match.Word(w), 0.0f);
  // A profile as long as the window: one candidate, offset 0.
  EdgeProfiles(9, 5, r, g, b);
  e.MatchColourProfile(match, r, g, b);
  EXPECT_EQ(match.offset, 0);
  // Shorter than the window: refused.
  EdgeProfiles(7, 3, r, g, b);
  EXPECT_EQ(CaughtCode([&] { e.MatchColourProfile(match, r, g, b); }), ZEP_ERR_SIZE_MISMATCH);
  e.FreeRegionColourModels();
  EXPECT_FALSE(e.surroundModels[4].learnt);
  EdgeProfiles(21, 14, r, g, b);
  EXPECT_EQ(CaughtCode([&] { e.MatchColourProfile(match, r, g, b); }), ZEP_ERR_INVALID_STATE);
  ClearErrorState();
}

TEST(RegionColourTest, MissBoundaries) {
  // One cluster at black with the identity as inverse covariance: the
  // distance is |v|^2.
  QVFloatVector means[8];
  float invCov[8][9] = {};
  for (QVFloatVector& m : means) m.Resize(3, true);
  invCov[0][0] = invCov[0][4] = invCov[0][8] = 1.0f;
  QVFloatVector weights(8, true);
  weights.data[0] = 1.0f;
  const QVFloatVector r = Profile({1, 2, 1.9f}), g = Profile({1, 2, 2}), b = Profile({1, 2, 2});
  EXPECT_EQ(ColourMissScore(0, 0, r, g, b, weights, means, invCov, 8), 0.0f);
  EXPECT_EQ(ColourMissScore(1, 1, r, g, b, weights, means, invCov, 8), 12.0f);  // exactly 12
  EXPECT_EQ(ColourMissScore(2, 2, r, g, b, weights, means, invCov, 8), 0.0f);
  // A negative distance is a miss; no weighted cluster gives 1e20 a sample.
  invCov[0][0] = invCov[0][4] = invCov[0][8] = -1.0f;
  EXPECT_EQ(ColourMissScore(0, 0, r, g, b, weights, means, invCov, 8), 12.0f);
  weights.data[0] = 0.0f;
  EXPECT_EQ(ColourMissScore(0, 1, r, g, b, weights, means, invCov, 8), 2e20f);
  CountIndexPair a{3.0f, 0}, c{5.0f, 1};
  EXPECT_EQ(CompareCountsDescending(&a, &c), 1);
  EXPECT_EQ(CompareCountsDescending(&c, &a), -1);
  EXPECT_EQ(CompareCountsDescending(&a, &a), 0);
}

TEST(RegionColourTest, SkinHistogram) {
  const QV_Bitmap image = SkinDisc(200, 220, 100, 110, 60);
  ZEPShapeModelSearch e;
  // One rectangle inside the disc, one reaching far outside the image.
  const QVFloatVector left = Profile({80, 150}), top = Profile({90, -40});
  const QVFloatVector width = Profile({40, 1e6f}), height = Profile({40, 60});
  e.BuildColourHistogram(image, left, top, width, height);
  // 1600 disc pixels plus the clipped 50 x 20 blue corner.
  EXPECT_EQ(e.histogramPixelCount, 1600 + 50 * 20);
  EXPECT_GT(e.histogramPeak, 0.0f);
  auto packed = [](const uint8_t* c) { return (c[0] << 16) | (c[1] << 8) | c[2]; };
  EXPECT_TRUE(e.MatchesColourHistogram(packed(kSkin)));
  EXPECT_FALSE(e.MatchesColourHistogram(0x00ff00));
  EXPECT_FALSE(e.MatchesColourHistogram(0x808080));  // grey: the empty centre bin
  // A grey photo counts nothing and then matches nothing.
  QV_Bitmap grey(50, 50);
  grey.Fill(128);
  const QVFloatVector all = Profile({0}), size = Profile({50});
  e.BuildColourHistogram(grey, all, all, size, size);
  EXPECT_EQ(e.histogramPixelCount, 0);
  EXPECT_FALSE(e.MatchesColourHistogram(packed(kSkin)));
  EXPECT_FALSE(e.MatchesColourHistogram(0x808080));
  // Rectangle vectors shorter than the top-y vector are refused.
  const QVFloatVector two = Profile({0, 0});
  EXPECT_EQ(CaughtCode([&] { e.BuildColourHistogram(grey, all, two, size, size); }),
            ZEP_ERR_SIZE_MISMATCH);
  ClearErrorState();
}
