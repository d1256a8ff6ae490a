// Face location, refinement and profile location on small photos and
// data made in the test: the photos no window fits, the data the locator
// refuses, and what the outputs look like.
#include "location/face_locator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/file_test_util.h"
#include "foundation/int_power.h"
#include "job/job_resources.h"
#include "location/profile_model.h"
#include "shapemodel/model_file_writer.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::CaughtCode;

// Face data of the right shapes: flat template histograms, one example
// jet of zeros per table, jet matrices of one row.
struct FlatFaceData {
  QV_MATRIX histograms{16, kFaceWindowPixels};
  QV_MATRIX jets{1, 16};
  JetTableList a, b, c, d;
  FaceModelData data;

  FlatFaceData() {
    for (int32_t i = 0; i < 16 * kFaceWindowPixels; ++i) histograms.Data()[i] = 3.0f;
    for (int32_t i = 0; i < 16; ++i) jets.Data()[i] = i < 8 ? 1.0f : 0.0f;
    for (JetTableList* list : {&a, &b}) Tables(*list, kFaceJetRecordsA);
    for (JetTableList* list : {&c, &d}) Tables(*list, kFaceJetRecordsB);
    data.orientation = data.rank = data.magnitude = &histograms;
    for (auto& m : data.windowJets) m = &jets;
    data.partA = {&a, &b, 1};
    data.partB = {&c, &d, 1};
  }
  static void Tables(JetTableList& list, int32_t n) {
    list.Resize(n);
    for (int32_t r = 0; r < n; ++r) {
      list.Table(r).Resize(8, 1, 11, 3, 1, 1);
      for (int32_t i = 0; i < list.Table(r).Total(); ++i) list.Table(r).Data()[i] = 1.0f;
    }
  }
};

QV_Bitmap Photo(int32_t w, int32_t h) {
  QV_Bitmap photo(w, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t v = static_cast<uint8_t>((x * 13 + y * 7 + (x * y) % 17) % 256);
      photo.SetPixel(x, y, QVPixel{v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v / 2)});
    }
  }
  return photo;
}

class FaceLocationTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearErrorState(); }
  void TearDown() override {
    SetDataDirectory(nullptr);
    ClearErrorState();
  }
};

TEST_F(FaceLocationTest, APhotoNoWindowFitsIsNotAFace) {
  FlatFaceData flat;
  for (const int32_t height : {70, 73}) {
    ClearErrorState();
    QV_Bitmap photo = Photo(200, height);
    QVFloatVector out(4, true);
    out.data[0] = 7.0f;
    ZEPFaceLocator locator;
    EXPECT_EQ(CaughtCode([&] { locator.LocateFaceWithModel(out, photo, flat.data); }),
              ZEP_ERR_FACE_NOT_FOUND)
        << height;
    EXPECT_EQ(out.data[0], 7.0f);
  }
  // Too narrow is the same, and so is a photo without pixels.
  for (const auto& size : {std::pair<int32_t, int32_t>{61, 300}, {0, 0}}) {
    ClearErrorState();
    QV_Bitmap photo = Photo(size.first, size.second);
    QVFloatVector out;
    ZEPFaceLocator locator;
    EXPECT_EQ(CaughtCode([&] { locator.LocateFaceWithModel(out, photo, flat.data); }),
              ZEP_ERR_FACE_NOT_FOUND)
        << size.first;
  }
}

TEST_F(FaceLocationTest, ResultIsAWindowOfThePhoto) {
  FlatFaceData flat;
  QV_Bitmap photo = Photo(90, 100);
  QVFloatVector first, second;
  ZEPFaceLocator locator;
  locator.LocateFaceWithModel(first, photo, flat.data);
  EXPECT_EQ(locator.workTable, nullptr);
  ASSERT_EQ(first.count, 4);
  EXPECT_EQ(first.data[0], first.data[1]);
  // Rows 31 and 60 of a window at level L lie 29 1.26^L apart; the window
  // starts at a whole pixel of its level, inside the photo widened by 24
  // pixels of the level on every side.
  const float s = (first.data[3] - first.data[2]) / 29.0f;
  int32_t level = 0;
  while (level < 3 && std::fabs(IntPower(1.26f, level) - s) > 1e-4f) ++level;
  ASSERT_LT(level, 3) << s;
  const float x = first.data[0] / s - 26.5f;
  EXPECT_NEAR(x, std::round(x), 1e-3f);
  EXPECT_GE(x, 4.0f - 24.0f - 1e-3f);
  EXPECT_LE(x + 54.0f, 90.0f / s + 24.0f - 4.0f + 1e-3f);
  EXPECT_LE(first.data[3], (100.0f / s + 24.0f - 6.0f - 4.0f) * s + 1e-2f);
  // Identical input, identical output.
  locator.LocateFaceWithModel(second, photo, flat.data);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(first.data[i], second.data[i]);
  // A tall narrow photo: its coarse levels run out of width long before
  // height, and only levels a window fits across are searched.
  QV_Bitmap narrow = Photo(64, 1500);
  QVFloatVector third;
  locator.LocateFaceWithModel(third, narrow, flat.data);
  ASSERT_EQ(third.count, 4);
  EXPECT_TRUE(std::isfinite(third.data[2]));
}

TEST_F(FaceLocationTest, ModelFilesWithoutTheFaceDataAreRefused) {
  qvzep_test::TempDir dir;
  SetDataDirectory(dir.path().c_str());
  // Eight parts of shape only, no matrices: the loaders accept the file,
  // the locator refuses its data.
  qvzep_test::MainModelLayout layout;
  qvzep_test::PartLayout part;
  part.shape = qvzep_test::SquareShape({5, 3});
  layout.parts.assign(8, part);
  JobResources resources;
  const std::string path = dir / "90011.bin";
  qvzep_test::MainModelBytes(layout).Save(path);
  std::snprintf(resources.mainModelPath, kJobPathSize, "%s", path.c_str());
  QV_Bitmap photo = Photo(120, 120);
  QVFloatVector out;
  ZEPFaceLocator locator;
  EXPECT_EQ(CaughtCode([&] { locator.LocateFace(out, photo, resources, true, nullptr); }),
            ZEP_ERR_MODEL_HEADER);
  ClearErrorState();
  EXPECT_EQ(CaughtCode([&] { locator.RefineFace(out, photo, resources, true, 33, 29); }),
            ZEP_ERR_MODEL_HEADER);
  // A file of the other analysis mode.
  ClearErrorState();
  EXPECT_EQ(CaughtCode([&] { locator.LocateFace(out, photo, resources, false, nullptr); }),
            ZEP_ERR_MODEL_HEADER);
  EXPECT_EQ(out.count, 0);
}

TEST_F(FaceLocationTest, RefinementWithoutAWindowIsNotPlausible) {
  FlatFaceData flat;
  ZEPFaceLocator locator;
  for (const auto& size : {std::pair<int32_t, int32_t>{61, 200}, {200, 73}, {0, 0}}) {
    QV_Bitmap image = Photo(size.first, size.second);
    QVFloatVector out;
    locator.RefineFaceWithModel(out, image, flat.data, size.first / 2 - 27, size.second / 2 - 31);
    ASSERT_EQ(out.count, 6);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(out.data[i], 1e10f);
    EXPECT_FALSE(RefinementFoundWindow(out));
  }
  QV_Bitmap image = Photo(80, 90);
  QVFloatVector out;
  locator.RefineFaceWithModel(out, image, flat.data, 13, 14);
  EXPECT_TRUE(RefinementFoundWindow(out));
  // The flat template votes 3 at every pixel of every map but those
  // without orientation: -F lies between -9 and -6 per pixel.
  EXPECT_LE(out.data[2], -6.0f * kFaceWindowPixels);
  EXPECT_GE(out.data[2], -9.0f * kFaceWindowPixels);
  EXPECT_EQ(locator.workTable, nullptr);
}

// Profile data of the right shapes, made from the synthetic histograms
// of the model tests.
void FillProfileData(ZEPFaceLocator& locator) {
  for (int32_t m = 0; m < 5; ++m) {
    locator.profileData[m].Resize(16, kProfileWindowPixels, true);
    for (int32_t p = 0; p < kProfileWindowPixels; ++p) {
      const int32_t mode = (p / 84 + p % 84 + 3 * m) % 16;
      locator.profileData[m](mode, p) = 120.0f;
      locator.profileData[m]((mode + 1) % 16, p) = 30.0f;
    }
  }
  locator.profileData[5].Resize(84, 86, true);
  locator.profileData[5](40, 40) = 5.0f;
}

TEST_F(FaceLocationTest, ProfilePhotosTooSmallToSearch) {
  ZEPFaceLocator locator;
  FillProfileData(locator);
  locator.BuildProfileModel();
  QVFloatVector levels[kProfileLevelVectors];
  uint8_t flags[kProfileLevelFlags];
  for (uint8_t& f : flags) f = 1;
  int32_t first = -1, last = -1;
  QV_Bitmap photo = Photo(200, 86);
  locator.LocateProfile(levels, photo, "", false, nullptr, &first, &last, flags);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 0);
  for (uint8_t f : flags) EXPECT_EQ(f, 0);
  ASSERT_EQ(levels[0].count, 4);
  EXPECT_EQ(levels[0].data[0], 71.0f);
  EXPECT_EQ(levels[0].data[1], 71.0f);
  EXPECT_EQ(levels[0].data[2], 40.0f);
  EXPECT_EQ(levels[0].data[3], 72.0f);
  // A photo without pixels.
  QV_Bitmap none;
  locator.LocateProfile(levels, none, "", false, nullptr, &first, &last, flags);
  EXPECT_EQ(first, 0);
  for (uint8_t f : flags) EXPECT_EQ(f, 0);
  // A tall narrow padded profile: 24 levels by its height, capped to the
  // 24 flags (and to the levels the pyramid has); nothing is searched.
  QV_Bitmap tall = Photo(92, 24000);
  for (uint8_t& f : flags) f = 1;
  locator.LocateProfile(levels, tall, "", false, nullptr, &first, &last, flags);
  EXPECT_LE(first, kProfileLevelFlags - 1);
  EXPECT_LE(last, first);
  for (uint8_t f : flags) EXPECT_EQ(f, 0);
  for (int32_t k = first + 1; k < kProfileLevelVectors; ++k) EXPECT_EQ(levels[k].count, 0) << k;
}

TEST_F(FaceLocationTest, ProfileSearchFlagsTheSearchedLevels) {
  ZEPFaceLocator locator;
  FillProfileData(locator);
  QVFloatVector levels[kProfileLevelVectors];
  uint8_t flags[kProfileLevelFlags] = {};
  int32_t first = -1, last = -1;
  QV_Bitmap photo = Photo(150, 160);
  locator.LocateProfile(levels, photo, "", false, nullptr, &first, &last, flags);
  // 160 / 1.26 = 126, then 100, 79: coarsest 2, finest 0 (nearest 232).
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 0);
  // Every level leaves room for a window (level 2 is about 94 x 100).
  for (int32_t k = 0; k < kProfileLevelFlags; ++k) EXPECT_EQ(flags[k], k <= 2 ? 1 : 0) << k;
  for (int32_t k = 0; k <= 2; ++k) {
    ASSERT_EQ(levels[k].count, 4);
    EXPECT_EQ(levels[k].data[0], levels[k].data[1]);
    EXPECT_FLOAT_EQ(levels[k].data[3] - levels[k].data[2], 32.0f * IntPower(1.26f, k));
  }
}

TEST_F(FaceLocationTest, ProfileFeaturesOfACutOut) {
  ZEPFaceLocator locator;
  FillProfileData(locator);
  locator.BuildProfileModel();
  QV_Bitmap cut = Photo(104, 106);
  float total = 0.0f, peak = 0.0f;
  locator.LocateProfileFeatures(cut, 0, nullptr, &total, &peak);
  EXPECT_LT(total, 1e10f);
  EXPECT_LT(peak, 1e10f);
  // Too small a cut-out scores nothing.
  QV_Bitmap small = Photo(92, 106);
  locator.LocateProfileFeatures(small, 0, nullptr, &total, &peak);
  EXPECT_EQ(total, 1e10f);
  EXPECT_EQ(peak, 1e10f);
  // Without profile data nothing divides by zero.
  ZEPFaceLocator empty;
  empty.BuildProfileModel();
  empty.LocateProfileFeatures(cut, 0, nullptr, &total, &peak);
  EXPECT_EQ(total, 0.0f);
  EXPECT_EQ(peak, 0.0f);
}

}  // namespace
