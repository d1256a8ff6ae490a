// The normalised side frame and the hair sample taken from it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "support/image_fixtures.h"
#include "location/side_frame.h"
#include "location/side_hair_sample.h"

namespace {

using qvzep_test::CaughtCode;

// A photo whose pixel (x, y) encodes x and y.
QV_Bitmap GradientPhoto(int32_t w, int32_t h) {
  QV_Bitmap photo(w, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // Blue holds x, green y and red their sum, each wrapped at 256: pixel (300, 10) becomes 44,
      // 10, 54.
      photo.SetPixel(x, y, QVPixel{static_cast<uint8_t>(x % 256), static_cast<uint8_t>(y % 256),
                                   static_cast<uint8_t>((x + y) % 256)});
    }
  }
  return photo;
}

TEST(SideFrame, GuidedFrameAndPyramid) {
  const QV_Bitmap photo = GradientPhoto(640, 480);
  ZEPColourModelFitter fitter;
  SideFrame frame;
  SideGuidePoints guide;
  guide.x[kGuideS8] = 400;
  guide.y[kGuideS8] = 200;
  guide.x[kGuideFB] = 380;
  guide.y[kGuideFB] = 450;
  guide.x[kGuideEar] = 250;
  guide.y[kGuideEar] = 230;
  // GuidePointsToFrame rewrites the points in place, so the photo positions are kept here for the
  // round trip at the end.
  const SideGuidePoints inPhoto = guide;
  frame.Build(fitter, photo, guide.x[kGuideS8], guide.y[kGuideS8], guide.x[kGuideFB],
              guide.y[kGuideFB], kGuidedSideFrame);
  EXPECT_EQ(frame.image.width, 418);
  EXPECT_EQ(frame.image.height, 418);
  EXPECT_EQ(frame.pyramid.GetLevelCount(), 5);
  // The fitter holds a pointer to the pyramid owned by the frame, so the frame must stay alive and
  // in place while the fitter uses it. The depth of 4 is one less than the level count.
  EXPECT_EQ(fitter.pyramid, &frame.pyramid);
  EXPECT_EQ(fitter.pyramidDepth, 4);

  GuidePointsToFrame(fitter, frame.centre, guide);
  // "S8  " above "FB  " at 125 apart, their midpoint at (300, 300).
  EXPECT_NEAR(guide.x[kGuideS8], 300, 1e-3);
  // Half of 125 is 62.5, so the two points lie at 300 - 62.5 = 237.5 and 300 + 62.5 = 362.5.
  EXPECT_NEAR(guide.y[kGuideS8], 237.5, 1e-3);
  EXPECT_NEAR(guide.x[kGuideFB], 300, 1e-3);
  EXPECT_NEAR(guide.y[kGuideFB], 362.5, 1e-3);
  // The ear lies behind (left of) the line, at the same scale.
  const float photoDistance = std::hypot(250.0f - 400.0f, 230.0f - 200.0f);
  const float frameDistance =
      std::hypot(guide.x[kGuideEar] - guide.x[kGuideS8], guide.y[kGuideEar] - guide.y[kGuideS8]);
  // The scale is 125 / 250.8, about 0.498, which turns the ear's distance of about 153 photo
  // pixels from "S8  " into about 76.2.
  EXPECT_NEAR(frameDistance, photoDistance * 125.0f / std::hypot(20.0f, 250.0f), 1e-2);
  // The distance alone would also hold for a mirrored frame; this fixes the side on which the ear
  // falls.
  EXPECT_LT(guide.x[kGuideEar], 300);

  GuidePointsToPhoto(fitter, frame.centre, guide);
  for (int32_t i = 0; i < kSideGuideCount; ++i) {
    EXPECT_NEAR(guide.x[i], inPhoto.x[i], 1e-3);
    EXPECT_NEAR(guide.y[i], inPhoto.y[i], 1e-3);
  }

  ZEPColourModelFitter other;
  SideFrame degenerate;
  EXPECT_EQ(CaughtCode([&] {
              // Two equal points give neither a direction nor a scale for the frame.
              degenerate.Build(other, photo, 100, 100, 100, 100, kGuidedSideFrame);
            }),
            ZEP_ERR_DEGENERATE);
}

TEST(SideHairSample, MediansOfThePatch) {
  const struct {
    int32_t width, height;
    uint8_t reds[4];
    float medianRed;
  } cases[] = {
      {2, 2, {10, 20, 30, 40}, 20},  // half = 2: the second value
      {4, 1, {40, 30, 20, 10}, 20},
      {2, 2, {7, 7, 7, 200}, 7},
      {1, 1, {99, 0, 0, 0}, 0},      // half = 0: the first bin
  };
  for (const auto& c : cases) {
    QV_Bitmap patch(c.width, c.height);
    int32_t k = 0;
    for (int32_t y = 0; y < c.height; ++y) {
      // k advances with x across the rows, so the reds are placed in row order; the loop sizes
      // must not exceed four pixels in total.
      for (int32_t x = 0; x < c.width; ++x, ++k) {
        patch.SetPixel(x, y, QVPixel{5, 6, c.reds[k]});
      }
    }
    float record[15] = {};
    RegionColourHistograms(patch, record);
    // Entries 9, 10 and 11 hold the red, green and blue medians. For reds 10, 20, 30, 40 half the
    // count is 2, and the running count reaches 2 at 20, so the lower middle value is taken and
    // not an average.
    EXPECT_EQ(record[9], c.medianRed);
    // A single pixel gives half = 0, which the empty first bin already satisfies, so the median is
    // 0 whatever the colour.
    EXPECT_EQ(record[10], c.width * c.height == 1 ? 0 : 6);
    EXPECT_EQ(record[11], c.width * c.height == 1 ? 0 : 5);
    EXPECT_EQ(record[8], 0);
    EXPECT_EQ(record[12], 0);
  }
}

// Leaves automatic and hairId at their defaults; the tests set them where they matter.
HairPatchPoints SamplePoints() {
  HairPatchPoints p;
  p.earX = 200;
  p.eyeY = 230;
  p.s3X = 120;
  p.s3Y = 150;
  p.ftX = 260;
  p.ftY = 70;
  p.s9X = 380;
  p.s9Y = 300;
  p.fbX = 330;
  p.fbY = 380;
  p.slot13X = 140;
  p.slot13Y = 110;
  p.slot14X = 180;
  p.slot14Y = 85;
  return p;
}

TEST(SideHairSample, PatchOfAUniformHairRegion) {
  // The area outside the hair stays black. The medians still give the hair colour as long as fewer
  // than half of the patch pixels are darker than it.
  QV_Bitmap image(418, 418);
  image.Fill(0);
  for (int32_t y = 0; y < 260; ++y) {
    for (int32_t x = 0; x < 330; ++x) image.SetPixel(x, y, QVPixel{30, 60, 90});
  }
  for (bool automatic : {false, true}) {
    HairPatchPoints points = SamplePoints();
    points.automatic = automatic;
    for (int radial = 0; radial < 2; ++radial) {
      QV_Bitmap patch;
      if (radial) BuildHairPatchRadial(patch, image, points);
      else BuildHairPatch(patch, image, points);
      ASSERT_EQ(patch.width, 256);
      ASSERT_EQ(patch.height, 256);
      float record[15] = {};
      RegionColourHistograms(patch, record);
      EXPECT_EQ(record[9], 90) << automatic << radial;
      EXPECT_EQ(record[10], 60);
      EXPECT_EQ(record[11], 30);
    }
  }
}

TEST(SideHairSample, CornerOrderByWholeHairIdentifier) {
  const QV_Bitmap image = GradientPhoto(418, 418);
  HairPatchPoints points = SamplePoints();
  QV_Bitmap plain, longer, flipped;
  BuildHairPatch(plain, image, points);
  // This identifier must give the same patch as the default one, pixel for pixel, whereas "HBUN"
  // turns the patch.
  points.hairId = "HTUCX";
  BuildHairPatch(longer, image, points);
  points.hairId = "HBUN";
  BuildHairPatch(flipped, image, points);
  int32_t differences = 0;
  // Steps of 15 run from 0 to exactly 255, so the 18 by 18 samples include the patch's edges and
  // corners, where a wrong corner order shows most clearly.
  for (int32_t v = 0; v < 256; v += 15) {
    for (int32_t u = 0; u < 256; u += 15) {
      const uint8_t* a = plain.PixelAt(u, v);
      const uint8_t* b = longer.PixelAt(u, v);
      for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(a[c], b[c]);
      // The flipped corners turn the patch: flipped (u, v) = plain (v, 255 - u).
      const uint8_t* f = flipped.PixelAt(u, v);
      const uint8_t* turned = plain.PixelAt(v, 255 - u);
      for (int32_t c = 0; c < 3; ++c) EXPECT_LE(std::abs(f[c] - turned[c]), 2);
      differences += a[0] != f[0];
    }
  }
  // An identifier without any effect would give no differences, so at least one sample must change
  // in its first channel.
  EXPECT_GT(differences, 0);
}

TEST(SideHairSample, DegenerateGeometry) {
  const QV_Bitmap image = GradientPhoto(418, 418);
  // With the ear and eye of SamplePoints, P0 lies at (183, 208). A point on P0 leaves no direction
  // from it, which both builders refuse; slot 14 on the region's corner stops the radial builder
  // alone.
  const struct {
    const char* name;
    int32_t s3X, s3Y, ftX, ftY;
    float slot14X, slot14Y;
    bool radialOnly;
  } cases[] = {
      {"S3 on P0", 183, 208, 260, 70, 180, 85, false},
      {"FT on P0", 120, 150, 183, 208, 180, 85, false},
      {"slot 14 on the region's corner", 120, 150, 260, 70, 183, 115, true},
  };
  for (const auto& c : cases) {
    HairPatchPoints points = SamplePoints();
    points.s3X = c.s3X;
    points.s3Y = c.s3Y;
    points.ftX = c.ftX;
    points.ftY = c.ftY;
    points.slot14X = c.slot14X;
    points.slot14Y = c.slot14Y;
    QV_Bitmap patch;
    EXPECT_EQ(CaughtCode([&] { BuildHairPatchRadial(patch, image, points); }),
              ZEP_ERR_SIDE_LAYOUT)
        << c.name;
    EXPECT_EQ(CaughtCode([&] { BuildHairPatch(patch, image, points); }),
              c.radialOnly ? -1 : ZEP_ERR_SIDE_LAYOUT)
        << c.name;
  }
}

}  // namespace
