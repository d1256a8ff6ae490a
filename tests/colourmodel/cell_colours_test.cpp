// Two-colour split of image cells and the marks it leaves.
#include "colourmodel/cell_colours.h"

#include <gtest/gtest.h>

namespace {

QV_Bitmap Filled(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
  QV_Bitmap image(w, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) image.SetPixel(x, y, QVPixel{b, g, r});
  }
  return image;
}

TEST(CellColours, SplitsATwoColourCellIntoItsColours) {
  // Left half dark red, right half light blue: m lies between them, and
  // the lighter pixels lie nearer 1.0001 m.
  QV_Bitmap image = Filled(8, 8, 100, 20, 20);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 4; x < 8; ++x) image.SetPixel(x, y, QVPixel{220, 180, 60});
  }
  CellColour first, second;
  SplitCellColours(&first, &second, image, 8, 8, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(first.red, 100.0f);
  EXPECT_FLOAT_EQ(first.green, 20.0f);
  EXPECT_FLOAT_EQ(first.blue, 20.0f);
  EXPECT_FLOAT_EQ(second.red, 60.0f);
  EXPECT_FLOAT_EQ(second.green, 180.0f);
  EXPECT_FLOAT_EQ(second.blue, 220.0f);

  QV_Bitmap marks = Filled(8, 8, 0, 0, 0);
  MarkCellColours(first, second, image, marks, 8, 8, 0.0f, 0.0f);
  for (int32_t x = 0; x < 8; ++x) {
    EXPECT_EQ(marks.PixelAt(x, 3)[0], x < 4 ? 0 : 10) << x;
    EXPECT_EQ(marks.PixelAt(x, 3)[2], x < 4 ? 0 : 10) << x;
  }
}

TEST(CellColours, CellPlacementFollowsTheFactors) {
  // Cells of 4 x 2 at row factor 1.5 (row 3) and column factor 0.5
  // (column 2); only that cell is marked.
  QV_Bitmap image = Filled(16, 16, 50, 50, 50);
  QV_Bitmap marks = Filled(16, 16, 0, 0, 0);
  CellColour same{50.0f, 50.0f, 50.0f};
  MarkCellColours(same, same, image, marks, 4, 2, 1.5f, 0.5f);  // equal distance: marked
  int32_t marked = 0;
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      const bool inside = y >= 3 && y < 5 && x >= 2 && x < 6;
      EXPECT_EQ(marks.PixelAt(x, y)[1], inside ? 10 : 0) << x << "," << y;
      marked += inside;
    }
  }
  EXPECT_EQ(marked, 8);
}

TEST(CellColours, EdgeCases) {
  QV_Bitmap image = Filled(8, 8, 30, 60, 90);
  CellColour first{1, 2, 3}, second{4, 5, 6};
  // An empty cell, and a cell wholly outside the image: both outputs 0.
  SplitCellColours(&first, &second, image, 0, 0, 0.0f, 0.0f);
  EXPECT_EQ(first.red + first.green + first.blue + second.red + second.green + second.blue, 0.0f);
  SplitCellColours(&first, &second, image, 4, 4, 5.0f, 5.0f);
  EXPECT_EQ(second.blue, 0.0f);
  // A uniform cell: every pixel equals m, nearer m than 1.0001 m.
  SplitCellColours(&first, &second, image, 8, 8, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(first.green, 60.0f);
  EXPECT_EQ(second.green, 0.0f);
  // Marks wrap around at 256 and a cell reaching past the image is clipped.
  QV_Bitmap marks = Filled(8, 8, 250, 250, 250);
  MarkCellColours(first, first, image, marks, 6, 6, 1.0f, 1.0f);
  EXPECT_EQ(marks.PixelAt(7, 7)[0], 4);
  EXPECT_EQ(marks.PixelAt(5, 5)[0], 250);
  // An output of another size is left alone.
  QV_Bitmap small = Filled(4, 4, 0, 0, 0);
  MarkCellColours(first, first, image, small, 8, 8, 0.0f, 0.0f);
  EXPECT_EQ(small.PixelAt(0, 0)[0], 0);
}

}  // namespace
