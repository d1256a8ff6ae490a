// The locators' feature maps, the choice of search levels and histogram
// equalisation.
#include "location/feature_maps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "location/histogram_equalisation.h"
#include "location/locator_pyramid.h"

namespace {

void Grey(QVGreyBitmapFloat& g, int32_t w, int32_t h, float (*value)(int32_t x, int32_t y)) {
  g.Allocate(w, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) g.data[y * w + x] = value(x, y);
  }
}

uint8_t At(const QV_Bitmap& map, int32_t x, int32_t y) {
  const uint8_t* p = map.PixelAt(x, y);
  EXPECT_EQ(p[0], p[1]);
  EXPECT_EQ(p[1], p[2]);
  return p[0];
}

TEST(FeatureMaps, UniformGreyAndClearedBorders) {
  QVGreyBitmapFloat g;
  Grey(g, 20, 16, [](int32_t, int32_t) { return 77.0f; });
  QV_Bitmap orientation, rank, magnitude;
  // Outputs that held other pixels before: the border must come out 0.
  orientation.Resize(20, 16);
  orientation.Fill(9);
  rank.Resize(20, 16);
  rank.Fill(9);
  OrientationMap(g, orientation);
  RankTransformMap(g, rank);
  GradientMagnitudeMap(g, magnitude);
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 20; ++x) {
      const bool inner1 = x >= 1 && x <= 18 && y >= 1 && y <= 14;
      const bool inner4 = x >= 4 && x <= 15 && y >= 4 && y <= 11;
      EXPECT_EQ(At(orientation, x, y), inner1 ? 255 : 0);
      EXPECT_EQ(At(magnitude, x, y), 0);
      EXPECT_EQ(At(rank, x, y), inner4 ? 40 : 0);
    }
  }
}

TEST(FeatureMaps, OrientationOfEdgesAndRamps) {
  // Bright above dark: at the top of the edge gu > 0 and gx = 0, a = pi/2.
  QVGreyBitmapFloat edge;
  Grey(edge, 8, 8, [](int32_t, int32_t y) { return y < 4 ? 200.0f : 50.0f; });
  QV_Bitmap map, magnitude;
  OrientationMap(edge, map);
  EXPECT_EQ(At(map, 3, 3), 127);
  EXPECT_EQ(At(map, 3, 4), 127);
  EXPECT_EQ(At(map, 3, 1), 255);  // flat
  GradientMagnitudeMap(edge, magnitude);
  EXPECT_EQ(At(magnitude, 3, 3), 254);  // 600, clamped
  // Dark above bright folds onto the same half turn.
  QVGreyBitmapFloat flipped;
  Grey(flipped, 8, 8, [](int32_t, int32_t y) { return y < 4 ? 50.0f : 200.0f; });
  OrientationMap(flipped, map);
  EXPECT_EQ(At(map, 3, 3), 127);
  // A left-to-right ramp: gu = 0 everywhere, so no orientation.
  QVGreyBitmapFloat ramp;
  Grey(ramp, 9, 7, [](int32_t x, int32_t) { return 10.0f * x; });
  OrientationMap(ramp, map);
  GradientMagnitudeMap(ramp, magnitude);
  for (int32_t y = 1; y <= 5; ++y) {
    for (int32_t x = 1; x <= 7; ++x) {
      EXPECT_EQ(At(map, x, y), 255);
      EXPECT_EQ(At(magnitude, x, y), 80);
    }
  }
  // A diagonal: gx = gu gives a = pi / 4.
  QVGreyBitmapFloat diagonal;
  Grey(diagonal, 8, 8, [](int32_t x, int32_t y) { return 5.0f * (x - y); });
  OrientationMap(diagonal, map);
  EXPECT_EQ(At(map, 4, 4), 63);
  // Weak responses (both below 1) have no orientation.
  QVGreyBitmapFloat faint;
  Grey(faint, 8, 8, [](int32_t x, int32_t y) { return 0.05f * (x - y); });
  OrientationMap(faint, map);
  EXPECT_EQ(At(map, 4, 4), 255);
}

TEST(FeatureMaps, RankExtremesAndMeanGrey) {
  QVGreyBitmapFloat g;
  Grey(g, 11, 11, [](int32_t x, int32_t y) { return float(x + 11 * y) * 0.0f + 100.0f; });
  g.data[5 * 11 + 5] = 200.0f;
  QV_Bitmap rank;
  RankTransformMap(g, rank);
  EXPECT_EQ(At(rank, 5, 5), 80);
  g.data[5 * 11 + 5] = 3.0f;
  RankTransformMap(g, rank);
  EXPECT_EQ(At(rank, 5, 5), 0);
  EXPECT_EQ(At(rank, 4, 4), 41);  // one darker neighbour: (1 + 81) / 2
  QV_Bitmap colour(2, 1);
  colour.SetPixel(0, 0, QVPixel{10, 20, 31});
  colour.SetPixel(1, 0, QVPixel{255, 255, 255});
  QV_Bitmap mean;
  MeanGreyMap(colour, mean);
  EXPECT_EQ(At(mean, 0, 0), 20);
  EXPECT_EQ(At(mean, 1, 0), 255);
}

struct LevelCase {
  int32_t height;
  int32_t coarsest;
  int32_t finest;
};

TEST(FeatureMaps, FaceSearchLevels) {
  const LevelCase cases[] = {{528, 8, 3}, {84, 0, 0}, {85, 1, 0}, {66, 0, 0}, {0, 0, 0},
                             {264, 5, 0}, {1000, 11, 6}};
  for (const LevelCase& c : cases) {
    QV_Bitmap photo(1, c.height);
    int32_t coarsest = -1, finest = -1;
    ChooseFaceLevels(photo, &coarsest, &finest);
    EXPECT_EQ(coarsest, c.coarsest) << c.height;
    EXPECT_EQ(finest, c.finest) << c.height;
  }
}

TEST(FeatureMaps, ProfileSearchLevels) {
  const LevelCase cases[] = {{86, 0, 0}, {109, 0, 0}, {110, 1, 0}, {232, 4, 0}, {24000, 24, 20}};
  for (const LevelCase& c : cases) {
    int32_t coarsest = -1, finest = -1;
    ChooseSearchLevels(c.height, 86, 232, 1.26f, &coarsest, &finest);
    EXPECT_EQ(coarsest, c.coarsest) << c.height;
    EXPECT_EQ(finest, c.finest) << c.height;
  }
}

// --- Equalisation ---

TEST(HistogramEqualisation, SamplesOnlyTheGrid) {
  QVGreyBitmapByte window;
  window.Allocate(54, 66);
  for (int32_t i = 0; i < 54 * 66; ++i) window.data[i] = static_cast<uint8_t>((i * 7) % 200);
  QVGreyBitmapByte before;
  before.Allocate(54, 66);
  before.CopyBlock(0, 0, window, 0, 0, 54, 66);
  EqualiseHistogram(window, 3);
  int32_t changedOffGrid = 0;
  int32_t onGrid = 0;
  for (int32_t y = 0; y < 66; ++y) {
    for (int32_t x = 0; x < 54; ++x) {
      const bool grid = x % 3 == 0 && y % 3 == 0;
      onGrid += grid;
      if (!grid && window.data[y * 54 + x] != before.data[y * 54 + x]) ++changedOffGrid;
    }
  }
  EXPECT_EQ(onGrid, 18 * 22);
  EXPECT_EQ(changedOffGrid, 0);
  // The brightest sampled value maps to 255 (C = N when the step divides).
  uint8_t top = 0;
  for (int32_t y = 0; y < 66; y += 3) {
    for (int32_t x = 0; x < 54; x += 3) top = std::max(top, window.data[y * 54 + x]);
  }
  EXPECT_EQ(top, 255);
}

TEST(HistogramEqualisation, MappingValues) {
  // One value everywhere: 255 at every sampled pixel.
  QVGreyBitmapFloat flat;
  flat.Allocate(6, 6);
  for (int32_t i = 0; i < 36; ++i) flat.data[i] = 17.9f;
  EqualiseHistogram(flat, 1);
  for (int32_t i = 0; i < 36; ++i) EXPECT_EQ(flat.data[i], 255.0f);
  // The darkest bin maps to its own count * 255 / N, not 0; 17.9 counts in
  // bin 17.
  QVGreyBitmapFloat two;
  two.Allocate(4, 1);
  two.data[0] = 17.9f;
  two.data[1] = 17.0f;
  two.data[2] = 40.0f;
  two.data[3] = 40.5f;
  EqualiseHistogram(two, 1);
  EXPECT_FLOAT_EQ(two.data[0], 2.0f * 255.0f / 4.0f);
  EXPECT_FLOAT_EQ(two.data[1], 2.0f * 255.0f / 4.0f);
  EXPECT_FLOAT_EQ(two.data[2], 255.0f);
  // A step that does not divide: N is nominal (5 x 5 / 4 = 6.25 for 9
  // samples), so the mapping clamps at 255.
  QVGreyBitmapByte odd;
  odd.Allocate(5, 5);
  for (int32_t i = 0; i < 25; ++i) odd.data[i] = static_cast<uint8_t>(i);
  EqualiseHistogram(odd, 2);
  EXPECT_EQ(odd.data[0], static_cast<uint8_t>(1.0 * 255.0 / 6.25));
  EXPECT_EQ(odd.data[24], 255);
  EXPECT_EQ(odd.data[1], 1);
}

TEST(HistogramEqualisation, OutOfRangeValuesAndEmptyImages) {
  QVGreyBitmapFloat g;
  g.Allocate(4, 1);
  g.data[0] = -30.0f;
  g.data[1] = std::numeric_limits<float>::quiet_NaN();
  g.data[2] = 1e9f;
  g.data[3] = 255.0f;
  EqualiseHistogram(g, 1);
  EXPECT_FLOAT_EQ(g.data[0], 2.0f * 255.0f / 4.0f);  // bin 0 with the NaN
  EXPECT_FLOAT_EQ(g.data[1], 2.0f * 255.0f / 4.0f);
  EXPECT_FLOAT_EQ(g.data[2], 255.0f);
  QVGreyBitmapFloat empty;
  EqualiseHistogram(empty, 1);
  EqualiseHistogramQuadrants(empty, 3);
  QVGreyBitmapByte stepZero;
  stepZero.Allocate(2, 2);
  for (int32_t i = 0; i < 4; ++i) stepZero.data[i] = 9;
  EqualiseHistogram(stepZero, 0);
  EXPECT_EQ(stepZero.data[3], 255);
}

TEST(HistogramEqualisation, QuadrantsAreIndependentAndOddEdgesStay) {
  QVGreyBitmapByte image;
  image.Allocate(55, 67);
  for (int32_t y = 0; y < 67; ++y) {
    for (int32_t x = 0; x < 55; ++x) {
      // A different constant in each quadrant, and 7 on the odd edges.
      const int32_t q = (x >= 27 ? 1 : 0) + (y >= 33 ? 2 : 0);
      image.data[y * 55 + x] = (x == 54 || y == 66) ? 7 : static_cast<uint8_t>(10 + 40 * q);
    }
  }
  EqualiseHistogramQuadrants(image, 1);
  for (int32_t y = 0; y < 67; ++y) {
    for (int32_t x = 0; x < 55; ++x) {
      const bool edge = x == 54 || y == 66;
      // 27 x 33 samples against N = 55 x 67 / 4: 891 / 921.25 of the range.
      const uint8_t expected = edge ? 7 : static_cast<uint8_t>(891.0 * 255.0 / (55.0 * 67.0 / 4.0));
      ASSERT_EQ(image.data[y * 55 + x], expected) << x << "," << y;
    }
  }
  QVGreyBitmapFloat even;
  even.Allocate(4, 4);
  for (int32_t i = 0; i < 16; ++i) even.data[i] = static_cast<float>(i);
  EqualiseHistogramQuadrants(even, 1);
  // Top-left quadrant {0, 1, 4, 5}: ranks 1..4 of 4.
  EXPECT_FLOAT_EQ(even.data[0], 255.0f / 4.0f);
  EXPECT_FLOAT_EQ(even.data[5], 255.0f);
  EXPECT_FLOAT_EQ(even.data[15], 255.0f);
}

}  // namespace

TEST(LocatorPyramid, PaddingCopiesTheNearestPixel) {
  // A 3 x 2 image with distinct values, widened by 2: every new pixel
  // repeats the nearest pixel of the image, the image itself sits at (2, 2).
  QVGreyBitmapFloat image;
  image.Allocate(3, 2);
  for (int32_t i = 0; i < 6; ++i) image.data[i] = static_cast<float>(10 * (i + 1));
  QVGreyBitmapFloat padded;
  PadByReplication(image, 2, padded);
  ASSERT_EQ(padded.width, 7);
  ASSERT_EQ(padded.height, 6);
  struct Case {
    int32_t x, y;
    float value;
  };
  const Case cases[] = {
      {0, 0, 10}, {1, 1, 10}, {2, 2, 10},  // top-left corner and the first pixel
      {4, 2, 30}, {6, 0, 30},              // top-right
      {3, 3, 50}, {3, 5, 50},              // bottom row, middle column, and below it
      {0, 5, 40}, {6, 5, 60},              // bottom corners
      {0, 3, 40}, {6, 2, 30},              // beside the rows
  };
  for (const Case& c : cases) {
    EXPECT_EQ(padded.data[c.y * padded.width + c.x], c.value) << c.x << "," << c.y;
  }
  // Nothing to pad: an empty image gives an empty one.
  QVGreyBitmapFloat empty;
  PadByReplication(empty, 3, padded);
  EXPECT_EQ(padded.data, nullptr);
}
