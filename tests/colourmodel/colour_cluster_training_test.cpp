// Cluster training: uniform regions, finite inverses of singular
// covariances, the empty-region codes and what a failing call leaves, the
// orchestrators' groups, the region and prior-map clusters, the image
// classification and the two-class split inside a contour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "colour_fitter_fixture.h"
#include "colourmodel/cluster_training.h"
#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"

namespace {

using qvzep_test::FitterOnPicture;
using qvzep_test::Plain;
using qvzep_test::Rgb;

bool AllFinite(const QV_MATRIX& m) {
  for (int32_t i = 0; i < m.Rows() * m.Cols(); ++i) {
    if (!std::isfinite(m.Data()[i])) return false;
  }
  return m.Rows() > 0;
}

struct Outputs {
  QV_MATRIX inv[4];
  QVFloatVector means[4];
  float counts[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
};

TEST(ClusterTraining, UniformRegionGivesOneClusterOfItsColour) {
  FitterOnPicture f(Plain(64, 64, Rgb(200, 100, 50)));
  Outputs rgb;
  f.fitter.TrainRgbRect(10, 12, 30, 28, rgb.inv, rgb.means, rgb.counts, 12, 0);
  EXPECT_EQ(rgb.counts[0], 20.0f * 16.0f);
  EXPECT_NEAR(rgb.means[0].data[0], 200.0f, 1.0f);
  EXPECT_NEAR(rgb.means[0].data[1], 100.0f, 1.0f);
  EXPECT_NEAR(rgb.means[0].data[2], 50.0f, 1.0f);
  for (int32_t k = 0; k < 4; ++k) {
    ASSERT_EQ(rgb.inv[k].Rows(), 3);
    // Variances 0 become 0.01, plus the floor of 16 (a deviation of 4).
    EXPECT_NEAR(rgb.inv[k](0, 0), 1.0f / 16.01f, 1e-6f) << k;
    EXPECT_NEAR(rgb.inv[k](0, 1), 0.0f, 1e-3f) << k;
    if (k > 0) {
      EXPECT_EQ(rgb.counts[k], 0.0f);
      EXPECT_EQ(rgb.means[k].data[0], 0.0f);
    }
  }
  Outputs chroma;
  f.fitter.TrainChromaRect(10, 12, 30, 28, chroma.inv, chroma.means, chroma.counts, 8, 0);
  EXPECT_NEAR(chroma.means[0].data[0], 200.0f / 350.0f, 1e-5f);
  EXPECT_NEAR(chroma.means[0].data[1], 100.0f / 350.0f, 1e-5f);
  // The float mean leaves a variance of about 1e-16 (or 0, then 0.01): the
  // floor of 1e-4 (a deviation of 0.01) bounds the inverse either way.
  EXPECT_TRUE(AllFinite(chroma.inv[0]));
  EXPECT_GE(chroma.inv[0](1, 1), 1.0f / 0.0101f - 0.01f);
  EXPECT_LE(chroma.inv[0](1, 1), 1.0001e4f);
}

// All pixels share r = 0.5 exactly (R = G + B) but not one g: the
// covariance is singular with a non-zero variance; the inverse stays
// finite, as tight in r as the floor allows (a deviation of 0.01) and no
// tighter, so a pixel 0.02 off in r is still within the contour costs' cap.
TEST(ClusterTraining, SingleChromaticityValueGivesFiniteInverse) {
  QV_Bitmap picture(40, 40);
  for (int32_t y = 0; y < 40; ++y) {
    for (int32_t x = 0; x < 40; ++x) picture.SetPixel(x, y, Rgb(100, 30 + (x * 7 + y) % 40, 70 - (x * 7 + y) % 40));
  }
  FitterOnPicture f(picture);
  Outputs out;
  f.fitter.TrainChromaRect(0, 0, 38, 38, out.inv, out.means, out.counts, 8, 0);
  for (int32_t k = 0; k < 4; ++k) {
    EXPECT_TRUE(AllFinite(out.inv[k])) << k;
    if (out.counts[k] > 0.0f) {
      EXPECT_EQ(out.means[k].data[0], 0.5f);
      EXPECT_NEAR(out.inv[k](0, 0), 1e4f, 1.0f) << k;
      EXPECT_LT(0.02f * 0.02f * out.inv[k](0, 0), 12.0f) << k;
    }
  }
  Outputs rgb;
  f.fitter.TrainRgbRect(0, 0, 38, 38, rgb.inv, rgb.means, rgb.counts, 12, 0);
  for (int32_t k = 0; k < 4; ++k) EXPECT_TRUE(AllFinite(rgb.inv[k])) << k;
}

// Empty parts: 35 from single regions and wedges, 38 from the combined
// regions; the outputs stay as they were.
TEST(ClusterTraining, EmptyRegionsRaiseTheirCodes) {
  FitterOnPicture f(Plain(64, 64, Rgb(10, 20, 30)));
  ZEPColourModelFitter& t = f.fitter;
  struct Case {
    const char* name;
    int32_t code;
    std::function<void(Outputs&)> run;
  };
  const std::vector<Case> cases = {
      {"rect", ZEP_ERR_SIDE_LAYOUT,
       [&](Outputs& o) { t.TrainChromaRect(10, 10, 10, 20, o.inv, o.means, o.counts, 8, 0); }},
      {"rgb rect", ZEP_ERR_SIDE_LAYOUT,
       [&](Outputs& o) { t.TrainRgbRect(10, 20, 30, 20, o.inv, o.means, o.counts, 12, 0); }},
      {"wedge of height 0", ZEP_ERR_SIDE_LAYOUT,
       [&](Outputs& o) { t.TrainRgbWedge(10, 10, 30, 0.0f, 5.0f, o.inv, o.means, o.counts, 12, 0, 2); }},
      {"huge rect", ZEP_ERR_SIDE_LAYOUT,
       [&](Outputs& o) { t.TrainRgbRect(-(1 << 29), 0, 1 << 29, 2, o.inv, o.means, o.counts, 12, 0); }},
      {"rects and empty triangle", ZEP_ERR_SIDE_PART,
       [&](Outputs& o) {
         t.TrainChromaRectsTriangle(0, 0, 10, 10, 5, 5, 20, 5, 0, 0, 10, 10, o.inv, o.means,
                                    o.counts, 8, 0);
       }},
      {"empty second rect", ZEP_ERR_SIDE_PART,
       [&](Outputs& o) {
         t.TrainRgbRectsTriangle(0, 0, 10, 10, 5, 5, 20, 15, 0, 0, 0, 10, o.inv, o.means,
                                 o.counts, 12, 0);
       }},
      {"empty second triangle", ZEP_ERR_SIDE_PART,
       [&](Outputs& o) {
         t.TrainRgbTriangles(0, 0, 10, 10, 5, 5, 20, 5, o.inv, o.means, o.counts, 12, 0);
       }},
  };
  for (const Case& c : cases) {
    Outputs o;
    ClearErrorState();
    EXPECT_THROW(c.run(o), CoreException) << c.name;
    EXPECT_EQ(InternalErrorCode, c.code) << c.name;
    EXPECT_EQ(o.counts[0], -1.0f) << c.name;
    EXPECT_EQ(o.inv[0].Rows(), 0) << c.name;
  }
}

// Guide points of a side frame of 200 x 260 (level 0, E = 4).
const float kGuide[10] = {120, 110, 150, 200, 110, 170, 60, 120, 70, 120};

QV_Bitmap Stripes() {
  QV_Bitmap picture(200, 260);
  for (int32_t y = 0; y < 260; ++y) {
    for (int32_t x = 0; x < 200; ++x) {
      picture.SetPixel(x, y, (x / 8 + y / 8) % 2 == 0 ? Rgb(220, 180, 150) : Rgb(40, 60, 30));
    }
  }
  return picture;
}

TEST(ClusterTraining, OrchestratorsFillAllGroups) {
  FitterOnPicture f(Stripes());
  ZEPColourModelFitter& t = f.fitter;
  const float* p = kGuide;
  t.LearnChromaClusters(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], 0, 2);
  t.LearnRgbClusters(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], 0, 2);
  for (int32_t c = 0; c < 24; ++c) {
    EXPECT_TRUE(AllFinite(t.chromaInvCov[c])) << c;
    EXPECT_TRUE(AllFinite(t.rgbInvCov[c])) << c;
    ASSERT_EQ(t.chromaMeans[c].count, 2);
    ASSERT_EQ(t.rgbMeans[c].count, 3);
    ASSERT_EQ(t.rgbCounts[c].count, 1);
  }
  // Group 0: x from 120 - 25 to 150, y from 110 to 200 - 7: every full-grid
  // position in one of its four clusters.
  float group0 = 0.0f, group5 = 0.0f;
  for (int32_t k = 0; k < 4; ++k) {
    group0 += t.rgbCounts[k].data[0];
    group5 += t.chromaCounts[20 + k].data[0];
  }
  EXPECT_EQ(group0, 55.0f * 83.0f);
  // Group 5: x from 150 - 12 to 150 - 2, y from 170 to 200 - 5.
  EXPECT_EQ(group5, 10.0f * 25.0f);
}

TEST(ClusterTraining, FailingGroupLeavesEarlierGroupsWritten) {
  FitterOnPicture f(Stripes());
  ZEPColourModelFitter& t = f.fitter;
  // P3y above P4y: the wedge of group 3 is empty.
  const float p[10] = {120, 110, 150, 200, 110, 100, 60, 120, 70, 120};
  EXPECT_THROW(t.LearnRgbClusters(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], 0, 2),
               CoreException);
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_SIDE_LAYOUT);
  EXPECT_EQ(t.rgbMeans[11].count, 3);
  EXPECT_EQ(t.rgbMeans[12].count, 0);
}

TEST(RegionClusters, RectangleLeftOfTheEar) {
  FitterOnPicture f(Plain(200, 260, Rgb(90, 120, 200)));
  ZEPColourModelFitter& t = f.fitter;
  const float* p = kGuide;
  // E = 32: x from 70 - 9 to 70, y from 110 - 9 to 110 - 1: 5 x 4 samples.
  t.LearnRegionClusters(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], 0, 5);
  EXPECT_FLOAT_EQ(t.regionMinCount, 20.0f / 32.0f);
  EXPECT_EQ(t.regionCounts[0].data[0], 9.0f * 8.0f);
  EXPECT_NEAR(t.regionMeans[0].data[2], 200.0f, 1.0f);
  for (int32_t k = 0; k < 16; ++k) EXPECT_TRUE(AllFinite(t.regionInvCov[k])) << k;
  // An empty rectangle: 35, and the clusters stay.
  EXPECT_THROW(t.LearnRegionClusters(0, 110, 0, 0, 0, 0, 0, 0, 70, 0, 0, 10), CoreException);
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_SIDE_LAYOUT);
  EXPECT_FLOAT_EQ(t.regionMinCount, 20.0f / 32.0f);
}

TEST(RegionClusters, PriorMapRegion) {
  FitterOnPicture f(Plain(200, 260, Rgb(30, 200, 90)));
  ZEPColourModelFitter& t = f.fitter;
  t.priorMaps.Resize(9, 160, 120, 1, 1, 1);
  for (int32_t i = 0; i < t.priorMaps.Total(); ++i) t.priorMaps.Data()[i] = 0.0f;
  t.priorOffsets.Resize(18, true);
  // Map 2 is zero everywhere: 35.
  EXPECT_THROW(t.LearnPriorMapClusters(0, 100, 0, 0, 0, 0, 0, 0, 90, 150, 0, 2), CoreException);
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_SIDE_LAYOUT);
  ClearErrorState();
  // Map 2 above 0 on cells (c, r) with 10 <= c < 20, 0 <= r < 160; offset
  // (4, -30): upper band x from 29, y from -5 (clipped to 25) to 100.
  for (int32_t c = 10; c < 20; ++c) {
    for (int32_t r = 0; r < 160; ++r) t.priorMaps.Data()[2 + 9 * (r + 160 * c)] = 1.0f;
  }
  t.priorOffsets.data[4] = 4.0f;
  t.priorOffsets.data[5] = -30.0f;
  int32_t count = 0;
  t.CountPriorRegionPatches(100, 90, 150, 0, 2, count);
  // Columns 35 .. 44 at odd x from 29: 35, 37, .. 43 (5); rows from -5 step
  // 2 inside 25 .. 99: 25, 27, .. 99 (38); lower band rows 100 .. 161: 31.
  EXPECT_EQ(count, 5 * 38 + 5 * 31);
  // The passes one by one: as many samples as counted, every full-grid
  // position in the one leaf of a root-only tree.
  std::vector<QVFloatVector> samples(static_cast<size_t>(count) + 1);
  ZEPColourModelFitter::ResizePriorRegionSamples(samples.data(), count);
  EXPECT_EQ(samples[0].count, 12);
  int32_t next = 0;
  t.SamplePriorRegion(100, 90, 150, 0, 2, samples.data(), count + 1, *f.pyramid.GetLevel(0), next);
  EXPECT_EQ(next, count);
  EXPECT_EQ(samples[0].data[4], 200.0f);
  QVClusterTree tree;
  tree.Build(samples.data(), next);
  QVFloatVector probe(12, true);
  float sums[3][16] = {}, counts[16] = {}, squares[6][16] = {};
  t.AccumulatePriorRegionMeans(100, 90, 150, 0, 2, *f.pyramid.GetLevel(0), probe, tree, sums[0],
                               sums[1], sums[2], counts);
  EXPECT_EQ(counts[0], 10.0f * (75.0f + 62.0f));
  float meanR[16] = {30.0f}, meanG[16] = {200.0f}, meanB[16] = {90.0f};
  t.AccumulatePriorRegionCovariances(100, 90, 150, 0, 2, *f.pyramid.GetLevel(0), probe, tree,
                                     squares[0], squares[1], squares[2], squares[3], squares[4],
                                     squares[5], meanR, meanG, meanB);
  EXPECT_EQ(squares[0][0], 0.0f);
  t.LearnPriorMapClusters(0, 100, 0, 0, 0, 0, 0, 0, 90, 150, 0, 2);
  EXPECT_FLOAT_EQ(t.regionMinCount, count / 8.0f);
  EXPECT_EQ(t.regionCounts[0].data[0], 10.0f * (75.0f + 62.0f));
  EXPECT_NEAR(t.regionMeans[0].data[1], 200.0f, 1.0f);
  EXPECT_TRUE(AllFinite(t.regionInvCov[0]));
  // A map index past the nine maps is refused.
  EXPECT_THROW(t.LearnPriorMapClusters(0, 100, 0, 0, 0, 0, 0, 0, 90, 150, 0, 9), CoreException);
}

// A chromaticity cluster of (r, g) = (0.5, 0.25) with identity inverse
// scaled so that the distance of (0.5, 0.5) is 16.
void OneChromaCluster(ZEPColourModelFitter& t, float count) {
  for (int32_t k = 0; k < 24; ++k) {
    t.chromaInvCov[k].Resize(2, 2, true);
    t.chromaMeans[k].Resize(2, true);
    t.chromaCounts[k].Resize(1, true);
  }
  t.chromaInvCov[7](0, 0) = 256.0f;
  t.chromaInvCov[7](1, 1) = 256.0f;
  t.chromaMeans[7].data[0] = 0.5f;
  t.chromaMeans[7].data[1] = 0.25f;
  t.chromaCounts[7].data[0] = count;
}

TEST(ClassifyImage, LabelsEveryPixel) {
  QV_Bitmap picture(4, 1);
  picture.SetPixel(0, 0, Rgb(200, 100, 100));  // on the cluster
  picture.SetPixel(1, 0, Rgb(200, 100, 100));
  picture.SetPixel(2, 0, Rgb(100, 100, 0));    // (0.5, 0.5): distance 16
  picture.SetPixel(3, 0, Rgb(100, 100, 0));
  FitterOnPicture f(picture);
  QV_AlphaBitmap mask(4, 1);
  const uint8_t before[4] = {0, 254, 254, 77};
  for (int32_t x = 0; x < 4; ++x) mask.data[x] = before[x];
  OneChromaCluster(f.fitter, 17.0f);
  f.fitter.ClassifyImage(mask, 0);
  EXPECT_EQ(mask.data[0], 128);
  EXPECT_EQ(mask.data[1], 200);
  EXPECT_EQ(mask.data[2], 254);
  EXPECT_EQ(mask.data[3], 13);
  // A cluster of count 16 does not take part.
  for (int32_t x = 0; x < 4; ++x) mask.data[x] = before[x];
  OneChromaCluster(f.fitter, 16.0f);
  f.fitter.ClassifyImage(mask, 0);
  EXPECT_EQ(mask.data[0], 13);
  EXPECT_EQ(mask.data[1], 254);
}

QVFloatVector Vec(const std::vector<float>& v) {
  QVFloatVector out(static_cast<int32_t>(v.size()), true);
  for (size_t i = 0; i < v.size(); ++i) out.data[i] = v[i];
  return out;
}

// Left half dark, right half light; the contour covers both halves.
QV_Bitmap Halves() {
  QV_Bitmap picture(64, 64);
  for (int32_t y = 0; y < 64; ++y) {
    for (int32_t x = 0; x < 64; ++x) picture.SetPixel(x, y, x < 32 ? Rgb(20, 20, 20) : Rgb(240, 230, 220));
  }
  return picture;
}

int32_t CountCode(const QV_AlphaBitmap& mask, uint8_t code) {
  int32_t n = 0;
  for (size_t i = 0; i < mask.ByteCount(); ++i) n += mask.data[i] == code;
  return n;
}

TEST(MaskedClusters, SplitFollowsTheReferenceAreas) {
  FitterOnPicture f(Halves());
  const QVFloatVector xs = Vec({8, 56, 56, 8});
  const QVFloatVector ys = Vec({10, 10, 60, 60});
  for (float side : {16.0f, 48.0f}) {
    QV_AlphaBitmap mask(64, 64);
    mask.Fill(0);
    // Reference area 1 (P3y, P4y, P1x, P5x, P4x) sits on the chosen half;
    // P3 = P5 leaves the fan out.
    f.fitter.LearnMaskedClusters(mask, xs, ys, 0, side - 6, 0, 0, 0, side, 40, side + 6, 30,
                                 side, 40);
    EXPECT_EQ(mask.data[0], 13);  // above the contour's ends
    const uint8_t inHalf = mask.Row(30)[static_cast<int32_t>(side)];
    const uint8_t otherHalf = mask.Row(30)[static_cast<int32_t>(64 - side)];
    EXPECT_EQ(inHalf, 128) << side;
    EXPECT_EQ(otherHalf, 254) << side;
  }
}

// Fans that cannot be formed are left out of the votes: with reference
// area 1 empty as well, no vote is cast and the first class stays 128.
TEST(MaskedClusters, DegenerateFansCastNoVotes) {
  FitterOnPicture f(Halves());
  const QVFloatVector xs = Vec({36, 56, 46});
  const QVFloatVector ys = Vec({20, 20, 40});
  struct Case {
    const char* name;
    float p3x, p3y, p4x, p4y, p5x, p5y;
  };
  const Case cases[] = {
      {"P3 and P4 in one direction (K = 0)", 30, 30, 40, 40, 20, 20},
      {"P3 on P5", 20, 30, 40, 45, 20, 30},
      {"P4 on P5", 30, 30, 20, 40, 20, 40},
  };
  for (const Case& c : cases) {
    QV_AlphaBitmap mask(64, 64);
    mask.Fill(0);
    // P4y at or below P3y: reference area 1 has no rows.
    f.fitter.LearnMaskedClusters(mask, xs, ys, 0, 0, 0, 0, 0, c.p3x, c.p3y, c.p4x, c.p4y, c.p5x,
                                 c.p5y);
    EXPECT_GT(CountCode(mask, 128), 100) << c.name;
    EXPECT_EQ(CountCode(mask, 254), 0) << c.name;
  }
}

// A polygon off the grid of every fourth row and column has no samples:
// every polygon pixel goes to the first class.
TEST(MaskedClusters, NoSamplesGiveOneClass) {
  FitterOnPicture f(Halves());
  const QVFloatVector xs = Vec({29, 35, 33});
  const QVFloatVector ys = Vec({21, 21, 23});
  QV_AlphaBitmap mask(64, 64);
  mask.Fill(0);
  f.fitter.LearnMaskedClusters(mask, xs, ys, 0, 0, 0, 0, 0, 30, 30, 40, 40, 20, 20);
  EXPECT_GT(CountCode(mask, 128), 5);
  EXPECT_EQ(CountCode(mask, 254), 0);
}

}  // namespace
