// The photo helpers of the front analyses: padding, upscaling, re-padding
// to fit points, and the joining of the two front point sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/float_vector.h"
#include "location/front_photo_helpers.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"

namespace {

// Every pixel a colour of its own position.
QV_Bitmap PositionPhoto(int32_t w, int32_t h) {
  QV_Bitmap photo(w, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // The casts wrap at 256, so a colour names one position only while x and y stay below 256.
      // The photos whose pixels are compared are at most 200 wide and 150 high.
      photo.SetPixel(x, y, QVPixel{static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                   static_cast<uint8_t>(x + y)});
    }
  }
  return photo;
}

bool SamePixel(const QV_Bitmap& a, int32_t ax, int32_t ay, const QV_Bitmap& b, int32_t bx,
               int32_t by) {
  return std::memcmp(a.PixelAt(ax, ay), b.PixelAt(bx, by), 3) == 0;
}

void FillGuideSet(QVSG_FPCOORDS& set, float x, float y, float step) {
  set.setCollection(MakeTag("FUND"));
  for (int k = 0; k < 9; ++k) {
    // z = 3 and w = 7 are values that a rewritten point does not keep: ExpectPoint wants 0 and 1,
    // so a point that a helper left alone shows up.
    set.setPoint(kFrontGuideTags[k], x + step * static_cast<float>(k), y + step * static_cast<float>(k),
                 3.0f, 7.0f);
  }
}

// Use this only for points that a helper has rewritten. A failed ASSERT_TRUE leaves this function
// but not the calling test.
void ExpectPoint(const QVSG_FPCOORDS& set, int k, float x, float y) {
  float px = 0, py = 0, pz = 0, pw = 0;
  ASSERT_TRUE(set.getPoint(kFrontGuideTags[k], &px, &py, &pz, &pw));
  EXPECT_FLOAT_EQ(px, x) << "point " << k;
  EXPECT_FLOAT_EQ(py, y) << "point " << k;
  EXPECT_EQ(pz, 0.0f);
  EXPECT_EQ(pw, 1.0f);
}

// Each side grows by half its length, with a quarter placed before the photo: 100 x 80 becomes 150
// x 120 with the photo at (25, 20).
TEST(FrontPhotoHelpers, PadPhotoRepeatsEdgesTwoPixelsEarly) {
  ClearErrorState();
  const QV_Bitmap photo = PositionPhoto(100, 80);
  QV_Bitmap padded;
  PadPhoto(padded, photo);
  ASSERT_EQ(padded.width, 150);
  ASSERT_EQ(padded.height, 120);
  // The photo at (25, 20), its inner area unchanged.
  EXPECT_TRUE(SamePixel(padded, 25, 20, photo, 0, 0));
  // Column 97 and row 57 still hold their own pixels; photo column 98, at padded column 25 + 98 =
  // 123, already shows column 99.
  EXPECT_TRUE(SamePixel(padded, 25 + 97, 20 + 57, photo, 97, 57));
  // Columns 123 to 149 repeat column 99; rows 98 to 119 row 79.
  for (int32_t j = 123; j < 150; ++j) {
    EXPECT_TRUE(SamePixel(padded, j, 40, photo, 99, 20)) << j;
  }
  // Row 98 would be photo row 98 - 20 = 78, but it already shows the last row, 79.
  EXPECT_TRUE(SamePixel(padded, 60, 98, photo, 35, 79));
  EXPECT_TRUE(SamePixel(padded, 0, 0, photo, 0, 0));
  EXPECT_TRUE(SamePixel(padded, 149, 119, photo, 99, 79));
  EXPECT_TRUE(SamePixel(padded, 3, 50, photo, 0, 30));
  // An odd width.
  PadPhoto(padded, PositionPhoto(101, 7));
  EXPECT_EQ(padded.width, 151);
  // Halves and quarters round down separately: 7 rows gain 3, one above the photo and two below.
  // Twice the quarter would give 9 rows, not 10.
  EXPECT_EQ(padded.height, 10);
  EXPECT_TRUE(SamePixel(padded, 25, 1, PositionPhoto(101, 7), 0, 0));
}

TEST(FrontPhotoHelpers, PadPhotoByRepeatsEdgesExactly) {
  ClearErrorState();
  const QV_Bitmap photo = PositionPhoto(20, 10);
  QV_Bitmap same(photo);
  PadPhotoBy(same, 0);
  ASSERT_EQ(same.width, 20);
  EXPECT_EQ(std::memcmp(same.data, photo.data, photo.ByteCount()), 0);
  QV_Bitmap padded(photo);
  PadPhotoBy(padded, 3);
  ASSERT_EQ(padded.width, 26);
  ASSERT_EQ(padded.height, 16);
  EXPECT_TRUE(SamePixel(padded, 3 + 19, 3 + 9, photo, 19, 9));
  // Unlike in PadPhoto, the last but one column and row keep their own pixels here.
  EXPECT_TRUE(SamePixel(padded, 3 + 18, 3 + 8, photo, 18, 8));
  EXPECT_TRUE(SamePixel(padded, 25, 0, photo, 19, 0));
  EXPECT_TRUE(SamePixel(padded, 0, 15, photo, 0, 9));
  // Column 10 - 3 = 7 lies inside the photo; row 14 - 3 = 11 lies below it and takes the last row,
  // 9.
  EXPECT_TRUE(SamePixel(padded, 10, 14, photo, 7, 9));
}

TEST(FrontPhotoHelpers, UpscaleShortSide) {
  ClearErrorState();
  struct Case {
    int32_t w, h, outW, outH;
    float scale;
  };
  // The shorter side is brought up to 300 and never reduced: 200 gives the factor 300 / 200 = 1.5,
  // while a shorter side of 300 leaves photo and points as they are.
  const Case cases[] = {{640, 300, 640, 300, 1.0f}, {400, 200, 600, 300, 1.5f},
                        {200, 150, 400, 300, 2.0f}, {300, 1000, 300, 1000, 1.0f}};
  for (const Case& c : cases) {
    QV_Bitmap photo = PositionPhoto(c.w, c.h);
    QVSG_FPCOORDS set;
    FillGuideSet(set, 10.0f, 20.0f, 5.0f);
    UpscaleShortSide(photo, set);
    EXPECT_EQ(photo.width, c.outW);
    EXPECT_EQ(photo.height, c.outH);
    if (c.scale != 1.0f) {
      for (int k = 0; k < 9; ++k) ExpectPoint(set, k, (10.0f + 5.0f * k) * c.scale, (20.0f + 5.0f * k) * c.scale);
      // With s = 2, pixel (2j, 2i) of the enlarged photo is the photo's (j, i).
      if (c.scale == 2.0f) {
        EXPECT_TRUE(SamePixel(photo, 20, 14, PositionPhoto(c.w, c.h), 10, 7));
      }
    } else {
      float x, y, z, w;
      set.getPoint(kFrontGuideTags[0], &x, &y, &z, &w);
      // The z from FillGuideSet survives only if the points were not written again, not even with
      // a factor of 1.
      EXPECT_EQ(z, 3.0f) << "unchanged set";
    }
  }
}

TEST(FrontPhotoHelpers, PadToFitPoints) {
  ClearErrorState();
  // All inside: only the quarter offsets (25, 20) come off.
  QV_Bitmap photo = PositionPhoto(100, 80);
  QVSG_FPCOORDS set;
    // The points are given in the frame of the photo padded by a quarter, so 30 becomes 30 - 25 =
    // 5 in x and 30 - 20 = 10 in y.
    FillGuideSet(set, 30.0f, 30.0f, 2.0f);
  PadToFitPoints(photo, set);
  EXPECT_EQ(photo.width, 100);
  EXPECT_EQ(photo.height, 80);
  for (int k = 0; k < 9; ++k) ExpectPoint(set, k, 5.0f + 2.0f * k, 10.0f + 2.0f * k);
  // A point 4.6 pixels left of the photo pads by 14 on each side.
  FillGuideSet(set, 30.0f, 30.0f, 2.0f);
  // The set is filled afresh because the call above already took the offsets off. Only x strays
  // here, yet both dimensions grow by 2 x 14 and every point moves by 14 in x and y.
  set.setPoint(kFrontGuideTags[4], 25.0f - 4.6f, 40.0f, 0.0f, 1.0f);
  PadToFitPoints(photo, set);
  EXPECT_EQ(photo.width, 128);
  EXPECT_EQ(photo.height, 108);
  ExpectPoint(set, 4, -4.6f + 14.0f, 20.0f + 14.0f);
  ExpectPoint(set, 0, 5.0f + 14.0f, 10.0f + 14.0f);
}

TEST(FrontPhotoHelpers, ResultsBeyondTheImageLimitsFailWith40) {
  struct Case {
    const char* what;
    int32_t w, h;
    float strayX;
  };
  // A short side of 1 needs the factor 300, which would make the photo 4,915,200 pixels wide. The
  // stray 3.0e9 is beyond the range of int32_t.
  const Case cases[] = {{"16384 x 1 photo enlarged", 16384, 1, 0.0f},
                        {"stray point", 100, 80, 3.0e9f},
                        {"point that is not a number", 100, 80, std::nan("")}};
  for (const Case& c : cases) {
    // Without this, the code left by the previous case could satisfy the check of
    // InternalErrorCode below.
    ClearErrorState();
    QV_Bitmap photo(c.w, c.h);
    photo.Fill(10);
    QVSG_FPCOORDS set;
    FillGuideSet(set, 1.0f, 0.0f, 0.0f);
    bool thrown = false;
    try {
      // A strayX of 0 selects the upscaling; the other cases, not-a-number included, go through
      // the padding.
      if (c.strayX != 0.0f || c.strayX != c.strayX) {
        set.setPoint(kFrontGuideTags[8], c.strayX, 0.0f, 0.0f, 1.0f);
        PadToFitPoints(photo, set);
      } else {
        UpscaleShortSide(photo, set);
      }
    } catch (CoreException e) {
      thrown = true;
      EXPECT_EQ(e, ZEP_ERR_FACE_NOT_FOUND) << c.what;
    }
    EXPECT_TRUE(thrown) << c.what;
    EXPECT_EQ(InternalErrorCode, ZEP_ERR_FACE_NOT_FOUND) << c.what;
    // A failed call must leave the photo at its old width.
    EXPECT_EQ(photo.width, c.w) << c.what;
  }
  ClearErrorState();
}

TEST(FrontPhotoHelpers, JoinAndSplitFaceShapes) {
  ClearErrorState();
  QVFloatVector fx(101, false), fy(101, false), hx(89, false), hy(89, false);
  for (int32_t i = 0; i < 101; ++i) {
    // The four vectors use separate ranges (0, 500, 1000 and 2000 upwards), so each value tells
    // which vector and index it came from.
    fx.data[i] = 1000.0f + i;
    fy.data[i] = 2000.0f + i;
  }
  for (int32_t i = 0; i < 89; ++i) {
    hx.data[i] = static_cast<float>(i);
    hy.data[i] = 500.0f + i;
  }
  QVFloatVector x(190, true), y(190, true);
  JoinFaceShapes(fx, fy, hx, hy, x, y);
  // The 89 values of hx and hy come first, at 0 to 88, and the 101 of fx and fy follow at 89 to
  // 189; the last y is 2000 + 100.
  EXPECT_EQ(x.data[88], 88.0f);
  EXPECT_EQ(x.data[89], 1000.0f);
  EXPECT_EQ(y.data[189], 2100.0f);
  QVFloatVector fx2(101, true), fy2(101, true), hx2(89, true), hy2(89, true);
  SplitFaceShapes(fx2, fy2, hx2, hy2, x, y);
  for (int32_t i = 0; i < 101; ++i) EXPECT_EQ(fy2.data[i], fy.data[i]);
  for (int32_t i = 0; i < 89; ++i) EXPECT_EQ(hx2.data[i], hx.data[i]);
  // One value short of 89 + 101 = 190: the join must throw for a wrong output size.
  QVFloatVector shortOut(189, true);
  EXPECT_THROW(JoinFaceShapes(fx, fy, hx, hy, shortOut, y), CoreException);
  ClearErrorState();
}

}  // namespace
