// Colour tests: the window tests' thresholds, windows and flag clearing,
// the mask relabelling, the box colour statistics and the profile cells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "colour_fitter_fixture.h"
#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"

namespace {

using qvzep_test::FitterOnPicture;
using qvzep_test::Plain;
using qvzep_test::Rgb;

// Clusters of both spaces, none taking part (count 0), identity inverses.
void ClearClusters(ZEPColourModelFitter& t) {
  for (int32_t k = 0; k < 24; ++k) {
    t.chromaInvCov[k].Resize(2, 2, true);
    t.chromaInvCov[k](0, 0) = t.chromaInvCov[k](1, 1) = 1.0f;
    t.chromaMeans[k].Resize(2, true);
    t.chromaCounts[k].Resize(1, true);
    t.rgbInvCov[k].Resize(3, 3, true);
    for (int32_t i = 0; i < 3; ++i) t.rgbInvCov[k](i, i) = 1.0f;
    t.rgbMeans[k].Resize(3, true);
    t.rgbCounts[k].Resize(1, true);
    t.chromaUseFlags[k] = t.rgbUseFlags[k] = 1;
  }
  for (int32_t k = 0; k < 16; ++k) {
    t.regionInvCov[k].Resize(3, 3, true);
    for (int32_t i = 0; i < 3; ++i) t.regionInvCov[k](i, i) = 1.0f;
    t.regionMeans[k].Resize(3, true);
    t.regionCounts[k].Resize(1, true);
  }
}

// A black picture with `near` pixels of colour (60, 80, 100) in the type-1
// window beside (20, 30): columns 25 .. 34, rows 25 .. 34.
QV_Bitmap WindowPicture(int32_t near) {
  QV_Bitmap picture = Plain(64, 64, Rgb(0, 0, 0));
  for (int32_t i = 0; i < near; ++i) picture.SetPixel(25 + i % 10, 25 + i / 10, Rgb(60, 80, 100));
  return picture;
}

void RgbCluster(ZEPColourModelFitter& t, int32_t k, float count) {
  t.rgbMeans[k].data[0] = 60.0f;
  t.rgbMeans[k].data[1] = 80.0f;
  t.rgbMeans[k].data[2] = 100.0f;
  t.rgbCounts[k].data[0] = count;
}

void ChromaCluster(ZEPColourModelFitter& t, int32_t k, float count) {
  t.chromaMeans[k].data[0] = 60.0f / 240.0f;
  t.chromaMeans[k].data[1] = 80.0f / 240.0f;
  t.chromaCounts[k].data[0] = count;
  t.chromaInvCov[k](0, 0) = t.chromaInvCov[k](1, 1) = 1e4f;
}

TEST(WindowTests, TwentyNearPixelsStillLack) {
  for (int32_t near : {20, 21}) {
    FitterOnPicture f(WindowPicture(near));
    ClearClusters(f.fitter);
    RgbCluster(f.fitter, 3, 17.0f);
    ChromaCluster(f.fitter, 3, 17.0f);
    EXPECT_EQ(f.fitter.WindowLacksRgb(1, 20.0f, 30.0f), near == 20) << near;
    EXPECT_EQ(f.fitter.WindowLacksChroma(1, 20.0f, 30.0f), near == 20) << near;
    // Windows elsewhere hold none of the colour.
    EXPECT_TRUE(f.fitter.WindowLacksRgb(2, 20.0f, 50.0f));
    EXPECT_TRUE(f.fitter.WindowLacksRgb(3, 20.0f, 30.0f));
    EXPECT_TRUE(f.fitter.WindowLacksRgbBelow(3, 20.0f, 30.0f));
    EXPECT_TRUE(f.fitter.WindowLacksChroma(7, 20.0f, 30.0f));
    // The type-1 window is the same for the tests below.
    EXPECT_EQ(f.fitter.WindowLacksRgbBelow(1, 20.0f, 30.0f), near == 20);
    EXPECT_EQ(f.fitter.WindowLacksChromaBelow(1, 20.0f, 30.0f), near == 20);
  }
}

TEST(WindowTests, WindowPlacesByType) {
  // One full window of colour at columns 25 .. 34, rows 25 .. 34.
  FitterOnPicture f(WindowPicture(100));
  ClearClusters(f.fitter);
  RgbCluster(f.fitter, 0, 100.0f);
  ZEPColourModelFitter& t = f.fitter;
  EXPECT_FALSE(t.WindowLacksRgb(1, 20.0f, 30.0f));  // (25, 25)
  EXPECT_FALSE(t.WindowLacksRgb(2, 20.0f, 35.0f));  // (25, 25)
  EXPECT_FALSE(t.WindowLacksRgb(3, 25.0f, 20.0f));  // (25, 25)
  EXPECT_FALSE(t.WindowLacksRgbBelow(3, 20.0f, 15.0f));  // (25, 25)
  EXPECT_FALSE(t.WindowLacksRgb(3, 20.0f, 15.0f));  // (20, 20): 25 near pixels
  EXPECT_TRUE(t.WindowLacksRgb(3, 16.0f, 15.0f));   // (16, 20): 20 near pixels
  EXPECT_TRUE(t.WindowLacksRgb(5, 20.0f, 30.0f));   // (0, 0)
}

TEST(WindowTests, NearMeansBelowTheThreshold) {
  // A pixel at squared distance exactly 4 (RGB) is not near.
  FitterOnPicture f(WindowPicture(100));
  ClearClusters(f.fitter);
  RgbCluster(f.fitter, 0, 100.0f);
  f.fitter.rgbMeans[0].data[0] = 62.0f;
  EXPECT_TRUE(f.fitter.WindowLacksRgb(1, 20.0f, 30.0f));
  f.fitter.rgbMeans[0].data[0] = 61.9f;
  EXPECT_FALSE(f.fitter.WindowLacksRgb(1, 20.0f, 30.0f));
  // A cluster of count 16 never takes part.
  f.fitter.rgbCounts[0].data[0] = 16.0f;
  EXPECT_TRUE(f.fitter.WindowLacksRgb(1, 20.0f, 30.0f));
}

TEST(WindowTests, ClusterTestsClearTheFlagsOfPresentClusters) {
  // 11 near pixels per cluster: chromaticity clusters are present (> 10),
  // RGB ones are not (> 20 needed).
  FitterOnPicture f(WindowPicture(11));
  ClearClusters(f.fitter);
  for (int32_t k : {1, 4, 9, 15, 22}) {
    ChromaCluster(f.fitter, k, 50.0f);
    RgbCluster(f.fitter, k, 50.0f);
  }
  ChromaCluster(f.fitter, 2, 16.0f);  // counted too small: never present
  EXPECT_FALSE(f.fitter.WindowLacksChromaClusters(1, 20.0f, 30.0f));
  for (int32_t k = 0; k < 24; ++k) {
    const bool present = k == 1 || k == 4 || k == 9 || k == 15 || k == 22;
    EXPECT_EQ(f.fitter.chromaUseFlags[k], present ? 0 : 1) << k;
  }
  EXPECT_TRUE(f.fitter.WindowLacksRgbClusters(1, 20.0f, 30.0f));
  for (int32_t k = 0; k < 24; ++k) EXPECT_EQ(f.fitter.rgbUseFlags[k], 1) << k;
  // Four present clusters are fewer than 5.
  ClearClusters(f.fitter);
  for (int32_t k : {1, 4, 9, 15}) ChromaCluster(f.fitter, k, 50.0f);
  EXPECT_TRUE(f.fitter.WindowLacksChromaClustersBelow(1, 20.0f, 30.0f));
  EXPECT_EQ(f.fitter.chromaUseFlags[9], 0);
}

// The clusters cleared, then region cluster k at (60, 80, 100) (identity
// inverse) taking part.
void OneRegionCluster(ZEPColourModelFitter& t, int32_t k) {
  ClearClusters(t);
  t.regionMeans[k].data[0] = 60.0f;
  t.regionMeans[k].data[1] = 80.0f;
  t.regionMeans[k].data[2] = 100.0f;
  t.regionCounts[k].data[0] = 3.0f;
  t.regionMinCount = 2.5f;
}

TEST(RelabelMaskByClusters, OnlyThirteenAndOneTwentyEightChange) {
  QV_Bitmap picture = Plain(6, 2, Rgb(60, 80, 100));
  for (int32_t x = 0; x < 6; ++x) picture.SetPixel(x, 1, Rgb(0, 0, 0));
  FitterOnPicture f(picture);
  OneRegionCluster(f.fitter, 5);
  QV_AlphaBitmap mask(5, 2);  // narrower than the image
  const uint8_t codes[5] = {13, 128, 254, 180, 0};
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 5; ++x) mask.Row(y)[x] = codes[x];
  }
  f.fitter.RelabelMaskByClusters(*f.pyramid.GetLevel(0), mask);
  const uint8_t matched[5] = {254, 200, 254, 180, 0};
  for (int32_t x = 0; x < 5; ++x) {
    EXPECT_EQ(mask.Row(0)[x], matched[x]) << x;
    EXPECT_EQ(mask.Row(1)[x], codes[x]) << x;  // black: no cluster near
  }
  // A count not above regionMinCount: the cluster is left out.
  f.fitter.regionMinCount = 3.0f;
  for (int32_t x = 0; x < 5; ++x) mask.Row(0)[x] = codes[x];
  f.fitter.RelabelMaskByClusters(*f.pyramid.GetLevel(0), mask);
  for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(mask.Row(0)[x], codes[x]) << x;
}

// Colours one step of blue apart (four of them share a remembered byte),
// each several times and in no order: near (|blue - 100| <= 3, distance
// below 12) exactly as tested one by one.
TEST(RelabelMaskByClusters, EachColourAsItsOwnDistanceSays) {
  const uint8_t blues[] = {96, 97, 98, 99, 100, 101, 102, 103, 104, 105,
                           103, 96, 104, 97, 99, 105, 100, 96, 98, 104};
  const int32_t n = static_cast<int32_t>(sizeof blues);
  QV_Bitmap picture = Plain(n, 1, Rgb(0, 0, 0));
  for (int32_t x = 0; x < n; ++x) picture.SetPixel(x, 0, Rgb(60, 80, blues[x]));
  FitterOnPicture f(picture);
  OneRegionCluster(f.fitter, 3);
  QV_AlphaBitmap mask(n, 1);
  for (int32_t x = 0; x < n; ++x) mask.Row(0)[x] = 13;
  f.fitter.RelabelMaskByClusters(*f.pyramid.GetLevel(0), mask);
  for (int32_t x = 0; x < n; ++x) {
    const bool near = blues[x] >= 97 && blues[x] <= 103;
    EXPECT_EQ(mask.Row(0)[x], near ? 254 : 13) << "blue " << int{blues[x]};
  }
}

TEST(RegionColourStats, MeansAndDeviations) {
  QV_Bitmap picture = Plain(8, 8, Rgb(10, 20, 30));
  picture.SetPixel(1, 1, Rgb(13, 20, 31));
  FitterOnPicture f(picture);
  const auto s = f.fitter.RegionColourStats(0, 0, 1, 1, 0);
  // Sums 43, 80, 121 over 4: means 10, 20, 30 (truncated).
  EXPECT_EQ(s.meanR, 10.0f);
  EXPECT_EQ(s.meanB, 30.0f);
  EXPECT_FLOAT_EQ(s.devR, std::sqrt(9.0f / 3.0f));
  EXPECT_FLOAT_EQ(s.devG, 0.0f);
  EXPECT_FLOAT_EQ(s.devB, std::sqrt(1.0f / 3.0f));
  // One pixel: deviations 0.
  const auto one = f.fitter.RegionColourStats(1, 1, 1, 1, 0);
  EXPECT_EQ(one.meanR, 13.0f);
  EXPECT_EQ(one.devR, 0.0f);
  EXPECT_EQ(one.devB, 0.0f);
  // An empty box.
  const auto empty = f.fitter.RegionColourStats(5, 0, 4, 3, 0);
  EXPECT_EQ(empty.meanR, 100.0f);
  EXPECT_EQ(empty.meanG, 50.0f);
  EXPECT_EQ(empty.meanB, 1.0f);
  EXPECT_EQ(empty.devG, 10.0f);
  // Half outside: white there. Columns 6 .. 9 of row 0: two inside, two out.
  const auto edge = f.fitter.RegionColourStats(6, 0, 9, 0, 0);
  EXPECT_EQ(edge.meanR, static_cast<float>((10 + 10 + 255 + 255) / 4));
  const float d0 = 10.0f - edge.meanR, d1 = 255.0f - edge.meanR;
  EXPECT_FLOAT_EQ(edge.devR, std::sqrt((2.0f * d0 * d0 + 2.0f * d1 * d1) / 3.0f));
  // A box reaching far past the image stays quick and finite.
  const auto far = f.fitter.RegionColourStats(-(1 << 30), -(1 << 30), 1 << 30, 1 << 30, 0);
  EXPECT_EQ(far.meanR, 254.0f);
  EXPECT_TRUE(std::isfinite(far.devR));
}

TEST(GetProfileCell, ReadsTransposedCells) {
  ZEPColourModelFitter t;
  t.sampleCount = 2;
  QVFloatArray6D inv, mean;
  inv.Resize(2, 3, 4, 2, 2, 2);
  mean.Resize(2, 3, 4, 2, 2, 1);
  for (int32_t i = 0; i < inv.Total(); ++i) inv.Data()[i] = static_cast<float>(i);
  for (int32_t i = 0; i < mean.Total(); ++i) mean.Data()[i] = static_cast<float>(1000 + i);
  QVFloatVector invOut(8, true), meanOut(4, true);
  t.GetProfileCell(invOut, meanOut, 2, 2, 1, 2, 3, inv, mean);
  const auto index = [](int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f) {
    return a + 2 * (b + 3 * (c + 4 * (d + 2 * (e + 2 * f))));
  };
  for (int32_t i = 0; i < 2; ++i) {
    for (int32_t j = 0; j < 2; ++j) {
      for (int32_t k = 0; k < 2; ++k) {
        EXPECT_EQ(invOut.data[4 * i + 2 * j + k], static_cast<float>(index(1, 2, 3, i, k, j)));
      }
      EXPECT_EQ(meanOut.data[2 * i + j], static_cast<float>(1000 + index(1, 2, 3, i, j, 0)));
    }
  }
  ClearErrorState();
  // A cell past the tables, short outputs, or cells wider than 2.
  EXPECT_THROW(t.GetProfileCell(invOut, meanOut, 2, 2, 2, 0, 0, inv, mean), CoreException);
  EXPECT_THROW(t.GetProfileCell(invOut, meanOut, 2, 2, 0, 0, 4, inv, mean), CoreException);
  QVFloatVector shortOut(7, true);
  EXPECT_THROW(t.GetProfileCell(shortOut, meanOut, 2, 2, 0, 0, 0, inv, mean), CoreException);
  EXPECT_THROW(t.GetProfileCell(invOut, meanOut, 3, 2, 0, 0, 0, inv, mean), CoreException);
  t.sampleCount = 3;
  QVFloatVector invOut3(12, true), meanOut3(6, true);
  EXPECT_THROW(t.GetProfileCell(invOut3, meanOut3, 2, 2, 0, 0, 0, inv, mean), CoreException);
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_SIZE_MISMATCH);
  ClearErrorState();
}

}  // namespace
