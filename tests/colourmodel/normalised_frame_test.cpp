// The fitter's normalised frame: the two-point record, the photo resampled
// into the frame, point transforms both ways, the mask warp back to the
// photo and the two point warps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"
#include "support/image_fixtures.h"

using qvzep_test::CaughtCode;

namespace {

constexpr float kPi = 3.14159265f;

// Pixel (x, y) holds (R, G, B) = (x, y, x + y) modulo 256.
QV_Bitmap CoordinateImage(int32_t w, int32_t h) {
  QV_Bitmap b(w, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      b.SetPixel(x, y, QVPixel{static_cast<uint8_t>(x + y), static_cast<uint8_t>(y),
                               static_cast<uint8_t>(x)});
    }
  }
  return b;
}

QVFloatVector Vec(std::initializer_list<float> values) {
  QVFloatVector v(static_cast<int32_t>(values.size()), false);
  int32_t i = 0;
  for (float x : values) v.data[i++] = x;
  return v;
}

TEST(NormalisedFrameTest, RecordOfTwoPoints) {
  struct Case {
    float ax, ay, bx, by, target;
    float scale, angle, cx, cy;
  };
  const Case cases[] = {
      {100, 100, 100, 225, 125, 1.0f, 0.0f, 100.0f, 162.5f},
      {0, 0, 125, 0, 125, 1.0f, kPi / 2, 62.5f, 0.0f},
      {10, 20, 10, 270, 125, 2.0f, 0.0f, 10.0f, 145.0f},
      {50, 50, 0, 50, 25, 2.0f, -kPi / 2, 25.0f, 50.0f},
  };
  for (const Case& c : cases) {
    ZEPColourModelFitter fitter;
    fitter.SetNormalisation(c.ax, c.ay, c.bx, c.by, c.target, 0, 0, 0, 0);
    EXPECT_NEAR(fitter.normScale, c.scale, 1e-6f);
    EXPECT_NEAR(fitter.normAngle, c.angle, 1e-6f);
    EXPECT_NEAR(fitter.normCentreX, c.cx, 1e-5f);
    EXPECT_NEAR(fitter.normCentreY, c.cy, 1e-5f);
    // A and B land at (0, -target / 2) and (0, target / 2) of the frame.
    const float photo[4] = {c.ax, c.ay, c.bx, c.by};
    float frame[4];
    fitter.PhotoToNormalised(photo, frame, 2, 0, 0);
    EXPECT_NEAR(frame[0], 0.0f, 1e-4f);
    EXPECT_NEAR(frame[1], -c.target / 2, 1e-4f);
    EXPECT_NEAR(frame[2], 0.0f, 1e-4f);
    EXPECT_NEAR(frame[3], c.target / 2, 1e-4f);
  }
}

TEST(NormalisedFrameTest, DegenerateFramesAreRefusedAndChangeNothing) {
  ZEPColourModelFitter fitter;
  fitter.SetNormalisation(0, 0, 0, 10, 5, 0, 0, 0, 0);
  const float nan = std::nanf("");
  const float bad[][5] = {{3, 4, 3, 4, 125},    // A = B
                          {0, 0, 0, 10, 0},     // target 0
                          {0, 0, 0, 10, -5},    // negative target
                          {nan, 0, 0, 10, 5},   // not a number
                          {0, 0, 0, 10, nan}};
  for (const auto& b : bad) {
    EXPECT_EQ(CaughtCode([&] { fitter.SetNormalisation(b[0], b[1], b[2], b[3], b[4], 0, 0, 0, 0); }),
              ZEP_ERR_DEGENERATE);
    QV_Bitmap dst(3, 3);
    dst.Fill(7);
    const QV_Bitmap src = CoordinateImage(8, 8);
    EXPECT_EQ(CaughtCode([&] {
                fitter.NormaliseImage(dst, src, b[0], b[1], b[2], b[3], 0, b[4], 1, 1, 1, 1);
              }),
              ZEP_ERR_DEGENERATE);
    EXPECT_EQ(dst.PixelAt(1, 1)[0], 7);
  }
  EXPECT_FLOAT_EQ(fitter.normScale, 2.0f);
  EXPECT_FLOAT_EQ(fitter.normCentreY, 5.0f);
}

TEST(NormalisedFrameTest, PointTransformsRoundTrip) {
  ZEPColourModelFitter fitter;
  fitter.SetNormalisation(312.5f, 140.0f, 290.0f, 402.0f, 125.0f, 0, 0, 0, 0);
  const float photo[6] = {0.0f, 0.0f, 300.5f, 271.0f, 640.0f, 480.0f};
  float frame[6];
  float back[6];
  fitter.PhotoToNormalised(photo, frame, 3, 300, 300);
  fitter.NormalisedToPhoto(frame, back, 3, 300, 300);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(back[i], photo[i], 1e-3f) << i;
  // In place.
  float inPlace[6] = {0.0f, 0.0f, 300.5f, 271.0f, 640.0f, 480.0f};
  fitter.PhotoToNormalised(inPlace, inPlace, 3, 300, 300);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(inPlace[i], frame[i]);
}

TEST(NormalisedFrameTest, ResampledFrame) {
  const QV_Bitmap src = CoordinateImage(200, 240);
  ZEPColourModelFitter fitter;
  QV_Bitmap dst;
  // Scale 1, angle 0: the frame is the photo shifted, centre (100, 162.5).
  fitter.NormaliseImage(dst, src, 100, 100, 100, 225, 0, 125, 300, 117, 300, 117);
  ASSERT_EQ(dst.width, 418);
  ASSERT_EQ(dst.height, 418);
  const QVPixel centre = src.SampleBilinear(100.0f, 162.5f);
  EXPECT_EQ(dst.PixelAt(300, 300)[2], centre.red);
  EXPECT_EQ(dst.PixelAt(300, 300)[1], centre.green);
  EXPECT_EQ(dst.PixelAt(310, 290)[2], 110);  // photo (110, 152.5)
  // Outside the photo: the nearest pixel one inside the border.
  // Frame (195, 148) is photo (-5, 10.5): pixel (1, 10).
  EXPECT_EQ(dst.PixelAt(195, 148)[2], 1);
  EXPECT_EQ(dst.PixelAt(195, 148)[1], 10);
  // Beyond the lower right corner: (W - 2, H - 2).
  EXPECT_EQ(dst.PixelAt(417, 417)[2], 198);
  EXPECT_EQ(dst.PixelAt(417, 417)[1], 238);
  // Beyond the upper left corner: (1, 1).
  EXPECT_EQ(dst.PixelAt(0, 0)[2], 1);
  EXPECT_EQ(dst.PixelAt(0, 0)[1], 1);
  EXPECT_FLOAT_EQ(fitter.normCentreY, 162.5f);
}

TEST(NormalisedFrameTest, ResampleEdgeCases) {
  ZEPColourModelFitter fitter;
  QV_Bitmap dst;
  // A photo one pixel wide: the border pixel one inside lies outside and
  // reads white.
  const QV_Bitmap thin = CoordinateImage(1, 9);
  fitter.NormaliseImage(dst, thin, 0, 0, 0, 8, 0, 8, 2, 2, 2, 2);
  ASSERT_EQ(dst.width, 5);
  EXPECT_EQ(dst.PixelAt(2, 2)[0], 255);
  // An empty photo gives white everywhere.
  const QV_Bitmap empty;
  fitter.NormaliseImage(dst, empty, 0, 0, 0, 8, 0, 8, 1, 1, 1, 1);
  EXPECT_EQ(dst.PixelAt(1, 1)[1], 255);
  // A frame without pixels, or too large a frame, is refused.
  const QV_Bitmap src = CoordinateImage(8, 8);
  EXPECT_EQ(CaughtCode([&] { fitter.NormaliseImage(dst, src, 0, 0, 0, 8, 0, 8, -1, 0, 0, 0); }),
            ZEP_ERR_SIZE_MISMATCH);
  EXPECT_EQ(CaughtCode([&] {
              fitter.NormaliseImage(dst, src, 0, 0, 0, 8, 0, 8, 2147483647, 2147483647, 0, 0);
            }),
            ZEP_ERR_SIZE_MISMATCH);
}

TEST(NormalisedFrameTest, MaskWarpedBackToThePhoto) {
  ZEPColourModelFitter fitter;
  fitter.SetNormalisation(100, 100, 100, 225, 125, 0, 0, 0, 0);  // scale 1, angle 0
  // Mask pixel (u, v) holds u + 3 v modulo 200 (never 13 inside the test
  // area).
  QV_AlphaBitmap mask(418, 418);
  for (int32_t v = 0; v < 418; ++v) {
    for (int32_t u = 0; u < 418; ++u) mask.Row(v)[u] = static_cast<uint8_t>((u + 3 * v) % 200);
  }
  const QV_Bitmap photo = CoordinateImage(120, 240);
  QV_AlphaBitmap out;
  fitter.WarpMaskToPhoto(mask, out, photo, 300, 300, 0);
  ASSERT_EQ(out.width, 120);
  ASSERT_EQ(out.height, 240);
  // Photo (j, i): u = j - 99 + 300, v = i - 161 + 300.
  for (int32_t i : {0, 50, 239}) {
    for (int32_t j : {0, 60, 119}) {
      const int32_t u = j - 99 + 300;
      const int32_t v = i - 161 + 300;
      EXPECT_EQ(out.Row(i)[j], (u + 3 * v) % 200) << j << "," << i;
    }
  }
  // Level 1 halves the frame; with a small mask most pixels fall outside: 13.
  QV_AlphaBitmap small(10, 10);
  small.Fill(180);
  fitter.WarpMaskToPhoto(small, out, photo, 0, 0, 1);
  EXPECT_EQ(out.Row(0)[0], 13);
  // Photo (109, 171): frame (10, 10) at level 0, (5, 5) at level 1.
  EXPECT_EQ(out.Row(171)[109], 180);
  EXPECT_EQ(CaughtCode([&] { fitter.WarpMaskToPhoto(small, out, photo, 0, 0, 31); }),
            ZEP_ERR_SIZE_MISMATCH);
}

TEST(PointWarpTest, BilinearWarpRecoversItsParameters) {
  const float a[8] = {1.5f, -0.25f, 0.01f, 4.0f, 0.5f, 2.0f, -0.02f, -3.0f};
  QVFloatVector sx(6, false), sy(6, false), tx(6, false), ty(6, false);
  const float xs[6] = {0, 10, 0, 10, 5, 3};
  const float ys[6] = {0, 0, 10, 10, 7, 2};
  for (int i = 0; i < 6; ++i) {
    sx.data[i] = xs[i];
    sy.data[i] = ys[i];
    tx.data[i] = a[0] * xs[i] + a[1] * ys[i] + a[2] * xs[i] * ys[i] + a[3];
    ty.data[i] = a[4] * xs[i] + a[5] * ys[i] + a[6] * xs[i] * ys[i] + a[7];
  }
  QV_MATRIX p;
  ZEPColourModelFitter::FitBilinearWarp(sx, sy, tx, ty, p);
  ASSERT_EQ(p.Rows(), 8);
  ASSERT_EQ(p.Cols(), 1);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(p(i, 0), a[i], 2e-3f) << i;
  QVFloatVector shortY(5, true);
  EXPECT_EQ(CaughtCode([&] { ZEPColourModelFitter::FitBilinearWarp(sx, shortY, tx, ty, p); }),
            ZEP_ERR_SIZE_MISMATCH);
  QVFloatVector none;
  EXPECT_EQ(CaughtCode([&] { ZEPColourModelFitter::FitBilinearWarp(none, none, none, none, p); }),
            ZEP_ERR_SIZE_MISMATCH);
}

TEST(PointWarpTest, RadialWarpMapsControlPointsOntoTheirTargets) {
  const QVFloatVector sx = Vec({0, 100, 0, 100, 40}), sy = Vec({0, 0, 100, 100, 60});
  const QVFloatVector tx = Vec({5, 110, -3, 98, 50}), ty = Vec({2, -4, 103, 95, 70});
  QV_MATRIX k;
  ZEPColourModelFitter::FitRadialWarp(sx, sy, tx, ty, k);
  ASSERT_EQ(k.Rows(), 8);
  ASSERT_EQ(k.Cols(), 2);
  QVFloatVector px(1, false), py(1, false), ox(1, true), oy(1, true);
  for (int32_t i = 0; i < 5; ++i) {
    px.data[0] = sx.data[i];
    py.data[0] = sy.data[i];
    ZEPColourModelFitter::ApplyRadialWarp(sx, sy, px, py, ox, oy, k);
    EXPECT_NEAR(ox.data[0], tx.data[i], 0.05f) << i;
    EXPECT_NEAR(oy.data[0], ty.data[i], 0.05f) << i;
  }
}

}  // namespace
