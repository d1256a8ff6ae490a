// QV_LaplacianPyramid and QV_GreyLaplacianPyramid: build and collapse,
// band layout, gains, EXPAND and misuse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "foundation/error_model.h"
#include "foundation/grey_laplacian_pyramid.h"
#include "foundation/laplacian_pyramid.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::AlphaBytes;
using qvzep_test::BitmapBytes;
using qvzep_test::CaughtCode;
using qvzep_test::MakeNoiseBitmap;
using qvzep_test::MakePhotoBitmap;

// ---------------------------------------------------------------------------
// Colour

TEST(LaplacianPyramid, CollapseGivesLevelZeroBackWithinOne) {
  struct Case {
    const char* what;
    QV_Bitmap source;
    // A value of 0 means SetMaxLevels is not called, so Build decides the number of levels itself.
    int32_t maxLevels;
  };
  Case cases[] = {
      {"photo, 4 levels", MakePhotoBitmap(96, 64, 2), 4},
      {"photo, all levels", MakePhotoBitmap(64, 48, 3), 0},
      {"noise, odd sizes", MakeNoiseBitmap(37, 23, 4), 5},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    QV_LaplacianPyramid lp;
    lp.SetSource(c.source);
    if (c.maxLevels > 0) lp.SetMaxLevels(c.maxLevels);
    lp.SetGaussianKernel(0.0f, 1.0f, 5);
    lp.Build();
    // The target is pyramid level 0 and not the source, because Build widens odd sizes: a source
    // 37 columns wide comes back with 38, as the next test checks. Comparing with the source would
    // fail on size alone.
    const QV_Bitmap level0(*lp.pyramid->GetLevel(0));
    // Collapse hands the caller a new bitmap to delete, hence the unique_ptr. A null flag array
    // rebuilds through all the levels.
    std::unique_ptr<QV_Bitmap> rebuilt(lp.Collapse(nullptr));
    ASSERT_EQ(rebuilt->width, level0.width);
    ASSERT_EQ(rebuilt->height, level0.height);
    int worst = 0;
    for (size_t i = 0; i < level0.ByteCount(); ++i) {
      // Both bytes are promoted to int before the subtraction, so a difference such as 10 - 12 is
      // -2 and abs sees it correctly instead of a wrapped 254.
      worst = std::max(worst, std::abs(rebuilt->data[i] - level0.data[i]));
    }
    // One step of difference per byte is allowed here, while the grey pyramid further down is held
    // to exact equality.
    EXPECT_LE(worst, 1);
  }
}

TEST(LaplacianPyramid, OddWidthComesBackOneColumnWider) {
  QV_LaplacianPyramid lp;
  // Only the width is odd, so the test also shows that an even height of 24 is left as it is while
  // 37 columns become 38.
  lp.SetSource(MakeNoiseBitmap(37, 24, 6));
  lp.SetGaussianKernel(0.0f, 1.0f, 5);
  lp.Build();
  std::unique_ptr<QV_Bitmap> rebuilt(lp.Collapse(nullptr));
  EXPECT_EQ(rebuilt->width, 38);
  EXPECT_EQ(rebuilt->height, 24);
}

TEST(LaplacianPyramid, BandLayout) {
  QV_Bitmap source(16, 8);
  source.Fill(0);
  // The bounds are inclusive and given as left, right, top, bottom: 0 to 15 and 0 to 7 cover the
  // whole 16 x 8 image, which makes it constant.
  source.FillRect(QVPixelRect{0, 15, 0, 7}, QVPixel{30, 60, 90});  // blue, green, red
  QV_LaplacianPyramid lp;
  lp.SetSource(source);
  lp.SetGaussianKernel(0.0f, 1.0f, 5);
  lp.Build();
  const int32_t n = lp.GetLevelCount();
  // Halving goes on until the shorter side reaches 1: 16 x 8, 8 x 4, 4 x 2, 2 x 1.
  ASSERT_EQ(n, 4);
  const int32_t sizes[] = {16 * 8, 8 * 4, 4 * 2, 2 * 1};
  EXPECT_EQ(lp.levelOffsets[0], 0);
  // Offsets count int16 values, three to a pixel, so they run 0, 384, 480, 504, 510. The table has
  // one entry more than there are levels, and that last entry is the end of the data.
  for (int i = 0; i < n; ++i) EXPECT_EQ(lp.levelOffsets[i + 1] - lp.levelOffsets[i], 3 * sizes[i]);
  EXPECT_EQ(lp.totalValues, lp.levelOffsets[n]);
  // A constant image has no detail; the coarsest level keeps red, green, blue.
  for (int32_t v = 0; v < lp.levelOffsets[n - 1]; ++v) ASSERT_EQ(lp.levelData[v], 0) << v;
  // The last level spans values 504 to 509, two pixels of three values. Their order is the reverse
  // of the bytes in QVPixel, so the 90 given last for red is read first.
  for (int32_t v = lp.levelOffsets[n - 1]; v < lp.totalValues; v += 3) {
    EXPECT_EQ(lp.levelData[v], 90);
    EXPECT_EQ(lp.levelData[v + 1], 60);
    EXPECT_EQ(lp.levelData[v + 2], 30);
  }
  std::unique_ptr<QV_Bitmap> rebuilt(lp.Collapse(nullptr));
  // Equality with the source also proves that Collapse turns the red, green, blue order of the
  // bands back into the bitmap's blue, green, red.
  EXPECT_EQ(BitmapBytes(*rebuilt), BitmapBytes(source));
}

TEST(LaplacianPyramid, ARaisedCoarsestLevelRaisesTheWholeImage) {
  // What the hair synthesis does: rewrite the coarsest band level, collapse.
  const QV_Bitmap source = MakePhotoBitmap(64, 64, 8);  // bytes within 20 .. 235
  // Each call builds its own pyramid, because the band data is changed and then collapsed; a
  // shared one would carry the first run's changes into the second.
  auto collapse = [&](int16_t add) {
    QV_LaplacianPyramid lp;
    lp.SetSource(source);
    lp.SetMaxLevels(4);
    lp.SetGaussianKernel(0.0f, 1.0f, 5);
    lp.Build();
    // With four levels the coarsest is number 3, and it is the last one stored, so running from
    // its offset to totalValues touches all its colour values and nothing of the finer bands.
    for (int32_t v = lp.levelOffsets[3]; v < lp.totalValues; ++v) lp.levelData[v] += add;
    // One set flag per level asks for the same full rebuild as a null pointer.
    const std::vector<uint8_t> flags(4, 1);
    std::unique_ptr<QV_Bitmap> out(lp.Collapse(flags.data()));
    return BitmapBytes(*out);
  };
  // The baseline goes through the same build and collapse with nothing added. Rounding in the
  // pyramid is then the same on both sides, and the difference must be exactly 10 rather than 10
  // give or take one.
  const std::vector<uint8_t> plain = collapse(0);
  const std::vector<uint8_t> raised = collapse(10);
  for (size_t i = 0; i < plain.size(); ++i) {
    // Bytes above 245 are left out because adding 10 would pass the end of the byte range: 246
    // would need 256.
    if (plain[i] <= 245) {
      ASSERT_EQ(raised[i], plain[i] + 10) << i;
    }
  }
}

TEST(LaplacianPyramid, AClearFlagLeavesItsBandLevelUnrebuilt) {
  QV_Bitmap source(16, 16);
  // A full rebuild would give 120 in every byte, so the zeros expected below can only mean that
  // the coarser levels were not added in.
  source.Fill(120);
  QV_LaplacianPyramid lp;
  lp.SetSource(source);
  lp.SetGaussianKernel(0.0f, 1.0f, 5);
  lp.Build();
  // The array needs an entry for each level, here 5 for sides of 16, 8, 4, 2 and 1. Level 0 is the
  // finest, so clearing its flag affects the last step of the rebuild.
  std::vector<uint8_t> flags(static_cast<size_t>(lp.GetLevelCount()), 1);
  flags[0] = 0;
  std::unique_ptr<QV_Bitmap> out(lp.Collapse(flags.data()));
  // Band level 0 of a constant image is all 0, and nothing was added to it.
  EXPECT_EQ(BitmapBytes(*out), std::vector<uint8_t>(16 * 16 * 3, 0));
}

TEST(LaplacianPyramid, Misuse) {
  QV_LaplacianPyramid lp;
  EXPECT_EQ(CaughtCode([&] { lp.Build(); }), ZEP_ERR_INVALID_STATE);
  // The delete frees the bitmap should Collapse return one instead of raising the error.
  EXPECT_EQ(CaughtCode([&] { delete lp.Collapse(nullptr); }), ZEP_ERR_INVALID_STATE);
  EXPECT_EQ(ErrorMessageBuffer[0], '\0');
}

// ---------------------------------------------------------------------------
// Grey

std::unique_ptr<QV_AlphaBitmap> SmoothMask(int32_t w, int32_t h) {
  std::unique_ptr<QV_AlphaBitmap> a(new QV_AlphaBitmap(w, h));
  const QV_Bitmap photo = MakePhotoBitmap(w, h, 4);
  // Takes the middle byte of each three-byte pixel, which is green. The index runs straight across
  // row ends, so it relies on both bitmaps storing their rows without gaps.
  for (int32_t i = 0; i < w * h; ++i) a->data[i] = photo.data[3 * i + 1];
  return a;
}

TEST(GreyLaplacianPyramid, CollapseGivesLevelZeroBackExactly) {
  struct Case {
    const char* what;
    std::unique_ptr<QV_AlphaBitmap> source;
    int32_t maxLevels;
  };
  // The slots are filled out of order, but the loop runs them by index, so the wide noise mask in
  // slot 3 comes last.
  Case cases[4];
  cases[0] = {"photo, 8 levels", SmoothMask(256, 192), 8};
  cases[3] = {"noise, rows of over a thousand pixels",
              std::unique_ptr<QV_AlphaBitmap>(qvzep_test::NewNoiseAlpha(1283, 6, 7)), 3};
  cases[1] = {"noise, odd sizes, all levels",
              std::unique_ptr<QV_AlphaBitmap>(qvzep_test::NewNoiseAlpha(45, 29, 5)), 0};
  cases[2] = {"one pixel", std::unique_ptr<QV_AlphaBitmap>(qvzep_test::NewNoiseAlpha(1, 1, 2)), 0};
  for (Case& c : cases) {
    // Directly, and after the source levels are given back as the luminance
    // reweighting does. (Scaling by 1 is not a no-op: it raises negative band
    // values by one, see ScaleLevel.)
    for (bool reweight : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.what << (reweight ? ", levels released" : ""));
      QV_GreyLaplacianPyramid lp;
      lp.SetSource(*c.source);
      if (c.maxLevels > 0) lp.SetMaxLevels(c.maxLevels);
      lp.SetGaussianKernel(0.0f, 1.0f, 5);
      lp.Build();
      // The bytes must be copied before the reweight branch, since ReleaseSourceLevels shrinks
      // level 0 to a bitmap one pixel wide.
      const std::vector<uint8_t> level0 = AlphaBytes(*lp.pyramid->GetLevel(0));
      if (reweight) {
        // From here on Collapse has only levelData to work from, so this branch proves that the
        // rebuild does not read the 8-bit levels.
        lp.ReleaseSourceLevels();
        EXPECT_EQ(lp.pyramid->GetLevel(0)->width, 1);
      }
      // The grey Collapse returns nothing. It rebuilds in place, so the finished image replaces
      // band level 0 at the start of levelData.
      lp.Collapse();
      const std::vector<int16_t> rebuilt(lp.levelData, lp.levelData + level0.size());
      // Exact equality is possible because a band holds the level minus the rounded expansion, in
      // whole numbers. Adding the same rounded expansion back cancels it: a pixel of 100 over an
      // expansion of 97.6 is stored as 100 - 98 = 2, and 2 + 98 is 100 again.
      EXPECT_EQ(rebuilt, std::vector<int16_t>(level0.begin(), level0.end()));
    }
  }
}

TEST(GreyLaplacianPyramid, ConstantImageHasNoDetail) {
  QV_AlphaBitmap source(32, 32);
  source.Fill(77);
  QV_GreyLaplacianPyramid lp;
  lp.SetSource(source);
  lp.SetGaussianKernel(0.0f, 1.0f, 5);
  lp.Build();
  const int32_t n = lp.GetLevelCount();
  // Sides of 32, 16, 8, 4, 2 and 1 make six levels, so the coarsest band is a single value.
  ASSERT_EQ(n, 6);
  for (int32_t v = 0; v < lp.levelOffsets[n - 1]; ++v) ASSERT_EQ(lp.levelData[v], 0) << v;
  EXPECT_EQ(lp.levelData[lp.levelOffsets[n - 1]], 77);
  lp.Collapse();
  for (int32_t v = 0; v < 32 * 32; ++v) ASSERT_EQ(lp.levelData[v], 77) << v;
}

TEST(GreyLaplacianPyramid, ScaleLevel) {
  struct Case {
    // For example, gain 2 takes -3 to -6 + 0.5 = -5.5, cut to -5, and takes 20000 to 40000.5,
    // which is held at 32767. A NaN gain sends even 0 to -32768, because 0 times NaN is NaN.
    float gain;
    std::vector<int16_t> in, out;
  };
  const Case cases[] = {
      // v + 0.5 toward zero: gain 1 keeps values from 0 up and raises
      // negative ones by one.
      {1.0f, {3, -3, 0, 100}, {3, -2, 0, 100}},
      {0.0f, {3, -3, 0, 100}, {0, 0, 0, 0}},
      {0.5f, {3, -3, 1, -1}, {2, -1, 1, 0}},     // v * gain + 0.5, toward zero
      // 0.3f is a little above 0.3: -10 gives -2.5 and -5 gives -1.00000006,
      // which truncate to -2 and -1 (flooring would give -3 and -2).
      {0.3f, {10, -10, 5, -5}, {3, -2, 2, -1}},
      {2.0f, {3, -3, 20000, -20000}, {6, -5, 32767, -32768}},  // kept inside int16
      // At the ends of the int16 range: 32767.5 truncates to 32767, 32768.5
      // is clamped; -32768.5 truncates to -32768, -32769.1 is clamped.
      {32767.0f, {1, -1, 0, 2}, {32767, -32766, 0, 32767}},
      {32768.0f, {1, -1, 0, -2}, {32767, -32767, 0, -32768}},
      {32769.0f, {-1, 1, 0, 0}, {-32768, 32767, 0, 0}},
      {32769.6f, {-1, 1, 0, 0}, {-32768, 32767, 0, 0}},
      {std::nanf(""), {1, -1, 0, 100}, {-32768, -32768, -32768, -32768}},  // not a number
  };
  // The mask's content is irrelevant, as the band is overwritten below. Its size matters: 4 x 4
  // halves to 2 x 2, which fits the four values of a case.
  std::unique_ptr<QV_AlphaBitmap> mask(qvzep_test::NewNoiseAlpha(4, 4, 3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gain);
    QV_GreyLaplacianPyramid lp;
    lp.SetSource(*mask);
    lp.SetMaxLevels(2);
    lp.Build();
    // Band level 1 is 2 x 2: write it, scale it, read it back.
    int16_t* band = lp.levelData + lp.levelOffsets[1];
    for (int i = 0; i < 4; ++i) band[i] = c.in[i];
    lp.ScaleLevel(1, c.gain);
    EXPECT_EQ(std::vector<int16_t>(band, band + 4), c.out);
  }
}

// A large band with few distinct values scales them through a table: each
// sample must come out as the value alone would (a band of four samples).
TEST(GreyLaplacianPyramid, ScaleLevelOfALargeBandAgreesWithSingleValues) {
  std::unique_ptr<QV_AlphaBitmap> mask(qvzep_test::NewNoiseAlpha(64, 64, 5));
  for (float gain : {1.7f, 0.3f, 0.55f, 32768.0f, std::nanf("")}) {
    SCOPED_TRACE(gain);
    QV_GreyLaplacianPyramid large;
    large.SetSource(*mask);
    large.SetMaxLevels(2);
    large.Build();
    int16_t* band = large.levelData + large.levelOffsets[0];
    const int32_t count = large.levelOffsets[1] - large.levelOffsets[0];
    // 37 and 301 share no factor, so any 301 samples in a row take each value from -150 to 150
    // once. The 4096 samples of the band thus hold only 301 different values.
    for (int32_t i = 0; i < count; ++i) band[i] = static_cast<int16_t>((i * 37) % 301 - 150);
    large.ScaleLevel(0, gain);

    QV_GreyLaplacianPyramid single;
    single.SetSource(*mask);
    single.SetMaxLevels(2);
    single.Build();
    int16_t* one = single.levelData + single.levelOffsets[1];
    for (int32_t i = 0; i < count; ++i) {
      // All three samples are written again for each value because ScaleLevel works in place: a
      // gain of 0.3 would shrink the two extremes to about a third and narrow the range for the
      // next call. Only the first sample is compared.
      one[0] = static_cast<int16_t>((i * 37) % 301 - 150);
      one[1] = -32768;  // a range too wide for a table: each value on its own
      one[2] = 32767;
      single.ScaleLevel(1, gain);
      ASSERT_EQ(band[i], one[0]) << "sample " << i;
    }
  }
}

// Each band value is the level minus its coarser level's expansion rounded
// (v + 0.5 toward zero), at the borders (clamped reads) and inside, on
// images with and without inner pixels.
TEST(GreyLaplacianPyramid, BandsAreLevelsLessTheRoundedExpansion) {
  const int32_t sizes[][2] = {{3, 3}, {6, 5}, {17, 12}, {40, 33}, {1283, 7}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(::testing::Message() << size[0] << " x " << size[1]);
    std::unique_ptr<QV_AlphaBitmap> image(qvzep_test::NewNoiseAlpha(size[0], size[1], 11));
    QV_GreyLaplacianPyramid lp;
    lp.SetSource(*image);
    lp.SetMaxLevels(4);
    lp.SetGaussianKernel(0.0f, 1.0f, 5);
    lp.Build();
    // The coarsest level is left out, since it stores the level itself and has nothing coarser to
    // expand.
    for (int32_t level = 0; level + 1 < lp.GetLevelCount(); ++level) {
      const QV_AlphaBitmap& fine = *lp.pyramid->GetLevel(level);
      const int16_t* band = lp.levelData + lp.levelOffsets[level];
      for (int32_t y = 0; y < fine.height; ++y) {
        for (int32_t x = 0; x < fine.width; ++x) {
          // The first half of each method name is the parity of x, the second that of y. The
          // coordinates are those of the fine level, while the level argument names the coarser
          // one that is read.
          const float e = (x & 1) ? ((y & 1) ? lp.ExpandOddOdd(x, y, level + 1)
                                             : lp.ExpandOddEven(x, y, level + 1))
                                  : ((y & 1) ? lp.ExpandEvenOdd(x, y, level + 1)
                                             : lp.ExpandEvenEven(x, y, level + 1));
          // The cast cuts toward zero, and expansions of bytes are not negative, so 12.5 gives 13
          // and 12.4 gives 12. The sum is made in double so that adding 0.5 is not itself rounded
          // to float.
          const int32_t rounded = static_cast<int32_t>(static_cast<double>(e) + 0.5);
          ASSERT_EQ(band[y * fine.width + x], fine.Row(y)[x] - rounded)
              << "level " << level << " at " << x << ", " << y;
        }
      }
    }
  }
}

TEST(GreyLaplacianPyramid, ExpandWeightsAndBorderClamping) {
  QV_AlphaBitmap source(6, 6);
  // All 8-bit levels stay 0 while the band level is written by hand below, so a method that reads
  // the wrong one of the two stores gives itself away.
  source.Fill(0);
  QV_GreyLaplacianPyramid lp;
  lp.SetSource(source);
  lp.SetMaxLevels(2);
  lp.Build();
  ASSERT_EQ(lp.levelWidths[1], 3);
  ASSERT_EQ(lp.levelHeights[1], 3);
  // Coarse band level 1:   10 20 30 / 40 50 60 / 70 80 90
  int16_t* coarse = lp.levelData + lp.levelOffsets[1];
  for (int i = 0; i < 9; ++i) coarse[i] = static_cast<int16_t>(10 * (i + 1));
  struct Case {
    const char* what;
    float value, expected;
  };
  // The expected values follow from weights 0.1, 0.8, 0.1 along an even coordinate and 0.5, 0.5
  // along an odd one, with indices held inside the level. At (0, 0) the left neighbour is the
  // pixel itself: the top row gives 0.9 * 10 + 0.1 * 20 = 11, the next 41, and 0.9 * 11 + 0.1 * 41
  // = 14. At (1, 0) the rows give 15 and 45, hence 13.5 + 4.5 = 18. At (5, 5) both neighbours fall
  // on the last pixel, 90.
  const Case cases[] = {
      {"even, even at the corner", lp.ExpandBandEvenEven(0, 0, 1), 14.0f},
      {"odd, odd", lp.ExpandBandOddOdd(1, 1, 1), 30.0f},
      {"odd, even at the top", lp.ExpandBandOddEven(1, 0, 1), 18.0f},
      {"even, odd at the left", lp.ExpandBandEvenOdd(0, 1, 1), 26.0f},
      {"even, even inside", lp.ExpandBandEvenEven(2, 2, 1), 50.0f},
      {"odd, odd at the far corner", lp.ExpandBandOddOdd(5, 5, 1), 90.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(c.value, c.expected);
  }
  // A constant coarse level expands to the same constant everywhere.
  for (int i = 0; i < 9; ++i) coarse[i] = 40;
  // Both sets of weights add up to 1, also where an index is clamped, so border pixels may not
  // come out darker or brighter than inner ones.
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      const float v = (x & 1) ? ((y & 1) ? lp.ExpandBandOddOdd(x, y, 1) : lp.ExpandBandOddEven(x, y, 1))
                              : ((y & 1) ? lp.ExpandBandEvenOdd(x, y, 1) : lp.ExpandBandEvenEven(x, y, 1));
      EXPECT_FLOAT_EQ(v, 40.0f) << x << "," << y;
    }
  }
  // The 8-bit forms read the mono pyramid's level (all 0 here).
  EXPECT_EQ(lp.ExpandEvenEven(0, 0, 1), 0.0f);
  // The band level still holds 40 at this point; reading it by mistake would give 40 instead of 0.
  EXPECT_EQ(lp.ExpandOddOdd(3, 3, 1), 0.0f);
}

TEST(GreyLaplacianPyramid, Misuse) {
  QV_GreyLaplacianPyramid lp;
  EXPECT_EQ(CaughtCode([&] { lp.Build(); }), ZEP_ERR_INVALID_STATE);
  EXPECT_EQ(CaughtCode([&] { lp.Collapse(); }), ZEP_ERR_INVALID_STATE);
  EXPECT_EQ(CaughtCode([&] { lp.ScaleLevel(0, 1.0f); }), ZEP_ERR_INVALID_STATE);
  std::unique_ptr<QV_AlphaBitmap> mask(qvzep_test::NewNoiseAlpha(8, 8, 1));
  lp.SetSource(*mask);
  lp.Build();
  // The level count is the first index past the end: 8 x 8 has levels 0 to 3, so this asks for
  // level 4.
  EXPECT_EQ(CaughtCode([&] { lp.ScaleLevel(lp.GetLevelCount(), 1.0f); }), ZEP_ERR_INVALID_STATE);
  EXPECT_EQ(CaughtCode([&] { lp.ScaleLevel(-1, 1.0f); }), ZEP_ERR_INVALID_STATE);
  EXPECT_EQ(CaughtCode([&] { lp.ExpandBandOddOdd(0, 0, 9); }), ZEP_ERR_INVALID_STATE);
}

}  // namespace
