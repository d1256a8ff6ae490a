// Hair texture synthesis: the coarse colour comes from the hair patch, the
// fine detail from the sample; sizes the synthesis cannot use are copied.
#include <gtest/gtest.h>

#include <cmath>

#include "finishing/hair_texture_synthesis.h"
#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "job/photo_info.h"

namespace {

// A grey sample with thin vertical strands: columns alternate 100 and 160.
QV_Bitmap StrandSample(int size) {
  QV_Bitmap sample(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const uint8_t v = (x % 2 == 0) ? 100 : 160;
      sample.SetPixel(x, y, QVPixel{v, v, v});
    }
  }
  return sample;
}

// Mean of one channel over a block.
double BlockMean(const QV_Bitmap& image, int x0, int y0, int n, int channel) {
  double sum = 0.0;
  for (int y = y0; y < y0 + n; ++y) {
    for (int x = x0; x < x0 + n; ++x) sum += image.PixelAt(x, y)[channel];
  }
  return sum / (n * n);
}

// The sample recoloured with the source's hair patch.
QV_Bitmap Recolour(const ZEPPhotoInfo& source, const QV_Bitmap& sample) {
  QV_TEXSYNTH_HAIR3 synthesis;
  synthesis.colourSource = &source;
  synthesis.PrepareColour(nullptr);
  synthesis.sample = &sample;
  QV_Bitmap out;
  QV_AlphaBitmap alpha;
  synthesis.Synthesise(out, alpha, nullptr);
  return out;
}

class HairSynthesis : public ::testing::TestWithParam<int> {};

TEST_P(HairSynthesis, AFlatColourSourceSetsTheLocalMeanAndKeepsTheStrands) {
  const int size = GetParam();
  ZEPPhotoInfo source;
  source.hairSample.Resize(256, 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) source.hairSample.SetPixel(x, y, QVPixel{40, 90, 180});
  }
  const QV_Bitmap sample = StrandSample(size);
  QV_TEXSYNTH_HAIR3 synthesis;
  synthesis.colourSource = &source;
  synthesis.PrepareColour(nullptr);
  EXPECT_EQ(synthesis.colourImage.width, 16);
  synthesis.sample = &sample;
  QV_Bitmap out;
  QV_AlphaBitmap alpha;
  synthesis.Synthesise(out, alpha, nullptr);
  ASSERT_EQ(out.width, size);
  ASSERT_EQ(out.height, size);
  const int block = size / 8;
  const double expected[3] = {40, 90, 180};
  for (int by = 1; by < 7; ++by) {
    for (int bx = 1; bx < 7; ++bx) {
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(BlockMean(out, bx * block, by * block, block, c), expected[c], 4.0)
            << bx << ", " << by << ", channel " << c;
      }
    }
  }
  // The strands survive: neighbouring columns still differ.
  const int y = size / 2;
  EXPECT_GT(std::abs(int(out.PixelAt(size / 2 + 1, y)[1]) - int(out.PixelAt(size / 2, y)[1])), 30);
}

INSTANTIATE_TEST_SUITE_P(Widths, HairSynthesis, ::testing::Values(256, 512));

TEST(HairSynthesisSizes, OtherSamplesAreCopiedAsTheyAre) {
  EXPECT_EQ(QV_TEXSYNTH_HAIR3::LevelsForWidth(256), 4);
  EXPECT_EQ(QV_TEXSYNTH_HAIR3::LevelsForWidth(512), 5);
  EXPECT_EQ(QV_TEXSYNTH_HAIR3::LevelsForWidth(300), 0);
  ZEPPhotoInfo source;  // a 1 x 1 hair patch: the last level is used
  const QV_Bitmap sample = StrandSample(128);
  const QV_Bitmap out = Recolour(source, sample);
  ASSERT_EQ(out.width, 128);
  EXPECT_EQ(out.PixelAt(3, 3)[0], 160);
  EXPECT_EQ(out.PixelAt(4, 3)[0], 100);
}

TEST(HairSynthesisSizes, ASmallColourImageIsResampledToHalfTheCoarsestLevel) {
  ZEPPhotoInfo source;
  source.hairSample.Resize(64, 64);  // level 4: 4 x 4
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) source.hairSample.SetPixel(x, y, QVPixel{200, 20, 20});
  }
  const QV_Bitmap sample = StrandSample(256);
  const QV_Bitmap out = Recolour(source, sample);
  EXPECT_NEAR(BlockMean(out, 96, 96, 64, 0), 200, 5.0);
}

}  // namespace
