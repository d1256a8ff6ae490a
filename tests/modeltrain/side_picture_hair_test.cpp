// The rendered hair colour of a rectangle of a side picture: only hair
// pixels whose four neighbours show hair count (the pixels at the hair's
// edge blend with the background), the channels come out as R, G, B, and
// rectangles reaching past the frame are clipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "modeltrain/side_picture.h"

namespace {

constexpr uint64_t kSeed = 41;

bool IsHair(const modeltrain::SidePicture& picture, int32_t x, int32_t y) {
  const int32_t size = picture.Frame().width;
  if (x < 0 || y < 0 || x >= size || y >= size) return false;
  return picture.HairMask()[static_cast<size_t>(y) * size + x] != 0;
}

bool IsInterior(const modeltrain::SidePicture& picture, int32_t x, int32_t y) {
  return IsHair(picture, x, y) && IsHair(picture, x - 1, y) && IsHair(picture, x + 1, y) &&
         IsHair(picture, x, y - 1) && IsHair(picture, x, y + 1);
}

TEST(SidePictureHair, SinglePixelsAndClippedRectangles) {
  const modeltrain::SidePicture picture(kSeed);
  const int32_t size = picture.Frame().width;
  int32_t interiorX = -1, interiorY = -1, edgeX = -1, edgeY = -1;
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      if (IsInterior(picture, x, y) && interiorX < 0) {
        interiorX = x;
        interiorY = y;
      } else if (IsHair(picture, x, y) && !IsInterior(picture, x, y) && edgeX < 0) {
        edgeX = x;
        edgeY = y;
      }
    }
  }
  ASSERT_GE(interiorX, 0) << "the person of this seed is rendered with hair";
  ASSERT_GE(edgeX, 0);

  // One interior pixel gives its own colour, red first.
  double rgb[3];
  ASSERT_TRUE(picture.HairColourIn(interiorX, interiorY, interiorX, interiorY, rgb));
  const uint8_t* p = picture.Frame().PixelAt(interiorX, interiorY);
  EXPECT_EQ(rgb[0], p[2]);
  EXPECT_EQ(rgb[1], p[1]);
  EXPECT_EQ(rgb[2], p[0]);

  struct Case {
    const char* what;
    int32_t x0, y0, x1, y1;
    bool found;
  };
  const Case cases[] = {
      {"a hair pixel at the edge", edgeX, edgeY, edgeX, edgeY, false},
      {"wholly left of and above the frame", -60, -60, -1, -1, false},
      {"wholly past the frame", size, size, size + 50, size + 50, false},
      {"reversed corners", size - 1, size - 1, 0, 0, false},
      {"the whole frame and more", -1000, -1000, size + 1000, size + 1000, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(picture.HairColourIn(c.x0, c.y0, c.x1, c.y1, rgb), c.found) << c.what;
  }
}

}  // namespace
