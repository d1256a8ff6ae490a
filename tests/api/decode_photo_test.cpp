/*
 * Runs DecodePhoto over raw, JPEG and BMP photos built in memory and checks the verdict, the
 * bitmap size and the order of the pixel bytes. The first test is a table: a row is copied into
 * the front or the side fields of a freshly zeroed record, and the boolean passed to DecodePhoto
 * picks the slot that is read. The second test fills both slots at once with different kinds and
 * looks at single pixels. The photo bytes stay with the test, and the record only points at them.
 */
#include "api/decode_photo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/bmp_bytes.h"
#include "support/kob_blob.h"

namespace {

using qvzep_test::MakeBmpBytes;
using qvzep_test::MakeJpeg;

// Four pixels of three bytes, R, G, B, row after row without padding. Pixel (1, 1) starts at byte
// (1 * 2 + 1) * 3 = 9 and is 100, 110, 120.
const uint8_t kRaw[3 * 2 * 2] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};

struct Photo {
  const uint8_t* data;
  uint32_t size;
  uint8_t kind;
  uint32_t width;
  uint32_t height;
};

struct DecodeCase {
  std::string name;
  Photo photo;
  bool decoded;
  // A negative width leaves the size unchecked, as for the cut JPEG, where only the refusal
  // counts.
  int32_t width;
  int32_t height;
};

TEST(DecodePhoto, ByKindForFrontAndSide) {
  const std::vector<uint8_t> jpeg = MakeJpeg(24, 16);
  const std::vector<uint8_t> bmp = MakeBmpBytes(5, 3);
  const std::vector<uint8_t> bmp32 = MakeBmpBytes(4, 2, 32);
  const uint32_t jpegSize = static_cast<uint32_t>(jpeg.size());
  const uint32_t bmpSize = static_cast<uint32_t>(bmp.size());
  // The raw rows give a size of 0, so a raw photo is measured by its width and height alone. A
  // height of 0xFFFFFFFF, which would be -1 as a signed 32-bit number, is refused.
  const DecodeCase cases[] = {
      {"raw", {kRaw, 0, ZEP_PHOTO_RAW, 2, 2}, true, 2, 2},
      {"raw without width", {kRaw, 0, ZEP_PHOTO_RAW, 0, 2}, false, 0, 0},
      {"raw wider than any decoder takes", {kRaw, 0, ZEP_PHOTO_RAW, 16385, 1}, false, 0, 0},
      {"raw of 2^32 - 1 rows", {kRaw, 0, ZEP_PHOTO_RAW, 1, 0xFFFFFFFFu}, false, 0, 0},
      {"JPEG", {jpeg.data(), jpegSize, ZEP_PHOTO_JPEG, 0, 0}, true, 24, 16},
      {"JPEG cut short", {jpeg.data(), jpegSize / 2, ZEP_PHOTO_JPEG, 0, 0}, false, -1, -1},
      {"BMP", {bmp.data(), bmpSize, ZEP_PHOTO_BMP, 0, 0}, true, 5, 3},
      {"32-bit BMP", {bmp32.data(), static_cast<uint32_t>(bmp32.size()), ZEP_PHOTO_BMP, 0, 0},
       true, 4, 2},
      {"BMP cut inside its last row", {bmp.data(), bmpSize - 2, ZEP_PHOTO_BMP, 0, 0}, false, 0, 0},
      {"BMP without size", {bmp.data(), 0, ZEP_PHOTO_BMP, 0, 0}, false, 0, 0},
      {"kind 4 decodes nothing", {jpeg.data(), jpegSize, ZEP_PHOTO_LATER, 24, 16}, false, 0, 0},
      {"kind 0 decodes nothing", {jpeg.data(), jpegSize, ZEP_PHOTO_NONE, 24, 16}, false, 0, 0},
      {"no data", {nullptr, jpegSize, ZEP_PHOTO_JPEG, 0, 0}, false, 0, 0},
  };
  for (const DecodeCase& c : cases) {
    for (bool front : {true, false}) {
      InputPhotos photos;
      QVZEP_InitPhotos(&photos);
      if (front) {
        photos.frontData = c.photo.data;
        photos.frontSize = c.photo.size;
        photos.frontKind = c.photo.kind;
        photos.frontWidth = c.photo.width;
        photos.frontHeight = c.photo.height;
      } else {
        photos.sideData = c.photo.data;
        photos.sideSize = c.photo.size;
        photos.sideKind = c.photo.kind;
        photos.sideWidth = c.photo.width;
        photos.sideHeight = c.photo.height;
      }
      // A new bitmap for each pass, so that no size from an earlier decode can be taken for this
      // one.
      QV_Bitmap bitmap;
      EXPECT_EQ(DecodePhoto(&bitmap, front, &photos), c.decoded) << c.name << " front " << front;
      if (c.width >= 0) {
        EXPECT_EQ(bitmap.width, c.width) << c.name;
        EXPECT_EQ(bitmap.height, c.height) << c.name;
      }
    }
  }
}

TEST(DecodePhoto, PixelOrderOfRawAndBmp) {
  InputPhotos photos;
  QVZEP_InitPhotos(&photos);
  photos.frontData = kRaw;
  photos.frontKind = ZEP_PHOTO_RAW;
  photos.frontWidth = 2;
  photos.frontHeight = 2;
  const std::vector<uint8_t> bmp = MakeBmpBytes(3, 2);
  photos.sideData = bmp.data();
  photos.sideSize = static_cast<uint32_t>(bmp.size());
  photos.sideKind = ZEP_PHOTO_BMP;

  QV_Bitmap front;
  ASSERT_TRUE(DecodePhoto(&front, true, &photos));
  // Raw R, G, B becomes B, G, R; rows stay top down.
  EXPECT_EQ(front.PixelAt(1, 1)[0], 120);
  EXPECT_EQ(front.PixelAt(1, 1)[2], 100);
  QV_Bitmap side;
  ASSERT_TRUE(DecodePhoto(&side, false, &photos));
  EXPECT_EQ(side.PixelAt(2, 1)[0], 2);  // blue x
  EXPECT_EQ(side.PixelAt(2, 1)[1], 1);  // green y, counted from the top
  EXPECT_EQ(side.PixelAt(2, 1)[2], 200);
}

}  // namespace
