// A photo of the host's record that passed the checks but does not decode
// fails the job with a code of its own instead of leaving an empty bitmap.
#include "api/job_photo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/job_entry.h"
#include "foundation/error_model.h"
#include "foundation/jpeg_test_util.h"
#include "job/kob.h"
#include "qvzep.h"
#include "support/bmp_bytes.h"
#include "support/image_fixtures.h"
#include "support/kob_blob.h"
#include "support/passing_photos.h"

namespace {

using qvzep_test::CaughtCode;

std::vector<uint8_t> GreyJpeg() {
  qvzep_test::RawJpegOptions o;
  o.components = 1;
  const std::vector<uint8_t> samples = qvzep_test::RampSamples(o.width, o.height, 1);
  return qvzep_test::EncodeRawJpeg(o, samples.data());
}

// The header reads; the scan data ends long before the frame it announces.
std::vector<uint8_t> CutJpeg() {
  std::vector<uint8_t> j = qvzep_test::MakeJpeg(16, 16);
  qvzep_test::SetFrameSize(&j, 256, 256);
  return j;
}

const std::vector<uint8_t> kGoodJpeg = qvzep_test::MakeJpeg(24, 16);
const std::vector<uint8_t> kGreyJpeg = GreyJpeg();
const std::vector<uint8_t> kCutJpeg = CutJpeg();
const std::vector<uint8_t> kGoodBmp = qvzep_test::MakeBmpBytes(6, 4);
const std::vector<uint8_t> kNotBmp(64, 0x11);
const uint8_t kRaw[2 * 2 * 3] = {};

struct PhotoCase {
  std::string name;
  bool front;
  uint8_t kind;
  const uint8_t* data;
  size_t size;
  uint32_t width;  // as the host gave it (0: probed from the header)
  uint32_t height;
  int32_t internalCode;  // -1: decodes, or nothing to decode
  int result;            // of the whole job
};

std::vector<PhotoCase> Cases() {
  return {
      {"front JPEG", true, ZEP_PHOTO_JPEG, kGoodJpeg.data(), kGoodJpeg.size(), 0, 0, -1, 17},
      {"front grey JPEG", true, ZEP_PHOTO_JPEG, kGreyJpeg.data(), kGreyJpeg.size(), 0, 0,
       ZEP_ERR_FRONT_JPEG, ZEP_RESULT_JPEG},
      {"front cut JPEG", true, ZEP_PHOTO_JPEG, kCutJpeg.data(), kCutJpeg.size(), 0, 0,
       ZEP_ERR_FRONT_JPEG, ZEP_RESULT_JPEG},
      {"front BMP", true, ZEP_PHOTO_BMP, kGoodBmp.data(), kGoodBmp.size(), 0, 0, -1, 17},
      {"front BMP refused, sizes given", true, ZEP_PHOTO_BMP, kNotBmp.data(), kNotBmp.size(), 6, 4,
       ZEP_ERR_FRONT_PHOTO, ZEP_RESULT_FRONT_PHOTO},
      {"front raw", true, ZEP_PHOTO_RAW, kRaw, sizeof kRaw, 2, 2, -1, 17},
      {"front raw of refused size", true, ZEP_PHOTO_RAW, kRaw, sizeof kRaw, 2, 0x7FFFFFFF,
       ZEP_ERR_FRONT_PHOTO, ZEP_RESULT_FRONT_PHOTO},
      {"front later: never decoded", true, ZEP_PHOTO_LATER, kNotBmp.data(), kNotBmp.size(), 6, 4,
       -1, 17},
      {"side grey JPEG", false, ZEP_PHOTO_JPEG, kGreyJpeg.data(), kGreyJpeg.size(), 0, 0,
       ZEP_ERR_SIDE_PHOTO, ZEP_RESULT_SIDE_PHOTO},
      {"side cut JPEG", false, ZEP_PHOTO_JPEG, kCutJpeg.data(), kCutJpeg.size(), 0, 0,
       ZEP_ERR_SIDE_PHOTO, ZEP_RESULT_SIDE_PHOTO},
      {"side BMP refused, sizes given", false, ZEP_PHOTO_BMP, kNotBmp.data(), kNotBmp.size(), 6, 4,
       ZEP_ERR_SIDE_PHOTO, ZEP_RESULT_SIDE_PHOTO},
      {"side later", false, ZEP_PHOTO_LATER, nullptr, 0, 0, 0, -1, 17},
  };
}

// A job that passes its checks: raw front and JPEG side, both with points;
// the case then replaces one photo.
void FillPhotos(InputPhotos& photos, const PhotoCase& c) {
  qvzep_test::FillPassingPhotos(photos, kRaw, kGoodJpeg);
  if (c.front) {
    photos.frontData = c.data;
    photos.frontSize = static_cast<uint32_t>(c.size);
    photos.frontKind = c.kind;
    photos.frontWidth = c.width;
    photos.frontHeight = c.height;
  } else {
    photos.sideData = c.data;
    photos.sideSize = static_cast<uint32_t>(c.size);
    photos.sideKind = c.kind;
    photos.sideWidth = c.width;
    photos.sideHeight = c.height;
  }
}

TEST(JobPhoto, DecodeFailuresRaiseTheirCodes) {
  for (const PhotoCase& c : Cases()) {
    InputPhotos photos;
    FillPhotos(photos, c);
    QV_Bitmap bitmap;
    InternalErrorCode = 0;
    EXPECT_EQ(CaughtCode([&] { DecodeJobPhoto(&bitmap, c.front, &photos); }), c.internalCode)
        << c.name;
    if (c.internalCode > 0) {
      EXPECT_EQ(InternalErrorCode, c.internalCode) << c.name;
      EXPECT_EQ(bitmap.width, 0) << c.name;  // nothing half-decoded is left
      EXPECT_EQ(bitmap.data, nullptr) << c.name;
    }
  }
}

TEST(JobPhoto, JobResultsForPhotosThatDoNotDecode) {
  for (const PhotoCase& c : Cases()) {
    InputPhotos photos;
    FillPhotos(photos, c);
    UserPrefs prefs;
    QVZEP_InitUserPrefs(&prefs);
    void* out = nullptr;
    int outLen = 0;
    // Every job that decodes its photos runs into the pipeline, which ends
    // with 17: there are no identifier maps in data/.
    EXPECT_EQ(QVZEP(&photos, &prefs, &out, &outLen, "data/"), c.result) << c.name;
    if (c.internalCode > 0) {
      EXPECT_EQ(InternalErrorCode, c.internalCode) << c.name;
    }
  }
}

}  // namespace
