// The blender over a hand-filled photo-map grid: its sizes, the ring
// search at the grid's edge, the chin shaping's guard and a whole run with
// a front photo alone (whose side blur reaches the last row).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "finishing/gbuffer_blender.h"
#include "finishing/photo_map_gbuffer.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "job/job_resources.h"
#include "job/photo_info.h"

namespace {

constexpr int kSize = 512;

// A 512 x 512 grid: the front region 0 between columns 200 and 311, the
// transition zones 6 / 4 and 5 / 3 beside it, the sides 2 and 1 beyond;
// band 255 from row 400 and 128 from row 470 in the centre column. Only the
// front slot holds a photo.
class BlenderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* front = new ZEPPhotoInfo();
    front->photo.Resize(64, 64);
    front->photo.Fill(90);
    front->colourBytes[0] = 60;
    front->colourBytes[1] = 90;
    front->colourBytes[2] = 150;
    photos.Replace(ZEPPhotoSet::kFront, front);
    destination.Resize(kSize, kSize);
    destination.Fill(0);
    source.Resize(kSize, kSize);
    source.Fill(40);
    buffer.Resize(kSize, kSize);
    buffer.Init(&photos, nullptr, &destination, &source);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        ZEPPhotoMapTexel* t = buffer.Texel(x, y);
        t->photo = 0;
        t->region = x < 150 ? 2 : x < 175 ? 5 : x < 200 ? 6 : x < 312 ? 0 : x < 337 ? 4 : x < 362 ? 3 : 1;
        t->frontColour = QVPixel{static_cast<uint8_t>(x / 2), 100, static_cast<uint8_t>(y / 2)};
        t->leftColour = t->rightColour = QVPixel{60, 90, 150};
        t->colour = t->frontColour;
        t->band = y >= 470 ? 128 : y >= 400 ? 255 : 0;
      }
    }
    resources.reset(MakeJobResources());
    ClearErrorState();
  }

  ZEPPhotoSet photos;
  QV_Bitmap destination;
  QV_Bitmap source;
  QV_GBUFFER_OLDMAP buffer;
  std::unique_ptr<JobResources, void (*)(JobResources*)> resources{nullptr, &ReleaseJobResources};
};

TEST_F(BlenderFixture, SizesFollowTheTextureWidth) {
  QV_GBUFFER_BLENDER blender(&buffer, nullptr);
  blender.Init();
  EXPECT_EQ(blender.SeamTop(), 121);
  EXPECT_EQ(blender.SeamFillRow(), 150);
  EXPECT_EQ(blender.MinFront(), 30);
  EXPECT_EQ(blender.HalfFront(), 15);
  EXPECT_EQ(blender.PyramidLevels(), 7);
  EXPECT_EQ(blender.RingLimit(), 8);  // radii 1 .. 7
  EXPECT_EQ(blender.PhotoCount(), 1);
  const int alone[4] = {20, 20, 40, 40};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(blender.Margin(i), alone[i]);
}

TEST_F(BlenderFixture, TheRingSearchSkipsPositionsOutsideTheGrid) {
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) buffer.Texel(x, y)->photo = ZEPPhotoMapTexel::kEmpty;
  }
  buffer.Texel(0, 0)->photo = 0;  // what an outside position used to read
  buffer.Texel(6, 300)->photo = 0;
  QV_GBUFFER_BLENDER blender(&buffer, nullptr);
  blender.Init();
  int fx = -1, fy = -1;
  ASSERT_TRUE(blender.FindNearestFilled(2, 300, &fx, &fy));
  EXPECT_EQ(fx, 6);
  EXPECT_EQ(fy, 300);
  EXPECT_FALSE(blender.FindNearestFilled(2, 100, &fx, &fy));
}

// The hole fill resumes each search from the ring the texel to its left
// needed; every hole must still take the colour of the texel a search from
// the first ring finds. Scattered texels with a photo, holes of every size
// up to and beyond the search radius.
TEST_F(BlenderFixture, HoleFillTakesTheNearestTexelOfAFullSearch) {
  uint32_t state = 99u;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      state = state * 1664525u + 1013904223u;
      const bool sparse = (y / 64) % 2 == 1;  // bands where most searches fail
      const uint32_t oneIn = sparse ? 400u : 30u;
      buffer.Texel(x, y)->photo = (state >> 8) % oneIn == 0 ? 0 : ZEPPhotoMapTexel::kEmpty;
    }
  }
  QV_GBUFFER_BLENDER blender(&buffer, nullptr);
  blender.Init();
  blender.FillHolesTop();
  const int lastRow = std::min(200, kSize - 1);
  int holes = 0, filled = 0;
  for (int y = 0; y <= lastRow; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (buffer.Texel(x, y)->photo != ZEPPhotoMapTexel::kEmpty) continue;
      ++holes;
      int fx = -1, fy = -1;
      const uint8_t* got = destination.PixelAt(x, y);
      if (blender.FindNearestFilled(x, y, &fx, &fy)) {
        ++filled;
        const QVPixel want = buffer.Texel(fx, fy)->colour;
        ASSERT_TRUE(got[0] == want.blue && got[1] == want.green && got[2] == want.red)
            << "hole " << x << ", " << y << " should take " << fx << ", " << fy;
      } else {
        ASSERT_TRUE(got[0] == 0 && got[1] == 0 && got[2] == 0) << "hole " << x << ", " << y;
      }
    }
  }
  EXPECT_GT(filled, 1000);
  EXPECT_GT(holes - filled, 1000);
}

TEST_F(BlenderFixture, FindSeamsReadsTheRegionsAndTheChinAndNeckRows) {
  QV_GBUFFER_BLENDER blender(&buffer, nullptr);
  blender.Init();
  blender.FindSeams();
  EXPECT_EQ(blender.SeamRow(QV_GBUFFER_BLENDER::kFrontLow)[300], 200);
  EXPECT_EQ(blender.SeamRow(QV_GBUFFER_BLENDER::kFrontHigh)[300], 311);
  EXPECT_EQ(blender.SeamRow(QV_GBUFFER_BLENDER::kOuterLow)[300], 150);
  EXPECT_EQ(blender.SeamRow(QV_GBUFFER_BLENDER::kOuterHigh)[300], 361);
  EXPECT_EQ(blender.SeamRow(QV_GBUFFER_BLENDER::kInnerLow)[300], 175);
  EXPECT_EQ(blender.SeamRow(QV_GBUFFER_BLENDER::kInnerHigh)[300], 336);
  EXPECT_EQ(blender.ChinRow(), 400);
  EXPECT_EQ(blender.NeckRow(), 470);
}

TEST_F(BlenderFixture, ChinShapingIsSkippedWhenTheNeckIsNotBelowTheChin) {
  QV_GBUFFER_BLENDER blender(&buffer, nullptr);
  blender.Init();
  blender.FindSeams();
  blender.ForwardFillSeams();
  blender.SetChinRows(450, 440);
  const int before = blender.SeamRow(QV_GBUFFER_BLENDER::kFrontLow)[500];
  blender.ShapeChin(*resources);
  EXPECT_EQ(blender.SeamRow(QV_GBUFFER_BLENDER::kFrontLow)[500], before);
  blender.SetChinRows(400, 470);
  blender.ShapeChin(*resources);
  for (int y = 470; y < kSize; ++y) {
    EXPECT_EQ(blender.SeamRow(QV_GBUFFER_BLENDER::kFrontLow)[y], 256);
    EXPECT_EQ(blender.SeamRow(QV_GBUFFER_BLENDER::kInnerHigh)[y], 256);
  }
  for (int y = 0; y < kSize; ++y) {
    for (int s = 0; s < 6; ++s) {
      const int v = blender.SeamRow(static_cast<QV_GBUFFER_BLENDER::Seam>(s))[y];
      EXPECT_TRUE(v >= 0 && v < kSize);
    }
  }
}

TEST_F(BlenderFixture, AFrontPhotoAloneCopiesTheFrontAndBlursTheSidesDownToTheLastRow) {
  QV_GBUFFER_BLENDER blender(&buffer, nullptr);
  blender.Run(*resources, photos);
  // Between the inner seams the front colour is copied unchanged.
  const uint8_t* centre = destination.PixelAt(256, 300);
  EXPECT_EQ(centre[0], 128);
  EXPECT_EQ(centre[2], 150);
  // Far out on the sides the vertical blur has averaged the rows: the red
  // channel (y / 2) stays close to the row's own value away from the ends.
  const uint8_t* side = destination.PixelAt(5, 300);
  EXPECT_NEAR(side[2], 150, 3);
  // The last row was blurred with its window kept inside the texture.
  const uint8_t* last = destination.PixelAt(5, kSize - 1);
  EXPECT_GT(last[2], 200);
}

TEST(Blender, WithoutAGBufferInitRaises48) {
  ClearErrorState();
  QV_GBUFFER_BLENDER blender(nullptr, nullptr);
  EXPECT_THROW(blender.Init(), CoreException);
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_BLEND_INPUT);
  ClearErrorState();
}

}  // namespace
