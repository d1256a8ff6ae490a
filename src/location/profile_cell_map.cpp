/*
 * Steps a cell over the image by quarters of its size, splits the pixels of each position into two
 * colours and marks the outcome in the output image.
 */
#include "location/profile_cell_map.h"

#include "colourmodel/cell_colours.h"

namespace {

// Seven whole cells in quarter steps, plus the start: the last factor is 28 * 0.25 = 7.
constexpr int32_t kCellGrid = 29;

}  // namespace

void ColourCellMap(const QV_Bitmap& image, QV_Bitmap& out) {
  out.CopyFrom(image);
  if (out.data != nullptr) out.Fill(0);
  // Integer division drops the remainder: an image 100 pixels wide gets cells of 12, and eight of
  // them span 96.
  const int32_t cellWidth = image.width / 8;
  const int32_t cellHeight = image.height / 8;
  for (int32_t i = 0; i < kCellGrid; ++i) {
    for (int32_t j = 0; j < kCellGrid; ++j) {
      const float rowFactor = static_cast<float>(i) * 0.25f;
      const float columnFactor = static_cast<float>(j) * 0.25f;
      CellColour first, second;
      SplitCellColours(&first, &second, image, cellWidth, cellHeight, rowFactor, columnFactor);
      MarkCellColours(first, second, image, out, cellWidth, cellHeight, rowFactor, columnFactor);
    }
  }
}
