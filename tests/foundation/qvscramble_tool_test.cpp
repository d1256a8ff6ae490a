// The qvscramble program end to end: what it writes reads back plain
// through the library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/active_package.h"
#include "foundation/bmp_image.h"
#include "foundation/tga_image.h"
#include "file_test_util.h"
#include "image_file_test_util.h"
#include "support/build_paths.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::Bytes;
using qvzep_test::PatternBytes;
using qvzep_test::ReadAll;

// Test data lives in a TempDir: the test writes inputs there, Run starts the program on them
// through the shell, and the results are read back from the same directory.
class QvscrambleTool : public qvzep_test::FileLayerTest {
 protected:
  // Hands back the raw status of std::system, so callers compare it only with 0. The arguments
  // reach the shell as they are, which is why paths must go through Q first. Without
  // QVSCRAMBLE_PATH it yields -1, so the fixture still compiles.
  int Run(const std::string& arguments) {
#ifdef QVSCRAMBLE_PATH
    return std::system((std::string("'") + QVSCRAMBLE_PATH + "' " + arguments + " 2>/dev/null").c_str());
#else
    (void)arguments;
    return -1;
#endif
  }
  std::string Q(const std::string& name) { return "'" + (dir / name) + "'"; }

  qvzep_test::TempDir dir;
};

TEST_F(QvscrambleTool, WritesFilesImagesAndPackagesThatReadBack) {
#ifndef QVSCRAMBLE_PATH
  GTEST_SKIP() << "qvscramble is not built";
#endif
  // 5000 bytes exceed the 4096-byte scrambled window, so out.dat has both a scrambled part and a
  // plain tail.
  const Bytes content = PatternBytes(5000, 1);
  dir.Write("in.dat", content);
  ASSERT_EQ(Run("file --seed 99 " + Q("in.dat") + " " + Q("out.dat")), 0);
  EXPECT_NE(qvzep_test::ReadFileBytes(dir / "out.dat"), content);
  QVFile file = FileOpen(dir.path().c_str(), "out.dat", "rb", true);
  EXPECT_EQ(file.kind, kFileKindScrambled);
  EXPECT_EQ(ReadAll(file), content);
  FileClose(file);

  const QV_Bitmap bitmap = qvzep_test::MakeNoiseBitmap(9, 4, 2);
  std::unique_ptr<QV_AlphaBitmap> alpha(qvzep_test::NewNoiseAlpha(9, 4, 3));
  dir.Write("in.bmp", qvzep_test::EncodeBmp(bitmap));
  dir.Write("in.tga", qvzep_test::EncodeTga(bitmap, *alpha));
  ASSERT_EQ(Run("bmp " + Q("in.bmp") + " " + Q("cm.bmp")), 0);
  ASSERT_EQ(Run("tga " + Q("in.tga") + " " + Q("type3.tga")), 0);
  EXPECT_EQ(qvzep_test::ReadFileBytes(dir / "cm.bmp")[0], 'C');
  EXPECT_EQ(qvzep_test::ReadFileBytes(dir / "type3.tga")[2], 3);

  // Packs the outputs of the earlier runs, so those must have succeeded. The bitmap is stored as
  // Models/CM.BMP but is asked for below as cm.bmp.
  ASSERT_EQ(Run("package --comment 'sample data' " + Q("data.zip") + " +Models/CM.BMP=" +
                Q("cm.bmp") + " " + Q("type3.tga") + " +" + Q("out.dat")),
            0);
  ASSERT_TRUE(SetPackage((dir / "data.zip").c_str()));
  // Nothing is written under empty/, so the reads below have to be served from data.zip.
  const std::string empty = dir / "empty/";
  QV_Bitmap readBmp;
  ReadBMP(readBmp, empty.c_str(), "cm.bmp");
  EXPECT_EQ(qvzep_test::Pixels(readBmp), qvzep_test::Pixels(bitmap));
  QV_Bitmap readColour;
  QV_AlphaBitmap readAlpha;
  ReadTGA(readColour, readAlpha, empty.c_str(), "type3.tga");
  EXPECT_EQ(qvzep_test::Pixels(readColour), qvzep_test::Pixels(bitmap));
  EXPECT_EQ(qvzep_test::Pixels(readAlpha), qvzep_test::Pixels(*alpha));
  file = FileOpen(empty.c_str(), "out.dat", "rb", true);
  EXPECT_EQ(ReadAll(file), content);
  FileClose(file);

  EXPECT_NE(Run("bmp " + Q("in.tga") + " " + Q("x.bmp")), 0);  // not a BMP
  // No file called missing is ever written, so the run must report failure.
  EXPECT_NE(Run("file " + Q("missing") + " " + Q("x")), 0);
}

}  // namespace
