// qvzep-eval's return of automatic side points from the padded side bitmap
// into the pixels of the photo the evaluation made.
#include <gtest/gtest.h>

#include "side_photo_frame.h"

namespace {

using qvzep_eval::PhotoOffsetInAnalysedBitmap;
using qvzep_eval::PixelPoints;
using qvzep_eval::ToPhotoPixels;

// The seen sides are those of the analysed bitmap, width and height those of the photo; known, dx
// and dy are the expected answer.
struct FrameCase {
  const char* what;
  int seenWidth, seenHeight, width, height;
  bool known;
  double dx, dy;
};

TEST(SidePhotoFrame, OffsetOfThePhotoInsideTheAnalysedBitmap) {
  // Worked for the odd sides: 301 + 150 = 451 and 401 + 200 = 601, so the bitmap counts as padded,
  // and the offsets are 301 / 4 = 75 and 401 / 4 = 100, rounded down.
  const FrameCase cases[] = {
      {"the photo itself", 600, 800, 600, 800, true, 0, 0},
      {"padded, even sides", 900, 1200, 600, 800, true, 150, 200},
      // W + floor(W/2) and trunc(W/4) on odd and non-multiple-of-4 sides.
      {"padded, odd sides", 451, 601, 301, 401, true, 75, 100},
      {"padded, 2-megapixel", 2448, 1836, 1632, 1224, true, 408, 306},
      {"doubled, not padded", 1200, 1600, 600, 800, false, 0, 0},
      {"padded one way only", 900, 800, 600, 800, false, 0, 0},
      {"no photo", 0, 0, 0, 0, false, 0, 0},
  };
  for (const FrameCase& c : cases) {
    // Starting from -1 shows that the offsets are set to 0 even when the sizes do not match and
    // the call returns false.
    double dx = -1, dy = -1;
    EXPECT_EQ(PhotoOffsetInAnalysedBitmap(c.seenWidth, c.seenHeight, c.width, c.height, &dx, &dy),
              c.known)
        << c.what;
    EXPECT_EQ(dx, c.dx) << c.what;
    EXPECT_EQ(dy, c.dy) << c.what;
  }
}

TEST(SidePhotoFrame, PointsOfThePaddedBitmapReturnToThePhoto) {
  const PixelPoints padded = {{"S8", {450.5, 700.25}}, {"DN12", {160, 210}}};
  // The offset is 600 / 4 = 150 and 800 / 4 = 200, so 450.5 becomes 300.5 and 700.25 becomes
  // 500.25; these fractions are exact in binary, so plain equality holds.
  const PixelPoints inPhoto = ToPhotoPixels(padded, 900, 1200, 600, 800);
  const PixelPoints expected = {{"S8", {300.5, 500.25}}, {"DN12", {10, 10}}};
  EXPECT_EQ(inPhoto, expected);
  EXPECT_EQ(ToPhotoPixels(padded, 600, 800, 600, 800), padded);
  // Sizes that fit neither case give no points, rather than points in the wrong frame.
  EXPECT_TRUE(ToPhotoPixels(padded, 1000, 1200, 600, 800).empty());
}

}  // namespace
