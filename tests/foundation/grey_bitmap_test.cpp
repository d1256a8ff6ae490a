// QVGreyBitmapFloat and QVGreyBitmapByte: conversions, storage and block copy.
#include "foundation/grey_bitmap.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/failing_malloc.h"
#include "support/image_fixtures.h"

namespace {

// Checks the grey images in their float and byte forms against small inputs whose results can be
// worked out by hand. Colour pixels are stored blue, green, red, so the one-pixel helper writes
// red to byte 2, and the conversion tests expect the red channel from that index. Grey samples lie
// row after row without padding, at y * width + x. The remaining tests cover the storage itself:
// allocation, release, a failed allocation, block copies and arrays of images.
QV_Bitmap OnePixel(uint8_t red, uint8_t green, uint8_t blue) {
  QV_Bitmap b(1, 1);
  b.data[0] = blue;
  b.data[1] = green;
  b.data[2] = red;
  return b;
}

TEST(GreyBitmap, ConversionsOfOnePixel) {
  struct Case {
    uint8_t r, g, b;
    float luminance, meanGrey, weighted;
    uint8_t byteLuminance;
  };
  // Expected values follow from the channel weights. Luminance uses about 0.2988, 0.587 and 0.114
  // for red, green and blue, so pure green gives 255 * 0.587 = 149.685. The weighted grey uses
  // 0.3, 0.6 and 0.1, so the last row gives 1.5 + 1.2 + 3.8 = 6.5.
  const Case cases[] = {
      {0, 0, 0, 0.0f, 0.0f, 0.0f, 0},
      {255, 0, 0, 76.194f, 85.0f, 76.5f, 76},
      {255, 255, 255, 254.949f, 255.0f, 255.0f, 254},  // luminance weights sum to 0.9998
      {0, 255, 0, 149.685f, 85.0f, 153.0f, 149},
      {0, 0, 255, 29.07f, 85.0f, 25.5f, 29},
      // Formed in double precision this is just below 7; summing in float
      // would round up to 7.
      {5, 2, 38, 7.0f, 15.0f, 6.5f, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.r) << " " << int(c.g) << " " << int(c.b));
    const QV_Bitmap pixel = OnePixel(c.r, c.g, c.b);
    QVGreyBitmapFloat f;
    f.SetFromLuminance(pixel);
    // The comparison allows a few units in the last place, so a result just below 7 still matches
    // 7.0f here; the byte check further down is the strict one.
    EXPECT_FLOAT_EQ(f.data[0], c.luminance);
    f.SetFromMeanGrey(pixel);
    EXPECT_FLOAT_EQ(f.data[0], c.meanGrey);
    f.SetFromWeightedGrey(pixel);
    EXPECT_FLOAT_EQ(f.data[0], c.weighted);
    f.SetFromRed(pixel);
    EXPECT_EQ(f.data[0], static_cast<float>(c.r));

    QVGreyBitmapByte g;
    g.SetFromLuminance(pixel);
    // The byte form drops the fraction instead of rounding: 254.949 becomes 254 and 149.685
    // becomes 149.
    EXPECT_EQ(g.data[0], c.byteLuminance);
    g.SetFromRed(pixel);
    EXPECT_EQ(g.data[0], c.r);
  }
  // Exact values where rounding decides.
  QVGreyBitmapFloat white;
  white.SetFromMeanGrey(OnePixel(255, 255, 255));
  EXPECT_EQ(white.data[0], 255.0f);
  white.SetFromRed(OnePixel(255, 255, 255));
  EXPECT_EQ(white.data[0], 255.0f);
}

TEST(GreyBitmap, ConversionKeepsSizeAndPixelOrder) {
  const QV_Bitmap photo = qvzep_test::MakeNoiseBitmap(5, 3, 4);
  QVGreyBitmapFloat f;
  QVGreyBitmapByte g;
  f.SetFromRed(photo);
  g.SetFromRed(photo);
  ASSERT_EQ(f.GetWidth(), 5);
  ASSERT_EQ(f.GetHeight(), 3);
  ASSERT_EQ(g.GetWidth(), 5);
  ASSERT_EQ(g.GetHeight(), 3);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 5; ++x) {
      EXPECT_EQ(f.data[y * 5 + x], photo.PixelAt(x, y)[2]);
      EXPECT_EQ(g.data[y * 5 + x], photo.PixelAt(x, y)[2]);
    }
  }
  // Every conversion reallocates; converting an empty bitmap gives 0 x 0.
  f.SetFromLuminance(QV_Bitmap());
  EXPECT_EQ(f.GetWidth(), 0);
  EXPECT_EQ(f.GetHeight(), 0);
  EXPECT_EQ(f.data, nullptr);
  g.SetFromLuminance(QV_Bitmap());
  EXPECT_EQ(g.GetWidth(), 0);
  EXPECT_EQ(g.data, nullptr);
}

TEST(GreyBitmap, AllocateFreeAndZeroFirstPixel) {
  QVGreyBitmapFloat f;
  f.Free();  // nothing to do
  EXPECT_EQ(f.data, nullptr);
  f.Allocate(3, 2);
  ASSERT_NE(f.data, nullptr);
  for (int i = 0; i < 6; ++i) f.data[i] = 5.0f;
  f.ZeroFirstPixel();
  EXPECT_EQ(f.data[0], 0.0f);
  // The other five samples must keep their 5, which shows that only one sample is cleared, not a
  // row.
  for (int i = 1; i < 6; ++i) EXPECT_EQ(f.data[i], 5.0f);
  f.Free();
  EXPECT_EQ(f.data, nullptr);
  EXPECT_EQ(f.GetWidth(), 0);
  EXPECT_EQ(f.GetHeight(), 0);

  QVGreyBitmapByte g;
  g.Allocate(2, 2);
  for (int i = 0; i < 4; ++i) g.data[i] = 7;
  g.ZeroFirstPixel();
  EXPECT_EQ((std::vector<uint8_t>(g.data, g.data + 4)), (std::vector<uint8_t>{0, 7, 7, 7}));
  g.ZeroFirstPixel();  // safe on an empty image too
  g.Free();
  g.ZeroFirstPixel();
  EXPECT_EQ(g.data, nullptr);

  // From here to the end of the test allocation fails. The image must then be left empty, with a
  // null pointer and no size, not 64 x 64 without storage.
  qvzep_test::ScopedFailingMalloc failing;
  f.Allocate(64, 64);
  EXPECT_EQ(f.data, nullptr);
  EXPECT_EQ(f.GetWidth(), 0);
  EXPECT_EQ(f.GetHeight(), 0);
}

TEST(GreyBitmap, CopyBlock) {
  QVGreyBitmapFloat src;
  src.Allocate(4, 3);
  for (int i = 0; i < 12; ++i) src.data[i] = static_cast<float>(i);
  QVGreyBitmapFloat dst;
  dst.Allocate(5, 4);
  for (int i = 0; i < 20; ++i) dst.data[i] = -1.0f;
  // Arguments are the target x and y, the source image, its x and y, then width and height. Target
  // (1, 2) receives source (2, 1), which is sample 1 * 4 + 2 = 6, and target (2, 3) receives the
  // source's last sample, 11.
  dst.CopyBlock(1, 2, src, 2, 1, 2, 2);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 5; ++x) {
      const bool inside = x >= 1 && x < 3 && y >= 2 && y < 4;
      const float expected = inside ? src.data[(y - 1) * 4 + (x + 1)] : -1.0f;
      EXPECT_EQ(dst.data[y * 5 + x], expected) << x << "," << y;
    }
  }
  dst.CopyBlock(0, 0, src, 0, 0, 0, 3);  // width 0: nothing
  dst.CopyBlock(0, 0, src, 0, 0, 3, 0);  // height 0: nothing
  // Source sample 0 holds 0, so a stray copy would have replaced the -1.
  EXPECT_EQ(dst.data[0], -1.0f);

  QVGreyBitmapByte bs, bd;
  bs.Allocate(2, 2);
  bd.Allocate(3, 1);
  for (int i = 0; i < 4; ++i) bs.data[i] = static_cast<uint8_t>(10 + i);
  for (int i = 0; i < 3; ++i) bd.data[i] = 0;
  // Row 1 of the source holds 12 and 13; they land at x = 1 and 2, leaving the first target byte
  // at 0.
  bd.CopyBlock(1, 0, bs, 0, 1, 2, 1);
  EXPECT_EQ((std::vector<uint8_t>(bd.data, bd.data + 3)), (std::vector<uint8_t>{0, 12, 13}));
}

TEST(GreyBitmap, ArraysAreMadeAndDestroyedThroughThePool) {
  QVGreyBitmapFloat* cache = new QVGreyBitmapFloat[4];
  ASSERT_NE(cache, nullptr);
  const QV_Bitmap photo = qvzep_test::MakeNoiseBitmap(3, 3, 2);
  for (int i = 0; i < 4; ++i) {
    // Each element must start out empty, since the conversion that follows replaces whatever
    // storage it holds.
    EXPECT_EQ(cache[i].GetWidth(), 0);
    cache[i].SetFromLuminance(photo);
  }
  delete[] cache;  // destructors release every block (the sanitizer build checks)
}

}  // namespace
