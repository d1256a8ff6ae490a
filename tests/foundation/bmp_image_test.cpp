// BMP files through the file layer, BMP data in memory, and the writer.
#include "foundation/bmp_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "foundation/error_model.h"
#include "file_test_util.h"
#include "image_file_test_util.h"
#include "qvscramble/data_file_writer.h"
#include "qvscramble/image_writer.h"
#include "qvscramble/package_writer.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::Bytes;
using qvzep_test::EncodeBmp;
using qvzep_test::Pixels;
using qvzep_test::TempDir;

// Runs the body and returns the code it raised, after checking that InternalErrorCode holds the
// same value. If nothing is raised the result is 0, so a missing error shows up as a wrong code.
// Exceptions of other types pass through.
int32_t RaisedCode(const std::function<void()>& body) {
  try {
    body();
  } catch (CoreException e) {
    EXPECT_EQ(InternalErrorCode, static_cast<int32_t>(e));
    return e;
  }
  return 0;
}

class BmpFileTest : public qvzep_test::FileLayerTest {
 protected:
  // gtest constructs the fixture anew for each test, so files written by one test are not in
  // another's TempDir object.
  TempDir dir;
};

TEST_F(BmpFileTest, WriterPadsRowsWith0x30) {
  const QV_Bitmap bitmap = qvzep_test::MakeNoiseBitmap(3, 2, 1);
  WriteBMP(bitmap, (dir / "three.bmp").c_str());
  const Bytes file = qvzep_test::ReadFileBytes(dir / "three.bmp");
  // Three pixels take 9 bytes and rows are padded to a multiple of 4, so a row occupies 12.
  ASSERT_EQ(file.size(), 54u + 2 * 12);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(file[2] | file[3] << 8, 54 + 2 * 12);
  // The pixel offset 54 is the 14-byte file header plus the 40-byte info header, whose own size is
  // at byte 14. Byte 28 holds the bits per pixel.
  EXPECT_EQ(file[10], 54);
  EXPECT_EQ(file[14], 40);
  EXPECT_EQ(file[28], 24);
  EXPECT_EQ(file[38] | file[39] << 8, 5673);
  for (int r = 0; r < 2; ++r) {
    const uint8_t* row = &file[54 + 12 * r];
    EXPECT_EQ(std::memcmp(row, bitmap.data + (1 - r) * 9, 9), 0) << "rows bottom-up";
    EXPECT_EQ(row[9], 0x30);
    EXPECT_EQ(row[10], 0x30);
    EXPECT_EQ(row[11], 0x30);
  }
}

TEST_F(BmpFileTest, WriterRefusesEmptyBitmapsAndUncreatableFiles) {
  QV_Bitmap empty;
  EXPECT_EQ(RaisedCode([&] { WriteBMP(empty, (dir / "empty.bmp").c_str()); }), ZEP_ERR_BMP_WRITE);
  EXPECT_EQ(ErrorMessageBuffer[0], '\0');
  const QV_Bitmap bitmap = qvzep_test::MakeNoiseBitmap(2, 2, 2);
  // Unlike an empty bitmap, a path that cannot be created raises nothing. An exception here would
  // not be caught and would fail the test.
  WriteBMP(bitmap, (dir / "no/such/dir.bmp").c_str());  // nothing happens
}

TEST_F(BmpFileTest, WrittenImagesReadBack) {
  // Rows of 3, 9, 12, 15 and 51 bytes need 1, 3, 0, 1 and 1 bytes of padding, so both padded and
  // unpadded rows are covered.
  for (auto size : {std::pair<int, int>{1, 1}, {3, 2}, {4, 4}, {5, 3}, {17, 9}}) {
    const QV_Bitmap bitmap = qvzep_test::MakeNoiseBitmap(size.first, size.second, 3);
    WriteBMP(bitmap, (dir / "round.bmp").c_str());
    QV_Bitmap read;
    // The name differs in case from the file written above, so the lookup must ignore case even
    // where the file system does not.
    ReadBMP(read, dir.path().c_str(), "Round.BMP");
    EXPECT_EQ(read.width, size.first);
    EXPECT_EQ(read.height, size.second);
    EXPECT_EQ(Pixels(read), Pixels(bitmap)) << size.first << " x " << size.second;
  }
}

TEST_F(BmpFileTest, PixelsAreAlwaysTakenAtByte54) {
  const QV_Bitmap bitmap = qvzep_test::MakeNoiseBitmap(6, 5, 4);
  // The stated pixel offset is 1078, yet the image must still read correctly, which works only if
  // that header value is ignored.
  dir.Write("offset.bmp", EncodeBmp(bitmap, 24, 'B', 'M', 0, 1078));
  QV_Bitmap read;
  ReadBMP(read, dir.path().c_str(), "offset.bmp");
  EXPECT_EQ(Pixels(read), Pixels(bitmap));
}

TEST_F(BmpFileTest, ScrambledImagesReadPlainFromDiskAndPackage) {
  const QV_Bitmap bitmap = qvzep_test::MakeNoiseBitmap(7, 5, 5);  // 105 bytes: a tail of 1
  Bytes cm = EncodeBmp(bitmap);
  ASSERT_TRUE(ToggleScrambledBMP(cm));
  EXPECT_EQ(cm[0], 'C');
  dir.Write("scrambled.bmp", cm);
  // Two layers lie on top of each other here: the data file scrambling has to be undone first, and
  // only then does the 'C' of the scrambled image become visible.
  dir.Write("twice.bmp", ScrambleDataFile(cm, 12));  // also a scrambled data file
  PackageEntrySource entry;
  entry.name = "Textures/Packed.BMP";
  entry.data = cm;
  entry.scrambledRecord = true;
  dir.Write("package.zip", BuildPackage({entry}));
  ASSERT_TRUE(SetPackage((dir / "package.zip").c_str()));
  // There is no "packed.bmp" on disk, so it has to come from the package. It is found although the
  // entry is called "Textures/Packed.BMP": neither the folder nor the case has to match.
  for (const char* name : {"scrambled.bmp", "twice.bmp", "packed.bmp"}) {
    QV_Bitmap read;
    ReadBMP(read, dir.path().c_str(), name);
    EXPECT_EQ(Pixels(read), Pixels(bitmap)) << name;
  }
  // The tool's toggle makes it plain again.
  ASSERT_TRUE(ToggleScrambledBMP(cm));
  EXPECT_EQ(cm, EncodeBmp(bitmap));
}

struct BadBmp {
  const char* what;
  int32_t code;
  // Damages a valid encoded file in place, so a case differs from a readable image only in what
  // this function changes.
  std::function<void(Bytes&)> spoil;
};

TEST_F(BmpFileTest, BadFilesRaiseTheirCodesAndCloseTheFile) {
  const QV_Bitmap bitmap = qvzep_test::MakeNoiseBitmap(5, 4, 6);
  auto set32 = [](Bytes& b, size_t at, uint32_t v) { qvzep_test::PutLe(b, at, v, 4); };
  // Width is at byte 18 and height at byte 22. The image has 4 rows of 15 bytes plus 1 of padding,
  // so a height of 5 asks for a row that is not there, and removing 4 bytes takes 3 real ones. The
  // size and length failures share one code, so the code alone does not tell which check refused.
  const BadBmp cases[] = {
      {"magic", ZEP_ERR_BMP_MAGIC, [](Bytes& b) { b[0] = 'M', b[1] = 'B'; }},
      {"32 bits", ZEP_ERR_BMP_DEPTH, [](Bytes& b) { b[28] = 32; }},
      {"8 bits", ZEP_ERR_BMP_DEPTH, [](Bytes& b) { b[28] = 8; }},
      {"negative height", ZEP_ERR_BMP_READ, [&](Bytes& b) { set32(b, 22, uint32_t(-4)); }},
      {"negative width", ZEP_ERR_BMP_READ, [&](Bytes& b) { set32(b, 18, 0x80000000u); }},
      {"zero width", ZEP_ERR_BMP_READ, [&](Bytes& b) { set32(b, 18, 0); }},
      {"over the side limit", ZEP_ERR_BMP_READ, [&](Bytes& b) { set32(b, 18, 16385); }},
      {"over the pixel limit", ZEP_ERR_BMP_READ,
       [&](Bytes& b) { set32(b, 18, 16384), set32(b, 22, 16384); }},
      {"rows past the data", ZEP_ERR_BMP_READ, [&](Bytes& b) { set32(b, 22, 5); }},
      {"huge image, tiny file", ZEP_ERR_BMP_READ,
       [&](Bytes& b) { set32(b, 18, 10000), set32(b, 22, 10000); }},
      {"last row cut", ZEP_ERR_BMP_READ, [](Bytes& b) { b.resize(b.size() - 4); }},
      {"header cut", ZEP_ERR_BMP_READ, [](Bytes& b) { b.resize(53); }},
      {"empty", ZEP_ERR_BMP_READ, [](Bytes& b) { b.clear(); }},
  };
  // Counted before the first read, so that a file left open when an exception leaves the reader
  // shows up as a higher number.
  const int fds = qvzep_test::CountOpenFds();
  for (const BadBmp& c : cases) {
    Bytes file = EncodeBmp(bitmap);
    c.spoil(file);
    dir.Write("bad.bmp", file);
    QV_Bitmap read;
    EXPECT_EQ(RaisedCode([&] { ReadBMP(read, dir.path().c_str(), "bad.bmp"); }), c.code) << c.what;
    EXPECT_STREQ(ErrorMessageBuffer, "EXCEPTION");
    EXPECT_EQ(qvzep_test::CountOpenFds(), fds) << c.what;
  }
  QV_Bitmap read;
  EXPECT_EQ(RaisedCode([&] { ReadBMP(read, dir.path().c_str(), "missing.bmp"); }),
            ZEP_ERR_BMP_READ);
  // The last row may go without its padding.
  Bytes file = EncodeBmp(bitmap);
  // A row has 15 pixel bytes and 1 of padding, so the byte removed is padding and the image is
  // still complete.
  file.resize(file.size() - 1);
  dir.Write("unpadded.bmp", file);
  ReadBMP(read, dir.path().c_str(), "unpadded.bmp");
  EXPECT_EQ(Pixels(read), Pixels(bitmap));
}

TEST(BmpBuffer, ProbeAcceptsBothMagicsAndTwoDepths) {
  const QV_Bitmap bitmap = qvzep_test::MakeNoiseBitmap(3, 2, 7);
  struct Case {
    int depth;
    char m0, m1;
    // Depth 32 passes with either order of the two letters. 'C' 'M' is refused even at depth 24,
    // since the buffer functions take plain images only.
    bool accepted;
  } cases[] = {{24, 'B', 'M', true}, {32, 'M', 'B', true}, {32, 'B', 'M', true},
               {24, 'C', 'M', false}, {8, 'B', 'M', false}, {16, 'M', 'B', false}};
  for (const Case& c : cases) {
    // The encoder is asked for 24 or 32 bits only. Depths 8 and 16 are made by overwriting byte 28
    // of a 24-bit image.
    const Bytes data = EncodeBmp(bitmap, c.depth == 32 ? 32 : 24, c.m0, c.m1);
    Bytes changed = data;
    changed[28] = static_cast<uint8_t>(c.depth);
    int32_t w = -1, h = -1, bpp = -1;
    const uint8_t* pixels = nullptr;
    EXPECT_EQ(ProbeBMPBuffer(changed.data(), changed.size(), &w, &h, &bpp, &pixels), c.accepted)
        << c.depth << c.m0 << c.m1;
    if (c.accepted) {
      EXPECT_EQ(w, 3);
      EXPECT_EQ(h, 2);
      EXPECT_EQ(bpp, c.depth);
      // The result points into the caller's buffer and is not a copy, so it is valid only as long
      // as that buffer is.
      EXPECT_EQ(pixels, changed.data() + 54);
    } else {
      EXPECT_EQ(w, -1);  // untouched
      EXPECT_EQ(pixels, nullptr);
    }
  }
}

TEST(BmpBuffer, DecodesBothDepths) {
  for (auto size : {std::pair<int, int>{1, 1}, {3, 2}, {4, 3}, {6, 5}}) {
    const QV_Bitmap bitmap = qvzep_test::MakeNoiseBitmap(size.first, size.second, 8);
    for (int depth : {24, 32}) {
      const Bytes data = EncodeBmp(bitmap, depth);
      QV_Bitmap decoded;
      ASSERT_TRUE(DecodeBMPBuffer(decoded, data.data(), data.size()));
      EXPECT_EQ(Pixels(decoded), Pixels(bitmap)) << depth;  // the fourth byte is dropped
    }
  }
}

TEST(BmpBuffer, NeverReadsPastTheData) {
  const QV_Bitmap bitmap = qvzep_test::MakeNoiseBitmap(5, 4, 9);
  for (int depth : {24, 32}) {
    const Bytes data = EncodeBmp(bitmap, depth);
    // Exactly the rows, without the last row's padding, is enough.
    const size_t needed = data.size() - (depth == 24 ? 1 : 0);
    for (size_t size = 0; size <= data.size(); ++size) {
      // A copy of exactly `size` bytes, so that the sanitizer sees any over-read.
      Bytes cut(data.begin(), data.begin() + static_cast<long>(size));
      cut.shrink_to_fit();
      // Starts as a 2 x 2 image so that a failed decode can be seen to leave the width alone.
      QV_Bitmap decoded = qvzep_test::MakeNoiseBitmap(2, 2, 10);
      const bool ok = DecodeBMPBuffer(decoded, cut.data(), cut.size());
      EXPECT_EQ(ok, size >= needed) << depth << " bits, " << size << " bytes";
      if (!ok) {
        EXPECT_EQ(decoded.width, 2);
      }
    }
  }
  Bytes negative = EncodeBmp(bitmap);
  qvzep_test::PutLe(negative, 22, static_cast<uint32_t>(-4), 4);
  QV_Bitmap decoded;
  EXPECT_FALSE(DecodeBMPBuffer(decoded, negative.data(), negative.size()));
  // A null pointer is refused even with a non-zero size, before any byte is read.
  EXPECT_FALSE(DecodeBMPBuffer(decoded, nullptr, 100));
}

}  // namespace
