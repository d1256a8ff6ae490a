// TGA data files: plain, scrambled (type 3), layouts and bad files.
#include "foundation/tga_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "foundation/active_package.h"
#include "foundation/error_model.h"
#include "file_test_util.h"
#include "image_file_test_util.h"
#include "qvscramble/image_writer.h"
#include "qvscramble/package_writer.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::Bytes;
using qvzep_test::EncodeTga;
using qvzep_test::Pixels;
using qvzep_test::TempDir;

// Each test gets a 7 by 5 noise image, kept as separate colour and alpha bitmaps, and a temporary
// directory. ReadTGA fills the same two kinds of bitmap, so a read is compared plane by plane.
class TgaFileTest : public qvzep_test::FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    colour = qvzep_test::MakeNoiseBitmap(7, 5, 21);  // 105 colour bytes: a tail of 1
    alpha.reset(qvzep_test::NewNoiseAlpha(7, 5, 22));
  }
  // Reads the file and compares with the fixture image.
  void ExpectReadsAsTheImage(const std::string& name) {
    QV_Bitmap readColour;
    QV_AlphaBitmap readAlpha;
    ReadTGA(readColour, readAlpha, dir.path().c_str(), name.c_str());
    EXPECT_EQ(readColour.width, 7);
    EXPECT_EQ(readAlpha.height, 5);
    EXPECT_EQ(Pixels(readColour), Pixels(colour)) << name;
    EXPECT_EQ(Pixels(readAlpha), Pixels(*alpha)) << name;
  }

  TempDir dir;
  QV_Bitmap colour;
  std::unique_ptr<QV_AlphaBitmap> alpha;
};

TEST_F(TgaFileTest, LayoutsReadAsTheImage) {
  dir.Write("plain.tga", EncodeTga(colour, *alpha));
  dir.Write("topdown.tga", EncodeTga(colour, *alpha, 2, true));
  dir.Write("withid.tga", EncodeTga(colour, *alpha, 2, false, 9));
  // The file written as plain.tga is asked for as Plain.TGA, so the lookup must ignore letter
  // case.
  for (const char* name : {"Plain.TGA", "topdown.tga", "withid.tga"}) ExpectReadsAsTheImage(name);
}

TEST_F(TgaFileTest, ScrambledImagesReadPlainFromDiskAndPackage) {
  for (bool topDown : {false, true}) {
    Bytes type3 = EncodeTga(colour, *alpha, 2, topDown);
    // Toggling works in place and is its own inverse: here it turns type 2 into type 3, and the
    // second call below must give back the exact plain bytes.
    ASSERT_TRUE(ToggleScrambledTGA(type3));
    EXPECT_EQ(type3[2], 3);
    dir.Write("scrambled.tga", type3);
    ExpectReadsAsTheImage("scrambled.tga");

    PackageEntrySource entry;
    entry.name = "skin/Packed.tga";
    entry.data = type3;
    dir.Write("package.zip", BuildPackage({entry}));
    // Both passes write the same package.zip, so the package set in the first pass is closed
    // before the rewritten one is set.
    ClosePackage();
    ASSERT_TRUE(SetPackage((dir / "package.zip").c_str()));
    // No packed.tga was written to the directory: the pixels come from the entry skin/Packed.tga,
    // matched without its folder and letter case.
    ExpectReadsAsTheImage("packed.tga");

    ASSERT_TRUE(ToggleScrambledTGA(type3));
    EXPECT_EQ(type3, EncodeTga(colour, *alpha, 2, topDown));
  }
}

struct BadTga {
  const char* what;
  std::function<void(Bytes&)> spoil;
};

TEST_F(TgaFileTest, BadFilesRaise26AndCloseTheFile) {
  // Bytes 12-13 and 14-15 hold width and height, low byte first. The huge image has 0x3f3f = 16191
  // on both sides, less than the 16385 refused above it, so it must be refused for its missing
  // pixels. The image ID of 200 bytes exceeds the 7 * 5 * 4 = 140 pixel bytes.
  const BadTga cases[] = {
      {"width 0", [](Bytes& b) { b[12] = b[13] = 0; }},
      {"height 0", [](Bytes& b) { b[14] = b[15] = 0; }},
      {"colour map", [](Bytes& b) { b[1] = 1; }},
      {"run-length type", [](Bytes& b) { b[2] = 10; }},
      {"24 bits", [](Bytes& b) { b[16] = 24; }},
      {"over the side limit", [](Bytes& b) { b[12] = 0x01, b[13] = 0x40; }},  // 16385
      {"pixels cut", [](Bytes& b) { b.resize(b.size() - 1); }},
      {"huge image, tiny file", [](Bytes& b) { b[12] = b[13] = b[14] = b[15] = 0x3f; }},
      {"image ID past the pixels", [](Bytes& b) { b[0] = 200; }},
      {"header cut", [](Bytes& b) { b.resize(17); }},
      {"empty", [](Bytes& b) { b.clear(); }},
  };
  // Taken before the first read: an equal count after each raise shows that the file is closed on
  // the error path too.
  const int fds = qvzep_test::CountOpenFds();
  for (const BadTga& c : cases) {
    Bytes file = EncodeTga(colour, *alpha);
    c.spoil(file);
    dir.Write("bad.tga", file);
    QV_Bitmap readColour;
    QV_AlphaBitmap readAlpha;
    // Stays 0 when nothing is raised, which then fails the comparison below.
    int32_t code = 0;
    try {
      ReadTGA(readColour, readAlpha, dir.path().c_str(), "bad.tga");
    } catch (CoreException e) {
      code = e;
    }
    EXPECT_EQ(code, ZEP_ERR_TGA_FORMAT) << c.what;
    EXPECT_EQ(InternalErrorCode, ZEP_ERR_TGA_FORMAT);
    EXPECT_EQ(ErrorMessageBuffer[0], '\0');
    EXPECT_EQ(qvzep_test::CountOpenFds(), fds) << c.what;
  }
}

TEST_F(TgaFileTest, AMissingFileRaises27) {
  QV_Bitmap readColour;
  QV_AlphaBitmap readAlpha;
  try {
    ReadTGA(readColour, readAlpha, dir.path().c_str(), "missing.tga");
    ADD_FAILURE() << "no raise";
  } catch (CoreException e) {
    EXPECT_EQ(e, ZEP_ERR_TGA_OPEN);
  }
}

}  // namespace
