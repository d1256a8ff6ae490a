// QV_Bitmap: storage, row and pixel access, bilinear sampling, rectangles.
#include "foundation/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/error_model.h"
#include "support/failing_malloc.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::BitmapBytes;
using qvzep_test::CaughtCode;
using qvzep_test::MakeNoiseBitmap;

// The pointer must lead to three readable bytes. PixelAt meets this even for coordinates outside
// the image.
bool IsWhite(const uint8_t* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }

// Puts the channels in storage order, blue first, so that a sampled pixel can be compared with
// bytes taken from a bitmap's data.
std::vector<uint8_t> PixelBytes(const QVPixel& p) { return {p.blue, p.green, p.red}; }

// A bitmap of one colour, given as (blue, green, red).
QV_Bitmap Solid(int32_t w, int32_t h, QVPixel colour) {
  QV_Bitmap b(w, h);
  // FillRect bounds are inclusive, hence w - 1 and h - 1. Both sides must be at least 1: a side of
  // 0 would turn into the largest unsigned value here.
  b.FillRect(QVPixelRect{0, static_cast<uint32_t>(w - 1), 0, static_cast<uint32_t>(h - 1)},
             colour);
  return b;
}

TEST(Bitmap, DataIsNullExactlyWhenThereAreNoPixels) {
  struct Case {
    int32_t w, h;
    bool hasData;
  };
  // One zero side is enough for null data, while the other side keeps its value. The copy
  // constructor has to carry that state over as it is.
  for (const Case& c : {Case{0, 0, false}, Case{0, 5, false}, Case{7, 0, false},
                        Case{1, 1, true}, Case{3, 2, true}}) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
    QV_Bitmap b(c.w, c.h);
    EXPECT_EQ(b.width, c.w);
    EXPECT_EQ(b.height, c.h);
    EXPECT_EQ(b.data != nullptr, c.hasData);
    const QV_Bitmap copy(b);
    EXPECT_EQ(copy.data != nullptr, c.hasData);
  }
  const QV_Bitmap plain;
  EXPECT_EQ(plain.width, 0);
  EXPECT_EQ(plain.data, nullptr);
}

TEST(Bitmap, UnobtainableBlockLeavesAnEmptyBitmap) {
  {
    // The inner block ends the allocation failure before the negative sizes are tried, so those
    // are refused for their size alone.
    qvzep_test::ScopedFailingMalloc failing;
    QV_Bitmap b(64, 64);
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.height, 0);
    EXPECT_EQ(b.data, nullptr);
  }
  // Sizes whose byte count cannot be formed are refused the same way.
  for (const auto& size : {std::pair<int32_t, int32_t>{-1, 4}, {4, -3}}) {
    QV_Bitmap b(size.first, size.second);
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.data, nullptr);
  }
}

TEST(Bitmap, CopiesOwnTheirPixels) {
  const QV_Bitmap original = MakeNoiseBitmap(5, 3, 7);
  const QV_Bitmap copy(original);
  // Separate blocks let either bitmap be changed or destroyed without touching the other.
  EXPECT_NE(copy.data, original.data);
  EXPECT_EQ(BitmapBytes(copy), BitmapBytes(original));

  QV_Bitmap assigned(2, 2);
  assigned = original;
  EXPECT_EQ(assigned.width, 5);
  EXPECT_EQ(assigned.height, 3);
  EXPECT_EQ(BitmapBytes(assigned), BitmapBytes(original));

  assigned = *&assigned;  // assignment to itself keeps the pixels
  EXPECT_EQ(BitmapBytes(assigned), BitmapBytes(original));

  // Assigning an empty bitmap must drop the 15 pixels held so far and leave null data, not just
  // set the sizes to 0.
  assigned = QV_Bitmap();
  EXPECT_EQ(assigned.width, 0);
  EXPECT_EQ(assigned.data, nullptr);
}

TEST(Bitmap, BlockIsReusedWhilePixelCountStays) {
  struct Case {
    int32_t w, h;
    bool sameBlock;
  };
  // The starting bitmap has 4 * 6 = 24 pixels. 6 x 4 and 24 x 1 have 24 as well and keep the
  // block, 5 x 5 has 25 and 0 x 0 has none.
  for (const Case& c : {Case{6, 4, true}, Case{24, 1, true}, Case{5, 5, false}, Case{0, 0, false}}) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
    QV_Bitmap b = MakeNoiseBitmap(4, 6, 3);
    const std::vector<uint8_t> before = BitmapBytes(b);
    const uint8_t* block = b.data;
    b.Resize(c.w, c.h);
    EXPECT_EQ(b.width, c.w);
    EXPECT_EQ(b.height, c.h);
    EXPECT_EQ(b.data == block, c.sameBlock);
    if (c.sameBlock) {
      // The bytes keep their linear order, so a pixel's coordinates change with the width: pixel 4
      // was (0, 1) at width 4 and becomes (4, 0) at width 6.
      EXPECT_EQ(BitmapBytes(b), before);
    }
    if (c.w * c.h == 0) {
      EXPECT_EQ(b.data, nullptr);
    }
  }
  // Assignment follows the same rule.
  QV_Bitmap target(6, 4);
  const uint8_t* block = target.data;
  target = MakeNoiseBitmap(4, 6, 9);
  EXPECT_EQ(target.data, block);
}

TEST(Bitmap, SwapExchangesSizesAndBlocks) {
  QV_Bitmap a = MakeNoiseBitmap(3, 2, 1);
  QV_Bitmap b(1, 4);
  const uint8_t* blockA = a.data;
  const uint8_t* blockB = b.data;
  // The pointers change owner and no pixels are copied, so a pointer into a block stays good but
  // now belongs to the other bitmap.
  a.Swap(b);
  EXPECT_EQ(a.width, 1);
  EXPECT_EQ(a.height, 4);
  EXPECT_EQ(a.data, blockB);
  EXPECT_EQ(b.width, 3);
  EXPECT_EQ(b.height, 2);
  EXPECT_EQ(b.data, blockA);
}

TEST(Bitmap, SetRowWritesInsideAndRaisesPastTheLastRow) {
  QV_Bitmap b(2, 3);
  b.Fill(0);
  const uint8_t row[6] = {1, 2, 3, 4, 5, 6};
  b.SetRow(2, row);
  // A row is 2 * 3 = 6 bytes without padding, so row 2 starts at byte 12.
  EXPECT_EQ(std::memcmp(b.data + 12, row, 6), 0);

  const std::vector<uint8_t> before = BitmapBytes(b);
  for (int32_t y : {3, 4, -1}) {
    SCOPED_TRACE(y);
    // The filler shows how much of the message buffer gets written: after the error only the first
    // byte has become a terminator, and the second is still 'x'. The message is thus an empty
    // string.
    std::memset(ErrorMessageBuffer, 'x', 16);
    EXPECT_EQ(CaughtCode([&] { b.SetRow(y, row); }), ZEP_ERR_BITMAP_ROW);
    EXPECT_EQ(InternalErrorCode, ZEP_ERR_BITMAP_ROW);
    EXPECT_EQ(ErrorMessageBuffer[0], '\0');
    EXPECT_EQ(ErrorMessageBuffer[1], 'x');
    // The row number is checked before anything is copied, so a refused call leaves the pixels as
    // they were.
    EXPECT_EQ(BitmapBytes(b), before);
  }
}

TEST(Bitmap, PixelAccessOutsideReadsWhiteAndWritesNothing) {
  QV_Bitmap b(4, 3);
  b.Fill(0);
  struct Point {
    int32_t x, y;
  };
  // The point (4, 0) would land on pixel 4 of the block, which is (0, 1). Checking the linear
  // index against the block size would let it through, so x and y have to be tested separately.
  for (const Point& p : {Point{-1, 0}, Point{4, 0}, Point{0, 3}, Point{0, -1}, Point{-5, 9}}) {
    SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y);
    // An outside read yields a pointer to white bytes and not null, so callers can read three
    // channels without a check.
    EXPECT_TRUE(IsWhite(b.PixelAt(p.x, p.y)));
    b.SetPixel(p.x, p.y, QVPixel{1, 2, 3});
    EXPECT_EQ(BitmapBytes(b), std::vector<uint8_t>(36, 0));
  }
  b.SetPixel(3, 2, QVPixel{10, 20, 30});
  // Pixel (3, 2) is number 2 * 4 + 3 = 11, and 11 * 3 = 33 is its blue byte. It is the last pixel
  // of the image, so this also covers the upper bounds.
  EXPECT_EQ(b.PixelAt(3, 2), b.data + 33);
  EXPECT_EQ(b.data[33], 10);
  EXPECT_EQ(b.data[34], 20);
  EXPECT_EQ(b.data[35], 30);
}

TEST(Bitmap, SampleBilinear) {
  // 3 x 2 image; blue channel per pixel, green = 2 * blue, red fixed 200.
  //   row 0: 0 100 200
  //   row 1: 50 150 250
  QV_Bitmap b(3, 2);
  const uint8_t blues[6] = {0, 100, 200, 50, 150, 250};
  for (int i = 0; i < 6; ++i) {
    b.data[3 * i] = blues[i];
    // Green holds half of blue, 0 50 100 and 25 75 125, so mixed-up channels would give wrong
    // expected values.
    b.data[3 * i + 1] = static_cast<uint8_t>(blues[i] / 2);
    b.data[3 * i + 2] = 200;
  }
  struct Case {
    float x, y;
    std::vector<uint8_t> expected;  // blue, green, red
  };
  // Neighbours outside the image count as white: at (2.5, 0) blue is 200 + 0.5 * (255 - 200) =
  // 227.5, cut to 227. Between -1 and 0 the base pixel stays 0 and the fraction turns negative: at
  // (-0.5, 0) blue is 0 - 0.5 * 100 = -50, clamped to 0. NaN and 3.0e9 have to be caught before
  // the conversion to an integer, which is undefined for values that do not fit.
  const Case cases[] = {
      {0.0f, 0.0f, {0, 0, 200}},          // exact pixels
      {2.0f, 1.0f, {250, 125, 200}},
      {0.5f, 0.0f, {50, 25, 200}},        // between two pixels
      {0.5f, 0.5f, {75, 37, 200}},        // centre of four
      {0.25f, 0.0f, {25, 12, 200}},       // 12.5 truncated
      {2.5f, 0.0f, {227, 177, 227}},      // last column: half toward white
      {0.0f, 1.5f, {152, 140, 227}},      // last row
      {-0.5f, 0.0f, {0, 0, 200}},         // extrapolation below 0 clamps to 0
      {0.0f, -0.5f, {0, 0, 200}},
      {2.0f, -0.5f, {175, 87, 200}},      // away from row 1: 200 - 0.5 * 50
      {-7.0f, 0.0f, {255, 255, 255}},     // all four neighbours outside
      {3.0e9f, 0.0f, {255, 255, 255}},    // far away
      {NAN, 0.0f, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(PixelBytes(b.SampleBilinear(c.x, c.y)), c.expected);
  }
  // Extrapolation above 255 clamps too: 255 - 255 * (-0.5) would be 382.5.
  QV_Bitmap ramp(2, 1);
  const uint8_t rampBytes[6] = {255, 255, 255, 0, 0, 0};
  // The image has one row, so at y = 0 the lower neighbours are outside and white, but their
  // weight is 0 and they do not affect the result.
  ramp.SetRow(0, rampBytes);
  EXPECT_EQ(PixelBytes(ramp.SampleBilinear(-0.5f, 0.0f)), (std::vector<uint8_t>{255, 255, 255}));
}

TEST(Bitmap, SampleBilinearAtTheLastColumnOfABlackImage) {
  const QV_Bitmap black = Solid(5, 4, QVPixel{0, 0, 0});
  // Column 4 is black and column 5 lies outside, so the result is halfway to white: 127.5, cut to
  // 127. The border colour is fixed and does not follow the image content.
  EXPECT_EQ(PixelBytes(black.SampleBilinear(4.5f, 0.0f)), (std::vector<uint8_t>{127, 127, 127}));
}

TEST(Bitmap, FillAndFillRect) {
  QV_Bitmap b(4, 3);
  b.Fill(9);
  EXPECT_EQ(BitmapBytes(b), std::vector<uint8_t>(36, 9));

  struct Case {
    QVPixelRect rect;
    std::vector<int> painted;  // pixel indices y * 4 + x
  };
  // The bounds are x0, x1, y0, y1, both ends included. In the first case x runs from 1 to 3 and y
  // from 1 to 2 after clipping, which gives 1 * 4 + 1 = 5 up to 2 * 4 + 3 = 11 without the first
  // column.
  const Case cases[] = {
      {{1, 100, 1, 100}, {5, 6, 7, 9, 10, 11}},  // far bounds clipped
      {{0, 3, 2, 2}, {8, 9, 10, 11}},            // one row
      {{2, 2, 0, 2}, {2, 6, 10}},                // one column
      {{3, 2, 0, 2}, {}},                        // inverted: nothing
      {{0, 3, 0, 2}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rect.x0 << ".." << c.rect.x1 << ", " << c.rect.y0
                                      << ".." << c.rect.y1);
    // Refilled for each case, so pixels painted by the previous rectangle cannot pass for painted
    // or untouched ones.
    b.Fill(9);
    b.FillRect(c.rect, QVPixel{1, 2, 3});
    for (int i = 0; i < 12; ++i) {
      const bool painted = std::find(c.painted.begin(), c.painted.end(), i) != c.painted.end();
      const std::vector<uint8_t> expected =
          painted ? std::vector<uint8_t>{1, 2, 3} : std::vector<uint8_t>{9, 9, 9};
      EXPECT_EQ(std::vector<uint8_t>(b.data + 3 * i, b.data + 3 * i + 3), expected) << i;
    }
  }
  QV_Bitmap empty;
  empty.FillRect(QVPixelRect{0, 5, 0, 5}, QVPixel{1, 2, 3});  // nothing to paint
  // With null data there must be no write at all, even though the sizes passed to FillRect above
  // are not zero.
  empty.Fill(3);
  EXPECT_EQ(empty.data, nullptr);
}

TEST(Bitmap, CopyRectCopiesABlockOfRows) {
  const QV_Bitmap src = MakeNoiseBitmap(5, 4, 11);
  QV_Bitmap dst(6, 6);
  dst.Fill(0);
  // The arguments are the destination corner (2, 1), the source with its corner (1, 2), then width
  // 3 and height 2. Destination (x, y) therefore comes from source (x - 1, y + 1).
  dst.CopyRect(2, 1, src, 1, 2, 3, 2);
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      // The pointer is null outside the copied block and is only dereferenced where inside is
      // true.
      const uint8_t* expected = inside ? src.PixelAt(x - 1, y + 1) : nullptr;
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(dst.PixelAt(x, y)[c], inside ? expected[c] : 0) << x << "," << y;
      }
    }
  }
}

TEST(Bitmap, CopyRectScaledRefusals) {
  const QV_Bitmap src = MakeNoiseBitmap(4, 4, 5);
  struct Case {
    const char* what;
    QVPixelRect dst, srcRect;
  };
  // A destination needs at least two columns and two rows, while a one-column source is accepted,
  // as the next test shows. Bounds are inclusive, so 5 is one past a 5-pixel destination and 4 is
  // one past the 4-pixel source. Unlike in FillRect, such bounds are refused and not clipped.
  const Case cases[] = {
      {"destination one column", {2, 2, 0, 3}, {0, 3, 0, 3}},
      {"destination one row", {0, 3, 1, 1}, {0, 3, 0, 3}},
      {"destination inverted", {3, 0, 0, 3}, {0, 3, 0, 3}},
      {"source inverted", {0, 3, 0, 3}, {3, 2, 0, 3}},
      {"destination past the width", {0, 5, 0, 3}, {0, 3, 0, 3}},
      {"destination past the height", {0, 3, 0, 5}, {0, 3, 0, 3}},
      {"source past the width", {0, 3, 0, 3}, {0, 4, 0, 3}},
      {"source past the height", {0, 3, 0, 3}, {0, 3, 1, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QV_Bitmap dst(5, 5);
    dst.Fill(7);
    EXPECT_FALSE(dst.CopyRectScaled(c.dst, src, c.srcRect));
    // 5 * 5 * 3 = 75 bytes still hold 7, so a refusal comes before the first write and leaves no
    // partly drawn rectangle.
    EXPECT_EQ(BitmapBytes(dst), std::vector<uint8_t>(75, 7));
  }
}

TEST(Bitmap, CopyRectScaledMapsCornersOntoCorners) {
  const QV_Bitmap src = MakeNoiseBitmap(4, 3, 21);

  // Same size: an exact copy into the offset rectangle, nothing else touched.
  QV_Bitmap same(6, 5);
  same.Fill(7);
  // Both rectangles span 4 x 3 pixels, so the step is exactly 1 and no pixel is blended.
  // Destination (1, 2) receives source (0, 0).
  ASSERT_TRUE(same.CopyRectScaled(QVPixelRect{1, 4, 2, 4}, src, QVPixelRect{0, 3, 0, 2}));
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x <= 4 && y >= 2 && y <= 4;
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(same.PixelAt(x, y)[c], inside ? src.PixelAt(x - 1, y - 2)[c] : 7);
      }
    }
  }

  // Enlarged: corners equal the source corners, the middle is the bilinear
  // sample at the matching position.
  QV_Bitmap big(7, 5);
  ASSERT_TRUE(big.CopyRectScaled(QVPixelRect{0, 6, 0, 4}, src, QVPixelRect{0, 3, 0, 2}));
  for (const auto& corner : {std::pair<int, int>{0, 0}, {6, 0}, {0, 4}, {6, 4}}) {
    // The destination's last column 6 and last row 4 correspond to the source's last column 3 and
    // last row 2.
    const uint8_t* s = src.PixelAt(corner.first == 0 ? 0 : 3, corner.second == 0 ? 0 : 2);
    EXPECT_EQ(std::vector<uint8_t>(big.PixelAt(corner.first, corner.second),
                                   big.PixelAt(corner.first, corner.second) + 3),
              std::vector<uint8_t>(s, s + 3));
  }
  // The step is last source index over last destination index: 3 / 6 = 0.5 across and 2 / 4 = 0.5
  // down. Pixel (1, 1) therefore samples the source at (0.5, 0.5).
  EXPECT_EQ(std::vector<uint8_t>(big.PixelAt(1, 1), big.PixelAt(1, 1) + 3),
            PixelBytes(src.SampleBilinear(0.5f, 0.5f)));

  // A one-column source fills the destination from that column.
  QV_Bitmap stripe(3, 3);
  // With x0 equal to x1 the horizontal step is 0, so the three destination columns read source
  // column 2. Vertically 2 / 2 = 1, so rows match one to one.
  ASSERT_TRUE(stripe.CopyRectScaled(QVPixelRect{0, 2, 0, 2}, src, QVPixelRect{2, 2, 0, 2}));
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 3; ++x) {
      for (int c = 0; c < 3; ++c) EXPECT_EQ(stripe.PixelAt(x, y)[c], src.PixelAt(2, y)[c]);
    }
  }
}

TEST(Bitmap, UnitCoordinates) {
  const QV_Bitmap b(5, 3);
  float u = -1, v = -1;
  // Unit coordinates run from the first to the last pixel, so the divisor is size - 1: 2 / 4 = 0.5
  // and 1 / 2 = 0.5. UnitToPixel multiplies by the same 4 and 2.
  b.PixelToUnit(2.0f, 1.0f, &u, &v);
  EXPECT_FLOAT_EQ(u, 0.5f);
  EXPECT_FLOAT_EQ(v, 0.5f);
  float x = -1, y = -1;
  b.UnitToPixel(1.0f, 0.25f, &x, &y);
  EXPECT_FLOAT_EQ(x, 4.0f);
  EXPECT_FLOAT_EQ(y, 0.5f);

  const QV_Bitmap thin(1, 1);
  // With one pixel per side size - 1 is 0, and the result is 0 whatever the input. Both outputs
  // still held 0.5 from the call above, so the zeros were really written.
  thin.PixelToUnit(7.0f, 3.0f, &u, &v);
  EXPECT_EQ(u, 0.0f);
  EXPECT_EQ(v, 0.0f);
}

TEST(Bitmap, SetFromRGBStoresBlueGreenRed) {
  QV_Bitmap b;
  const uint8_t rgb[6] = {10, 20, 30, 40, 50, 60};
  // The call sizes the empty bitmap itself and reads the source as packed rows, 2 * 3 = 6 bytes.
  // The first and third byte of each pixel change places.
  b.SetFromRGB(rgb, 2, 1);
  EXPECT_EQ(b.width, 2);
  EXPECT_EQ(b.height, 1);
  EXPECT_EQ(BitmapBytes(b), (std::vector<uint8_t>{30, 20, 10, 60, 50, 40}));
}

}  // namespace
