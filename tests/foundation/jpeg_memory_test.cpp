// JPEG in memory: probe, decode and encode through the memory managers.
#include "foundation/jpeg_memory.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_model.h"
#include "foundation/jpeg_memory_managers.h"
#include "foundation/jpeg_test_util.h"
#include "support/failing_malloc.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::BitmapBytes;
using qvzep_test::EncodeRawJpeg;
using qvzep_test::MakePhotoBitmap;
using qvzep_test::RampSamples;
using qvzep_test::RawJpegOptions;

// Encodes with the wrapper into a buffer of the raw pixel size (what the
// texture writer passes) and returns the stream.
std::vector<uint8_t> Encode(const QV_Bitmap& b, int quality) {
  std::vector<uint8_t> buffer(b.ByteCount() + 4096);
  const int length = EncodeJPEGBuffer(b, buffer.data(), static_cast<int>(buffer.size()), quality);
  EXPECT_GT(length, 0);
  buffer.resize(static_cast<size_t>(length));
  return buffer;
}

// A bitmap that decoding must not touch.
QV_Bitmap Sentinel() {
  QV_Bitmap b(2, 2);
  b.Fill(0x5a);
  return b;
}

TEST(JpegMemory, RoundTripAtQuality90KeepsThePhoto) {
  const QV_Bitmap photo = MakePhotoBitmap(320, 240);
  const std::vector<uint8_t> jpeg = Encode(photo, 90);

  int32_t w = 0, h = 0;
  ASSERT_TRUE(ProbeJPEGBuffer(jpeg.data(), jpeg.size(), &w, &h));
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);

  QV_Bitmap decoded;
  ASSERT_TRUE(DecodeJPEGBuffer(&decoded, jpeg.data(), jpeg.size()));
  ASSERT_EQ(decoded.width, 320);
  ASSERT_EQ(decoded.height, 240);
  EXPECT_GE(qvzep_test::Psnr(photo, decoded), 35.0);
}

TEST(JpegMemory, ChannelsMapToBlueGreenRedBytes) {
  struct Case {
    const char* name;
    uint8_t r, g, b;
  };
  for (const Case& c : {Case{"red", 255, 0, 0}, Case{"green", 0, 255, 0}, Case{"blue", 0, 0, 255}}) {
    SCOPED_TRACE(c.name);
    // Decoding a stream made by bare libjpeg from RGB samples.
    RawJpegOptions o;
    std::vector<uint8_t> rgb;
    for (int i = 0; i < o.width * o.height; ++i) rgb.insert(rgb.end(), {c.r, c.g, c.b});
    const std::vector<uint8_t> jpeg = EncodeRawJpeg(o, rgb.data());
    QV_Bitmap decoded;
    ASSERT_TRUE(DecodeJPEGBuffer(&decoded, jpeg.data(), jpeg.size()));
    const uint8_t* p = decoded.PixelAt(5, 5);
    EXPECT_NEAR(p[0], c.b, 3);
    EXPECT_NEAR(p[1], c.g, 3);
    EXPECT_NEAR(p[2], c.r, 3);

    // Encoding reads byte 2 as red: decode the wrapper's stream with bare
    // libjpeg into RGB.
    QV_Bitmap solid(16, 16);
    for (int i = 0; i < 256; ++i) solid.SetPixel(i % 16, i / 16, QVPixel{c.b, c.g, c.r});
    const std::vector<uint8_t> ours = Encode(solid, 95);
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, ours.data(), static_cast<unsigned long>(ours.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    std::vector<uint8_t> row(16 * 3);
    JSAMPROW r = row.data();
    jpeg_read_scanlines(&cinfo, &r, 1);
    jpeg_abort_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    EXPECT_NEAR(row[0], c.r, 3);
    EXPECT_NEAR(row[1], c.g, 3);
    EXPECT_NEAR(row[2], c.b, 3);
  }
}

TEST(JpegMemory, OtherComponentCountsProbeButDoNotDecode) {
  for (int components : {1, 4}) {
    SCOPED_TRACE(components);
    RawJpegOptions o;
    o.width = 24;
    o.height = 8;
    o.components = components;
    const std::vector<uint8_t> samples = RampSamples(o.width, o.height, components);
    const std::vector<uint8_t> jpeg = EncodeRawJpeg(o, samples.data());
    int32_t w = 0, h = 0;
    EXPECT_TRUE(ProbeJPEGBuffer(jpeg.data(), jpeg.size(), &w, &h));
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 8);
    QV_Bitmap b = Sentinel();
    EXPECT_FALSE(DecodeJPEGBuffer(&b, jpeg.data(), jpeg.size()));
    EXPECT_EQ(b.width, 2);
    EXPECT_EQ(BitmapBytes(b), std::vector<uint8_t>(12, 0x5a));
  }
}

TEST(JpegMemory, DamagedStreamsFail) {
  const std::vector<uint8_t> good = Encode(MakePhotoBitmap(64, 48), 80);
  const size_t sof = qvzep_test::FindFrameHeader(good);
  const size_t middleOfScan = (qvzep_test::FindScanHeader(good) + good.size()) / 2;
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    bool probes;  // the header alone is intact
  };
  std::vector<Case> cases = {
      {"empty", {}, false},
      {"only the start marker", {0xFF, 0xD8}, false},
      {"cut inside the header", {good.begin(), good.begin() + static_cast<long>(sof + 4)}, false},
      {"cut in the middle", {good.begin(), good.begin() + static_cast<long>(middleOfScan)}, true},
      {"end marker missing", {good.begin(), good.end() - 2}, true},
      {"not a JPEG", std::vector<uint8_t>(200, 0x42), false},
      {"tables only", qvzep_test::TablesOnlyJpeg(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t w = 0, h = 0;
    EXPECT_EQ(ProbeJPEGBuffer(c.bytes.data(), c.bytes.size(), &w, &h), c.probes);
    QV_Bitmap b;
    EXPECT_FALSE(DecodeJPEGBuffer(&b, c.bytes.data(), c.bytes.size()));
  }
}

TEST(JpegMemory, AWarningFailsTheCallAfterTheWork) {
  // Stray bytes between two header segments: the library steps over them
  // with a warning ("extraneous bytes before marker").
  std::vector<uint8_t> jpeg = Encode(MakePhotoBitmap(32, 16), 90);
  jpeg.insert(jpeg.begin() + 2, {0x00, 0x11, 0x22});
  int32_t w = 0, h = 0;
  EXPECT_FALSE(ProbeJPEGBuffer(jpeg.data(), jpeg.size(), &w, &h));
  EXPECT_EQ(w, 32);  // the size is reported all the same
  EXPECT_EQ(h, 16);
  QV_Bitmap b;
  EXPECT_FALSE(DecodeJPEGBuffer(&b, jpeg.data(), jpeg.size()));
  EXPECT_EQ(b.width, 32);  // decoded, but the result is failure
  EXPECT_EQ(b.height, 16);
}

TEST(JpegMemory, ImagesPastTheDecodeLimitsAreRefusedBeforeAllocation) {
  const std::vector<uint8_t> small = Encode(MakePhotoBitmap(16, 16), 90);
  struct Case {
    uint16_t width, height;
  };
  for (const Case& c : {Case{16385, 8}, Case{8, 16385}, Case{12000, 12000}, Case{65500, 65500}}) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    std::vector<uint8_t> jpeg = small;
    qvzep_test::SetFrameSize(&jpeg, c.width, c.height);
    int32_t w = 0, h = 0;
    EXPECT_FALSE(ProbeJPEGBuffer(jpeg.data(), jpeg.size(), &w, &h));
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    QV_Bitmap b = Sentinel();
    EXPECT_FALSE(DecodeJPEGBuffer(&b, jpeg.data(), jpeg.size()));
    EXPECT_EQ(b.width, 2);  // refused before the bitmap was resized
    EXPECT_EQ(BitmapBytes(b), std::vector<uint8_t>(12, 0x5a));
  }
  // At the limits the header is accepted (the entropy data then runs short).
  std::vector<uint8_t> jpeg = small;
  qvzep_test::SetFrameSize(&jpeg, 16384, 6103);
  int32_t w = 0, h = 0;
  EXPECT_TRUE(ProbeJPEGBuffer(jpeg.data(), jpeg.size(), &w, &h));
}

// A progressive stream keeps all its coefficients until the last scan. A
// header of a few bytes may ask for 16,384 x 6,103 pixels at full chroma
// resolution, whose coefficients alone would take 600 MB: refused from the
// header, before the library allocates them or reads a scan. The same size
// with half-resolution chroma, or as a single-scan stream, stays within the
// decoder's working memory.
TEST(JpegMemory, ProgressiveHeadersPastTheCoefficientBudgetAreRefused) {
  RawJpegOptions o;
  const std::vector<uint8_t> samples = RampSamples(o.width, o.height, 3);
  const struct {
    const char* name;
    bool progressive;
    bool fullChroma;
    bool accepted;
  } cases[] = {
      {"progressive 4:4:4", true, true, false},
      {"progressive 4:2:0", true, false, true},
      {"baseline 4:4:4", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    o.progressive = c.progressive;
    o.fullChroma = c.fullChroma;
    std::vector<uint8_t> jpeg = EncodeRawJpeg(o, samples.data());
    qvzep_test::SetFrameSize(&jpeg, 16384, 6103);
    EXPECT_LT(jpeg.size(), 4096u);
    int32_t w = 0, h = 0;
    EXPECT_EQ(ProbeJPEGBuffer(jpeg.data(), jpeg.size(), &w, &h), c.accepted);
    EXPECT_EQ(w, 16384);
    EXPECT_EQ(h, 6103);
    if (!c.accepted) {
      QV_Bitmap b = Sentinel();
      EXPECT_FALSE(DecodeJPEGBuffer(&b, jpeg.data(), jpeg.size()));
      EXPECT_EQ(b.width, 2);  // refused before the bitmap was resized
      EXPECT_EQ(BitmapBytes(b), std::vector<uint8_t>(12, 0x5a));
    }
  }
}

TEST(JpegMemory, ProgressiveStreams) {
  RawJpegOptions o;
  o.width = 40;
  o.height = 24;
  const std::vector<uint8_t> samples = RampSamples(o.width, o.height, 3);
  const std::vector<uint8_t> baseline = EncodeRawJpeg(o, samples.data());
  o.progressive = true;
  const std::vector<uint8_t> progressive = EncodeRawJpeg(o, samples.data());
  QV_Bitmap a, b;
  ASSERT_TRUE(DecodeJPEGBuffer(&a, baseline.data(), baseline.size()));
  ASSERT_TRUE(DecodeJPEGBuffer(&b, progressive.data(), progressive.size()));
  EXPECT_GE(qvzep_test::Psnr(a, b), 40.0);

  // A valid stream of 568 scans is more than the decoder takes on.
  o.scans = qvzep_test::LongScanScript();
  const std::vector<uint8_t> manyScans = EncodeRawJpeg(o, samples.data());
  QV_Bitmap c;
  EXPECT_FALSE(DecodeJPEGBuffer(&c, manyScans.data(), manyScans.size()));
}

TEST(JpegMemory, EncodeResultIsTheExactStreamLength) {
  // Noise, so that the staging buffer is flushed several times.
  const QV_Bitmap photo = qvzep_test::MakeNoiseBitmap(160, 120, 3);
  std::vector<uint8_t> buffer(photo.ByteCount(), 0xEE);
  const int length = EncodeJPEGBuffer(photo, buffer.data(), static_cast<int>(buffer.size()), 90);
  ASSERT_GT(length, 3 * kJpegStagingSize);
  EXPECT_EQ(buffer[length - 2], 0xFF);  // end-of-image marker
  EXPECT_EQ(buffer[length - 1], 0xD9);
  for (size_t i = static_cast<size_t>(length); i < buffer.size(); ++i) {
    ASSERT_EQ(buffer[i], 0xEE) << i;  // nothing written past the stream
  }
  // That length is the whole stream: it decodes.
  QV_Bitmap decoded;
  EXPECT_TRUE(DecodeJPEGBuffer(&decoded, buffer.data(), static_cast<size_t>(length)));

  // Exactly that size fits; one byte less does not.
  std::vector<uint8_t> exact(static_cast<size_t>(length));
  EXPECT_EQ(EncodeJPEGBuffer(photo, exact.data(), length, 90), length);
  EXPECT_TRUE(std::equal(exact.begin(), exact.end(), buffer.begin()));
  std::vector<uint8_t> shorter(static_cast<size_t>(length - 1));
  EXPECT_EQ(EncodeJPEGBuffer(photo, shorter.data(), length - 1, 90), 0);

  // A stream shorter than one staging block: only the final copy runs.
  const QV_Bitmap tiny = MakePhotoBitmap(8, 8);
  std::vector<uint8_t> small(4096);
  const int tinyLength = EncodeJPEGBuffer(tiny, small.data(), 4096, 90);
  ASSERT_GT(tinyLength, 0);
  ASSERT_LT(tinyLength, kJpegStagingSize);
  EXPECT_EQ(EncodeJPEGBuffer(tiny, small.data(), tinyLength, 90), tinyLength);
  EXPECT_EQ(EncodeJPEGBuffer(tiny, small.data(), tinyLength - 1, 90), 0);
}

TEST(JpegMemory, QualityIsClampedToOneToHundred) {
  const QV_Bitmap photo = MakePhotoBitmap(48, 32);
  EXPECT_EQ(Encode(photo, 0), Encode(photo, 1));
  EXPECT_EQ(Encode(photo, -20), Encode(photo, 1));
  EXPECT_EQ(Encode(photo, 150), Encode(photo, 100));
  EXPECT_NE(Encode(photo, 50), Encode(photo, 90));
  EXPECT_LT(Encode(photo, 10).size(), Encode(photo, 90).size());
}

TEST(JpegMemory, EncoderRefusals) {
  const QV_Bitmap photo = MakePhotoBitmap(16, 16);
  std::vector<uint8_t> buffer(4096);
  EXPECT_EQ(EncodeJPEGBuffer(QV_Bitmap(), buffer.data(), 4096, 90), 0);  // empty image
  EXPECT_EQ(EncodeJPEGBuffer(photo, nullptr, 4096, 90), 0);
  EXPECT_EQ(EncodeJPEGBuffer(photo, buffer.data(), 0, 90), 0);
  EXPECT_EQ(EncodeJPEGBuffer(photo, buffer.data(), -5, 90), 0);
}

TEST(JpegMemory, NoMessageBufferMeansFailureBeforeTheLibrary) {
  const QV_Bitmap photo = MakePhotoBitmap(16, 16);
  const std::vector<uint8_t> jpeg = Encode(photo, 90);
  std::vector<uint8_t> buffer(4096);
  qvzep_test::ScopedFailingMalloc failing;
  int32_t w = -1, h = -1;
  EXPECT_FALSE(ProbeJPEGBuffer(jpeg.data(), jpeg.size(), &w, &h));
  EXPECT_EQ(w, -1);
  QV_Bitmap b;
  EXPECT_FALSE(DecodeJPEGBuffer(&b, jpeg.data(), jpeg.size()));
  EXPECT_EQ(EncodeJPEGBuffer(photo, buffer.data(), 4096, 90), 0);
}

TEST(JpegMemory, FailuresLeaveTheJobErrorStateAlone) {
  std::vector<uint8_t> junk(64, 0x00);
  QV_Bitmap b;
  EXPECT_FALSE(DecodeJPEGBuffer(&b, junk.data(), junk.size()));
  EXPECT_EQ(InternalErrorCode, 0);
  EXPECT_EQ(ErrorMessageBuffer[0], '\0');
}

}  // namespace
