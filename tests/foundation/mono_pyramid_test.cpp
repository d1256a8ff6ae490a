// QV_MonoPyramid: levels against the plain reference, mask edge smoothing,
// reads outside and misuse.
#include "foundation/mono_pyramid.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/error_model.h"
#include "foundation/pyramid_filter.h"
#include "foundation/pyramid_reference.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::AlphaBytes;
using qvzep_test::CaughtCode;
using qvzep_test::RefImage;

// One row of a mask smoothed with an n-tap box.
std::vector<uint8_t> SmoothRow(const std::vector<uint8_t>& row, int32_t taps) {
  // The mask is a single row, so only the smoothing along x is seen.
  QV_AlphaBitmap mask(static_cast<int32_t>(row.size()), 1);
  std::copy(row.begin(), row.end(), mask.data);
  QV_MonoPyramid p;
  // Passing true leaves the mask with the caller, as a local object must be. The pyramid works on
  // that very bitmap, so the smoothed bytes are read back from mask.
  p.SetSource(&mask, true);
  p.SetMaxLevels(1);
  // Padding must stay off: a row of 9 pixels would otherwise be replaced by a wider copy, and the
  // result would not be in mask.
  p.BuildLevels(false);
  p.SetBoxKernel(taps);
  p.SmoothMaskEdges(0);
  return AlphaBytes(mask);
}

TEST(MonoPyramid, LevelsMatchTheReferenceBitForBit) {
  struct Case {
    int w, h;
    bool padOdd;
    float sigma;
  };
  for (const Case& c : {Case{64, 40, true, 0.5f}, Case{37, 21, true, 0.5f}, Case{37, 21, false, 1.0f},
                        Case{9, 33, true, 1.0f}, Case{1, 1, true, 0.5f}}) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " pad " << c.padOdd);
    std::unique_ptr<QV_AlphaBitmap> mask(
        qvzep_test::NewNoiseAlpha(c.w, c.h, static_cast<uint32_t>(c.w + 7 * c.h)));
    RefImage source;
    source.w = c.w;
    source.h = c.h;
    source.channels = 1;
    source.px = AlphaBytes(*mask);

    QV_MonoPyramid p;
    p.SetSourceCopy(*mask);
    p.SetGaussianKernel(0.0f, c.sigma, 5);
    p.BuildLevels(c.padOdd);
    const int n = p.GetLevelCount();
    // The shorter side sets the level count, and the reference is then asked for the same number,
    // so both lists can be compared index by index.
    ASSERT_EQ(n, NaturalLevelCount(std::min(c.w, c.h), 2.0f));
    const std::vector<RefImage> ref = qvzep_test::RefPyramid(
        source, qvzep_test::RefGaussianKernel(0.0f, c.sigma, 5), n, c.padOdd,
        qvzep_test::RefReduce::EverySecond);
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      const QV_AlphaBitmap* level = p.GetLevel(i);
      // Sizes are asserted first, so that a wrong size is reported as such and not as a long
      // difference of bytes.
      ASSERT_EQ(level->width, ref[i].w);
      ASSERT_EQ(level->height, ref[i].h);
      EXPECT_EQ(AlphaBytes(*level), ref[i].px);
    }
  }
}

TEST(MonoPyramid, AllLevelsExistAfterBuild) {
  std::unique_ptr<QV_AlphaBitmap> mask(qvzep_test::NewNoiseAlpha(16, 8, 5));
  QV_MonoPyramid p;
  p.SetSource(mask.get(), true);
  p.SetGaussianKernel(0.0f, 0.5f, 5);
  p.BuildLevels(true);
  ASSERT_EQ(p.GetLevelCount(), 4);
  const int sizes[4][2] = {{16, 8}, {8, 4}, {4, 2}, {2, 1}};
  // Reads the level table directly instead of through GetLevel, so a level that is only made on
  // request would not pass.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p.levels[i]->width, sizes[i][0]);
    EXPECT_EQ(p.levels[i]->height, sizes[i][1]);
  }
  EXPECT_EQ(p.GetTotalPixelCount(), 128 + 32 + 8 + 2);
}

TEST(MonoPyramid, OutsideReadsFullCoverage) {
  QV_AlphaBitmap mask(4, 4);
  // With 0 everywhere inside, the 255 expected below cannot have been taken from a border pixel by
  // clamping.
  mask.Fill(0);
  QV_MonoPyramid p;
  p.SetSource(&mask, true);
  p.BuildLevels(false);
  // One position just past each of the four sides, the first index that is not valid there.
  for (const auto& at : {std::pair<int, int>{-1, 0}, {4, 0}, {0, -1}, {0, 4}}) {
    EXPECT_EQ(p.GetPixel(at.first, at.second, 0), 255);
  }
  EXPECT_EQ(p.GetPixel(1, 1, 0), 0);
}

TEST(MonoPyramid, SmoothMaskEdges) {
  struct Case {
    const char* what;
    std::vector<uint8_t> row;
    int32_t taps;
    std::vector<uint8_t> expected;
  };
  // In the first case a box of 3 gives (0 + 0 + 255) / 3 = 85 just before the edge and (0 + 255 +
  // 255) / 3 = 170 just inside it. Sums use the unsmoothed input: in the fourth case 30, 90, 200
  // average to 106.7, rounded to 107, although the 30 itself becomes 40. With 5 taps d is 2, so
  // the first two pixels of the last case keep 255 and the next become 510 / 5 = 102 and 255 / 5 =
  // 51.
  const Case cases[] = {
      {"both zones of a plateau", {0, 0, 0, 255, 255, 255, 0, 0, 0}, 3,
       {0, 0, 85, 170, 255, 170, 85, 0, 0}},
      {"one tap changes nothing", {0, 0, 10, 200, 255, 255, 90, 0, 0}, 0,
       {0, 0, 10, 200, 255, 255, 90, 0, 0}},
      {"all zeros untouched", {0, 0, 0, 0, 0, 0}, 3, {0, 0, 0, 0, 0, 0}},
      // The maximum runs to the right end: the falling zone stops d + 1
      // pixels before it, so the last pixel never reads past the row.
      {"maximum up to the end", {0, 0, 0, 0, 0, 0, 30, 90, 200, 200, 200, 200}, 3,
       {0, 0, 0, 0, 0, 10, 40, 107, 163, 200, 200, 200}},
      // Zones stay d pixels away from the left end too.
      {"edge at the left end", {255, 255, 0, 0, 0, 0, 0, 0, 0, 0}, 5,
       {255, 255, 102, 51, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SmoothRow(c.row, c.taps), c.expected);
  }
}

TEST(MonoPyramid, BoxKernel) {
  QV_MonoPyramid p;
  // Zero taps is raised to one tap of weight 1, which is why the smoothing case with 0 taps above
  // returns its row unchanged.
  p.SetBoxKernel(0);
  ASSERT_EQ(p.smoothTaps, 1);
  EXPECT_EQ(p.smoothKernel[0], 1.0f);
  p.SetBoxKernel(4);
  ASSERT_EQ(p.smoothTaps, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.smoothKernel[i], 0.25f);
}

TEST(MonoPyramid, MisuseRaisesInvalidState) {
  QV_MonoPyramid p;
  EXPECT_EQ(CaughtCode([&] { p.BuildLevels(true); }), ZEP_ERR_INVALID_STATE);
  EXPECT_EQ(CaughtCode([&] { p.GetPixel(0, 0, 0); }), ZEP_ERR_INVALID_STATE);
  std::unique_ptr<QV_AlphaBitmap> mask(qvzep_test::NewNoiseAlpha(8, 8, 1));
  p.SetSourceCopy(*mask);
  p.BuildLevels(false);
  // An 8 x 8 mask has levels 0 to 3, so 4 is the first index out of range.
  EXPECT_EQ(CaughtCode([&] { p.GetPixel(0, 0, 4); }), ZEP_ERR_INVALID_STATE);
  EXPECT_EQ(CaughtCode([&] { p.SmoothMaskEdges(-1); }), ZEP_ERR_INVALID_STATE);
  // Level 3 is the last one, so there is nothing to build after it.
  EXPECT_EQ(CaughtCode([&] { p.BuildNextLevel(3); }), ZEP_ERR_INVALID_STATE);
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_INVALID_STATE);
  EXPECT_EQ(ErrorMessageBuffer[0], '\0');
}

TEST(MonoPyramid, OwnershipAcrossPaddingAndNewSources) {
  // An owned odd source is replaced by its padded copy; a new source drops
  // the old levels. Nothing leaks or is deleted twice (sanitizer build).
  QV_MonoPyramid p;
  // Passing false gives the new mask to the pyramid, which must delete it, also when padding
  // replaces it.
  p.SetSource(qvzep_test::NewNoiseAlpha(9, 7, 2), false);
  p.SetGaussianKernel(0.0f, 0.5f, 5);
  p.BuildLevels(true);
  // Two pointers now name one bitmap, the padded copy, so it must be freed through only one of
  // them.
  EXPECT_EQ(p.source, p.levels[0]);
  EXPECT_EQ(p.levels[0]->width, 10);
  p.SetSource(qvzep_test::NewNoiseAlpha(4, 4, 3), false);
  // The old levels are gone and the new ones not built yet, so a read between SetSource and
  // BuildLevels is an error and not a look at stale data.
  EXPECT_EQ(CaughtCode([&] { p.GetPixel(0, 0, 0); }), ZEP_ERR_INVALID_STATE);
  p.BuildLevels(true);
  EXPECT_EQ(p.GetLevelCount(), 3);  // kept from the first build
  // The destructor still runs at the end of the test, after this explicit call, so the members
  // have to be left in a state that can be released again.
  p.Release();
  EXPECT_EQ(p.source, nullptr);
  EXPECT_EQ(p.levels, nullptr);
  EXPECT_EQ(p.kernel, nullptr);
  EXPECT_EQ(p.levelCount, 0);
}

}  // namespace
