// QV_GaussianPyramid: levels against the plain reference, level counts,
// modes, grey cache, ownership and misuse.
#include "foundation/gaussian_pyramid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/error_model.h"
#include "foundation/int_power.h"
#include "foundation/pyramid_filter.h"
#include "foundation/pyramid_reference.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::BitmapBytes;
using qvzep_test::CaughtCode;
using qvzep_test::MakeNoiseBitmap;
using qvzep_test::MakePhotoBitmap;
using qvzep_test::RefImage;
using qvzep_test::RefReduce;

// Copies size and pixel bytes into the plain image type of the reference functions, so later
// changes to the bitmap do not reach it.
RefImage ToRef(const QV_Bitmap& b) {
  RefImage r;
  r.w = b.width;
  r.h = b.height;
  r.px = BitmapBytes(b);
  return r;
}

// Compares each level byte by byte with a separately computed pyramid. The rows vary what can
// change a level: odd sides, padding, the way of halving, and kernel width against small images,
// where the taps reach over the edge.
TEST(GaussianPyramid, LevelsMatchTheReferenceBitForBit) {
  struct Case {
    const char* what;
    int w, h;
    bool padOdd;
    bool average;
    float sigma;
    int taps;
  };
  const Case cases[] = {
      {"photo, padded", 64, 48, true, false, 1.0f, 5},
      {"odd sizes, padded", 37, 23, true, false, 1.0f, 5},
      {"odd sizes, not padded", 37, 23, false, false, 1.0f, 5},
      {"2 x 2 means", 40, 30, true, true, 1.0f, 5},
      {"narrow sigma", 33, 65, true, false, 0.5f, 5},
      {"3 taps", 20, 20, false, false, 1.0f, 3},
      {"7 taps reach past the small levels", 50, 18, true, false, 1.5f, 7},
      {"thin image", 3, 40, true, false, 1.0f, 5},
      {"one pixel", 1, 1, true, false, 1.0f, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QV_Bitmap source = MakeNoiseBitmap(c.w, c.h, static_cast<uint32_t>(c.w * 31 + c.h));
    // Sources at least 16 pixels wide use the photo pattern; the 3 x 40 and 1 x 1 cases keep the
    // noise.
    if (c.w >= 16) source = MakePhotoBitmap(c.w, c.h, 3);
    QV_GaussianPyramid pyramid;
    pyramid.SetSourceCopy(source);
    pyramid.SetGaussianKernel(0.0f, c.sigma, c.taps);
    pyramid.SetAverageSubsampling(c.average);
    pyramid.BuildLevels(c.padOdd);
    const int n = pyramid.GetLevelCount();
    // The smaller side sets the count: 64 x 48 is counted from 48. The check must stop the test on
    // a mismatch, because the loop below indexes the reference with n.
    ASSERT_EQ(n, NaturalLevelCount(std::min(c.w, c.h), 2.0f));

    // The reference needs the level count too, since whether a level is padded depends on it being
    // the coarsest or not.
    const std::vector<RefImage> ref = qvzep_test::RefPyramid(
        ToRef(source), qvzep_test::RefGaussianKernel(0.0f, c.sigma, c.taps), n, c.padOdd,
        c.average ? RefReduce::Mean : RefReduce::EverySecond);
    // Coarsest first: every level is built on demand along the way.
    for (int i = n - 1; i >= 0; --i) {
      SCOPED_TRACE(i);
      const QV_Bitmap* level = pyramid.GetLevel(i);
      ASSERT_EQ(level->width, ref[i].w);
      ASSERT_EQ(level->height, ref[i].h);
      EXPECT_EQ(BitmapBytes(*level), ref[i].px);
    }
    // The full pyramid reaches levels of one or two pixels a side.
    EXPECT_LE(std::min(pyramid.GetLevelWidth(n - 1), pyramid.GetLevelHeight(n - 1)), 2);
  }
}

// The sharpening weights add up to 1, yet a 255 between two zeros gives 765 and a 0 between two
// 255s gives -510. These must become 255 and 0, not wrap when stored in a byte. NaN has to be
// handled apart, as it compares false with both limits.
TEST(GaussianPyramid, SumsOutsideTheByteRangeAreClamped) {
  // A sharpening kernel drives sums below 0 and above 255; a kernel that is
  // not a number gives 0.
  const std::vector<float> sharpen = {-1.0f, 3.0f, -1.0f};
  const std::vector<float> broken = {NAN, 1.0f, 0.0f};
  for (const std::vector<float>* k : {&sharpen, &broken}) {
    const QV_Bitmap source = MakeNoiseBitmap(70, 45, 12);
    QV_GaussianPyramid pyramid;
    pyramid.SetSourceCopy(source);
    pyramid.SetKernel(k->data(), static_cast<int32_t>(k->size()));
    pyramid.BuildLevels(true);
    const int n = pyramid.GetLevelCount();
    const std::vector<RefImage> ref =
        qvzep_test::RefPyramid(ToRef(source), *k, n, true, RefReduce::EverySecond);
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(BitmapBytes(*pyramid.GetLevel(i)), ref[i].px);
    }
  }
}

// In ratio mode sides are multiplied by the ratio and cut to whole pixels: 400 * 0.7936508 =
// 317.46 gives 317, and 300 gives 238. The second argument limits the pyramid to 3 levels.
TEST(GaussianPyramid, ScaleRatioLevelsResampleTheFilteredLevel) {
  const QV_Bitmap source = MakePhotoBitmap(400, 300, 5);
  QV_GaussianPyramid pyramid;
  pyramid.SetSourceCopy(source);
  pyramid.SetGaussianKernel(0.0f, 1.0f, 5);
  pyramid.SetScaleRatio(0.7936508f, 3);
  pyramid.BuildLevels(false);
  ASSERT_EQ(pyramid.GetLevelCount(), 3);
  EXPECT_EQ(pyramid.GetLevelWidth(1), 317);
  EXPECT_EQ(pyramid.GetLevelHeight(1), 238);

  // Level 1 from the reference filter and the bilinear rule.
  const RefImage filtered =
      qvzep_test::RefFilter(ToRef(source), qvzep_test::RefGaussianKernel(0.0f, 1.0f, 5));
  QV_Bitmap f(filtered.w, filtered.h);
  std::memcpy(f.data, filtered.px.data(), filtered.px.size());
  const float inverse = 1.0f / 0.7936508f;
  const QV_Bitmap* level = pyramid.GetLevel(1);
  // Steps of 7 rows and 5 columns check a spread of pixels without comparing all of them.
  for (int y = 0; y < level->height; y += 7) {
    for (int x = 0; x < level->width; x += 5) {
      // The position is multiplied in double and only then narrowed to float. A product taken in
      // float can round differently, shift the blend weights and break the exact comparison.
      const QVPixel expected = f.SampleBilinear(static_cast<float>(x * static_cast<double>(inverse)),
                                                static_cast<float>(y * static_cast<double>(inverse)));
      // Bytes within a pixel are stored in the order blue, green, red.
      const uint8_t* got = level->PixelAt(x, y);
      ASSERT_EQ(got[0], expected.blue) << x << "," << y;
      ASSERT_EQ(got[1], expected.green) << x << "," << y;
      ASSERT_EQ(got[2], expected.red) << x << "," << y;
    }
  }
  // The natural count in this mode divides by ln(1 / ratio).
  QV_GaussianPyramid natural;
  natural.SetSourceCopy(source);
  // The limit of 100 lies above the natural count, so the natural one shows: ln 300 / ln 1.26 is
  // about 24.7, cut to 24, plus the full-size level makes 25. It can be read here without
  // BuildLevels.
  natural.SetScaleRatio(0.7936508f, 100);
  EXPECT_EQ(natural.GetLevelCount(), NaturalLevelCount(300, inverse));
  EXPECT_EQ(natural.GetLevelCount(), 25);
}

// The count is the number of halvings plus the full-size level: 255 gives 8 and 256 gives 9. The
// table fixes the exact values, among them 13 for both 4096 and 8192. Sides of 0 and 1 still give
// one level.
TEST(GaussianPyramid, NaturalLevelCount) {
  struct Case {
    int32_t side;
    int32_t levels;
  };
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{255, 8}, Case{256, 9},
                        Case{300, 9}, Case{4096, 13}, Case{8192, 13}, Case{16384, 15}}) {
    SCOPED_TRACE(c.side);
    EXPECT_EQ(NaturalLevelCount(c.side, 2.0f), c.levels);
  }
  EXPECT_EQ(NaturalLevelCount(100, 1.0f), 1);  // a ratio of 1 never shrinks

  // A source with an 8,192-pixel side: the table is set up without touching
  // a pixel.
  QV_Bitmap big(8192, 8192);
  QV_GaussianPyramid pyramid;
  // The true flag lends the bitmap: the pyramid uses the caller's object without taking ownership.
  // It is declared before the pyramid and so outlives it.
  pyramid.SetSource(&big, true);
  pyramid.BuildLevels(false);
  EXPECT_EQ(pyramid.GetLevelCount(), 13);
}

TEST(GaussianPyramid, LevelCountRules) {
  const QV_Bitmap source = MakeNoiseBitmap(256, 256, 2);
  {
    QV_GaussianPyramid p;
    p.SetSourceCopy(source);
    p.BuildLevels(false);
    ASSERT_EQ(p.GetLevelCount(), 9);
    // Without a limit each level halves the one before, from 256 down to a single pixel at level
    // 8.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(p.GetLevelWidth(i), 256 >> i);
  }
  struct Case {
    std::vector<int32_t> calls;
    int32_t levels;
  };
  // A limit can lower the count but not raise it past the natural 9, so 20 has no effect. A later,
  // larger limit does not undo an earlier one: 4 then 6 stays 4. Zero and negative values set no
  // limit, so 0 then 5 gives 5.
  for (const Case& c : {Case{{4}, 4}, Case{{20}, 9}, Case{{4, 6}, 4}, Case{{0, 5}, 5},
                        Case{{-3}, 9}}) {
    QV_GaussianPyramid p;
    p.SetSourceCopy(source);
    for (int32_t n : c.calls) p.SetMaxLevels(n);
    p.BuildLevels(false);
    EXPECT_EQ(p.GetLevelCount(), c.levels) << c.calls.size();
  }
}

TEST(GaussianPyramid, PaddingOddLevels) {
  // A 5 x 7 source: padded to 6 x 8 before it is halved (or not). Level 1
  // is then padded too as soon as it is made, unless it is the coarsest.
  struct Case {
    bool padOdd;
    int32_t levels;
    int level0w, level0h, level1w, level1h;
  };
  // Padded, 5 x 7 becomes 6 x 8 and halves to 3 x 4. With 3 levels that level is not the coarsest
  // and grows to 4 x 4; with 2 it stays 3 x 4. Unpadded, 5 x 7 halves with truncation to 2 x 3.
  for (const Case& c : {Case{true, 2, 6, 8, 3, 4}, Case{true, 3, 6, 8, 4, 4},
                        Case{false, 2, 5, 7, 2, 3}, Case{false, 3, 5, 7, 2, 3}}) {
    SCOPED_TRACE(::testing::Message() << c.padOdd << " " << c.levels);
    QV_Bitmap source = MakeNoiseBitmap(5, 7, 8);
    // Taken before the build, because the source is only lent and padding level 0 must go into
    // another bitmap.
    const std::vector<uint8_t> before = BitmapBytes(source);
    QV_GaussianPyramid p;
    p.SetSource(&source, true);
    p.SetGaussianKernel(0.0f, 1.0f, 5);
    p.SetMaxLevels(c.levels);
    p.BuildLevels(c.padOdd);
    ASSERT_EQ(p.GetLevelCount(), c.levels);
    EXPECT_EQ(p.GetLevelWidth(0), c.level0w);
    EXPECT_EQ(p.GetLevelHeight(0), c.level0h);
    EXPECT_EQ(p.GetLevelWidth(1), c.level1w);
    EXPECT_EQ(p.GetLevelHeight(1), c.level1h);
    // The borrowed source is never changed or replaced in place.
    EXPECT_EQ(source.width, 5);
    EXPECT_EQ(BitmapBytes(source), before);
    // Padding repeats the last column, then the last row.
    const QV_Bitmap* level0 = p.GetLevel(0);
    if (c.padOdd) {
      for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(level0->PixelAt(5, 2)[ch], source.PixelAt(4, 2)[ch]);
        EXPECT_EQ(level0->PixelAt(3, 7)[ch], source.PixelAt(3, 6)[ch]);
        // The corner shows the order of the two steps: the new row copies the already widened last
        // row, so it ends up with the old corner pixel.
        EXPECT_EQ(level0->PixelAt(5, 7)[ch], source.PixelAt(4, 6)[ch]);
      }
    }
  }
}

// Callers may hold level pointers while finer and coarser levels are asked for. Padding level 1
// only when level 2 is built would replace the bitmap under them, and its grey image would no
// longer match in size.
TEST(GaussianPyramid, AHandedOutLevelStaysValid) {
  // Level 1 of a 10 x 14 source (4 levels) is 5 x 7: it is padded when it is
  // made, so a level and its grey image handed out survive building level 2.
  QV_GaussianPyramid p;
  p.SetSourceCopy(MakeNoiseBitmap(10, 14, 4));
  p.SetGaussianKernel(0.0f, 1.0f, 5);
  p.BuildLevels(true);
  ASSERT_GE(p.GetLevelCount(), 3);
  QV_Bitmap* level1 = p.GetLevel(1);
  const QVGreyBitmapFloat* grey1 = p.GetLevelAsLuminance(1);
  EXPECT_EQ(level1->width, 6);
  EXPECT_EQ(level1->height, 8);
  const std::vector<uint8_t> before = BitmapBytes(*level1);
  // Asking for the width is enough to build level 2, which is what puts the pointers taken above
  // to the test.
  EXPECT_EQ(p.GetLevelWidth(2), 4);  // 3 x 4, padded in turn
  EXPECT_EQ(p.GetLevelWidth(3), 2);
  EXPECT_EQ(p.GetLevel(1), level1);
  EXPECT_EQ(BitmapBytes(*level1), before);
  EXPECT_EQ(grey1->GetWidth(), 6);
}

// The mean of 1, 2, 2, 2 is 1.75: truncation gives 1, rounding would give 2. The one-tap kernel of
// weight 1 leaves the pixels unfiltered, so only the averaging is measured.
TEST(GaussianPyramid, AveragingTakesTheTruncatedMean) {
  QV_Bitmap source(2, 2);
  const uint8_t values[4] = {1, 2, 2, 2};
  for (int i = 0; i < 4; ++i) source.SetPixel(i % 2, i / 2, QVPixel{values[i], values[i], values[i]});
  QV_GaussianPyramid p;
  p.SetSourceCopy(source);
  const float identity = 1.0f;
  p.SetKernel(&identity, 1);
  p.SetAverageSubsampling(true);
  p.BuildLevels(false);
  EXPECT_EQ(p.GetPixel(0, 0, 1).blue, 1);
}

// A flat image shows up errors in kernel scaling or at the borders, as either would move a value
// off 77. Both sides are even, so padding leaves level 0 at 48 x 40 and the four probes lie one
// pixel outside each edge. A position outside gives white, while a missing level raises an error.
TEST(GaussianPyramid, ConstantImageStaysConstantAndOutsideIsWhite) {
  QV_Bitmap source(48, 40);
  source.Fill(77);
  for (bool average : {false, true}) {
    QV_GaussianPyramid p;
    p.SetSourceCopy(source);
    p.SetGaussianKernel(0.0f, 1.0f, 5);
    p.SetAverageSubsampling(average);
    p.BuildLevels(true);
    for (int i = 0; i < p.GetLevelCount(); ++i) {
      const QV_Bitmap* level = p.GetLevel(i);
      EXPECT_EQ(BitmapBytes(*level), std::vector<uint8_t>(level->ByteCount(), 77)) << i;
    }
    for (const auto& at : {std::pair<int, int>{-1, 0}, {48, 0}, {0, -1}, {0, 40}}) {
      const QVPixel px = p.GetPixel(at.first, at.second, 0);
      EXPECT_EQ(px.blue, 255);
      EXPECT_EQ(px.green, 255);
      EXPECT_EQ(px.red, 255);
    }
  }
}

// The weights are exp(-d * d / 2) for distance d from the middle tap, divided by their sum. With
// sigma 1 that sum is about 2.484, so the middle weight is about 0.403. Dividing keeps the overall
// brightness.
TEST(GaussianPyramid, GaussianKernelTaps) {
  QV_GaussianPyramid p;
  p.SetGaussianKernel(0.0f, 1.0f, 5);
  ASSERT_EQ(p.kernelTaps, 5);
  const double e2 = std::exp(-2.0), e05 = std::exp(-0.5);
  const double sum = 1 + 2 * e05 + 2 * e2;
  const double expected[5] = {e2 / sum, e05 / sum, 1 / sum, e05 / sum, e2 / sum};
  float total = 0;
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(p.kernel[i], expected[i], 1e-6) << i;
    total += p.kernel[i];
  }
  EXPECT_NEAR(total, 1.0f, 1e-6);
}

// A level has one grey image, shared by both conversions. Whichever is called first fills it and
// the other returns it unchanged, so asking for mean grey after luminance yields luminance values.
// Code that needs both for one level must convert one of them itself.
TEST(GaussianPyramid, GreyCacheIsFilledOnceByWhicheverConversionComesFirst) {
  QV_GaussianPyramid p;
  p.SetSourceCopy(MakePhotoBitmap(64, 64, 9));
  p.SetGaussianKernel(0.0f, 1.0f, 5);
  p.BuildLevels(false);
  QVGreyBitmapFloat* luminance = p.GetLevelAsLuminance(2);
  QVGreyBitmapFloat expected;
  expected.SetFromLuminance(*p.GetLevel(2));
  ASSERT_EQ(luminance->GetWidth(), 16);
  // Level 2 of a 64-pixel side is 64 / 4 = 16 pixels wide, so 16 * 16 floats are compared bit for
  // bit.
  EXPECT_EQ(std::memcmp(luminance->data, expected.data, 16 * 16 * sizeof(float)), 0);
  QVGreyBitmapFloat* mean = p.GetLevelAsMeanGrey(2);
  EXPECT_EQ(mean, luminance);
  EXPECT_EQ(std::memcmp(mean->data, expected.data, 16 * 16 * sizeof(float)), 0);

  // The opposite order, on a level whose grey image has not been made yet; level 3 is 8 x 8.
  QVGreyBitmapFloat* meanFirst = p.GetLevelAsMeanGrey(3);
  QVGreyBitmapFloat expectedMean;
  expectedMean.SetFromMeanGrey(*p.GetLevel(3));
  EXPECT_EQ(std::memcmp(p.GetLevelAsLuminance(3)->data, expectedMean.data, 8 * 8 * sizeof(float)),
            0);
  EXPECT_EQ(meanFirst, p.GetLevelAsLuminance(3));
}

TEST(GaussianPyramid, MisuseRaisesInvalidState) {
  QV_GaussianPyramid p;
  struct Case {
    const char* what;
    std::function<void()> call;
  };
  // The lambdas hold p by reference and run inside CaughtCode, so each call sees the pyramid as it
  // is at that moment, here still without source or levels.
  const Case beforeSource[] = {
      {"build without a source", [&] { p.BuildLevels(false); }},
      {"level before build", [&] { p.GetLevel(0); }},
      {"pixel count before build", [&] { p.GetTotalPixelCount(); }},
  };
  for (const Case& c : beforeSource) {
    SCOPED_TRACE(c.what);
    // A nonzero marker, so the '\0' checked below shows that raising the error emptied the
    // message.
    std::memset(ErrorMessageBuffer, 'x', 4);
    EXPECT_EQ(CaughtCode(c.call), ZEP_ERR_INVALID_STATE);
    EXPECT_EQ(InternalErrorCode, ZEP_ERR_INVALID_STATE);
    EXPECT_EQ(ErrorMessageBuffer[0], '\0');
  }
  p.SetSourceCopy(MakeNoiseBitmap(16, 16, 1));
  p.BuildLevels(false);
  // 16 x 16 halves through 16, 8, 4, 2 and 1, which makes index 4 the last and 5 already too high.
  // BuildNextLevel on the last level is refused as well, as there is no slot after it.
  const Case afterBuild[] = {
      {"negative level", [&] { p.GetLevel(-1); }},
      {"level past the last", [&] { p.GetLevel(p.GetLevelCount()); }},
      {"grey level past the last", [&] { p.GetLevelAsLuminance(5); }},
      {"next level of the last", [&] { p.BuildNextLevel(p.GetLevelCount() - 1); }},
      {"pixel of a missing level", [&] { p.GetPixel(0, 0, 9); }},
  };
  for (const Case& c : afterBuild) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CaughtCode(c.call), ZEP_ERR_INVALID_STATE);
  }
}

// Setting a source returns the pyramid to its unbuilt state, so BuildLevels must be called again
// before a level is read. Starting from a padded source also covers the release of a replaced
// level 0.
TEST(GaussianPyramid, NewSourceDropsTheLevelsOfTheOldOne) {
  QV_GaussianPyramid p;
  p.SetSourceCopy(MakeNoiseBitmap(17, 9, 1));  // padded to 18 x 10 at build
  p.SetGaussianKernel(0.0f, 1.0f, 5);
  p.BuildLevels(true);
  p.GetLevel(p.GetLevelCount() - 1);
  p.SetSourceCopy(MakeNoiseBitmap(8, 8, 2));
  EXPECT_EQ(CaughtCode([&] { p.GetLevel(0); }), ZEP_ERR_INVALID_STATE);
  p.BuildLevels(true);
  EXPECT_EQ(p.GetLevelWidth(0), 8);
  // Passing false hands ownership over, so the test must not delete the bitmap. With no padding
  // asked for, level 0 is this very object and not a copy.
  auto* owned = new QV_Bitmap(MakeNoiseBitmap(6, 6, 3));
  p.SetSource(owned, false);  // the copy made above is released here
  p.BuildLevels(false);
  EXPECT_EQ(p.GetLevel(0), owned);
  // Destruction releases the owned source once (the sanitizer build checks).
}

TEST(GaussianPyramid, TotalPixelCountAndRelease) {
  QV_GaussianPyramid p;
  p.SetSourceCopy(MakeNoiseBitmap(16, 8, 3));
  p.SetGaussianKernel(0.0f, 1.0f, 5);
  p.BuildLevels(false);
  // The sum covers all four levels, 128 + 32 + 8 + 2 = 170 pixels, though none has been asked for
  // yet.
  EXPECT_EQ(p.GetTotalPixelCount(), 16 * 8 + 8 * 4 + 4 * 2 + 2 * 1);
  // Release clears the settings along with the levels: the kernel and the ratio mode are gone too,
  // so they have to be set again before the object is reused.
  p.Release();
  EXPECT_EQ(p.levels, nullptr);
  EXPECT_EQ(p.levelOwned, nullptr);
  EXPECT_EQ(p.levelCount, 0);
  EXPECT_FALSE(p.hasSource);
  EXPECT_EQ(p.source, nullptr);
  EXPECT_EQ(p.kernel, nullptr);
  EXPECT_EQ(p.kernelTaps, 0);
  EXPECT_EQ(p.greyCache, nullptr);
  EXPECT_FALSE(p.scaleRatioMode);
}

// A negative exponent gives the reciprocal, 2^-2 = 0.25, and exponent 0 gives 1. These results can
// all be held exactly in a float, so they are compared without a tolerance.
TEST(IntPower, Values) {
  struct Case {
    float x;
    int32_t n;
    float expected;
  };
  for (const Case& c : {Case{2, -2, 0.25f}, Case{3, 0, 1}, Case{2, 10, 1024}, Case{0.5f, 3, 0.125f},
                        Case{-2, 3, -8}, Case{1.5f, 2, 2.25f}, Case{2, 1, 2}}) {
    EXPECT_EQ(IntPower(c.x, c.n), c.expected) << c.x << "^" << c.n;
  }
}

}  // namespace
