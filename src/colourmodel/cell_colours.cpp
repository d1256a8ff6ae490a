/*
 * Divides the pixels of one image cell into two colour groups and raises the marks of those nearer
 * the second colour. SplitCellColours reads the cell twice, because the mean of the whole cell
 * must be known before a pixel can be sorted. MarkCellColours sorts afresh by the nearer of the
 * two colours it is given. Both take their pixels from Bounds, so equal cell arguments on one
 * image cover the same pixels.
 */
#include "colourmodel/cell_colours.h"

#include <algorithm>

#include "foundation/bgr_colour_sum.h"

namespace {

// The cell's rows [y0, y1) and columns [x0, x1), clipped to the image.
struct CellBounds {
  int32_t x0, x1, y0, y1;
};

CellBounds Bounds(const QV_Bitmap& image, int32_t cellWidth, int32_t cellHeight, float rowFactor,
                  float columnFactor) {
  const int32_t top = static_cast<int32_t>(static_cast<float>(cellHeight) * rowFactor);
  const int32_t left = static_cast<int32_t>(static_cast<float>(cellWidth) * columnFactor);
  CellBounds b;
  // The far edges below are measured from the unclipped top and left, so a cell that starts
  // outside the image keeps only its visible part: height 8 with factor -0.5 gives top -4 and rows
  // 0 to 3.
  b.y0 = std::max(top, 0);
  b.x0 = std::max(left, 0);
  b.y1 = std::min(top + std::max(cellHeight, 0), image.height);
  b.x1 = std::min(left + std::max(cellWidth, 0), image.width);
  return b;
}

float SquaredDistance(const uint8_t* p, const CellColour& c) {
  const float dr = static_cast<float>(p[2]) - c.red;
  const float dg = static_cast<float>(p[1]) - c.green;
  const float db = static_cast<float>(p[0]) - c.blue;
  return dr * dr + dg * dg + db * db;
}

}  // namespace

void SplitCellColours(CellColour* first, CellColour* second, const QV_Bitmap& image,
                      int32_t cellWidth, int32_t cellHeight, float rowFactor, float columnFactor) {
  *first = CellColour();
  *second = CellColour();
  const CellBounds b = Bounds(image, cellWidth, cellHeight, rowFactor, columnFactor);
  if (b.x0 >= b.x1 || b.y0 >= b.y1) return;
  BgrColourSum all;
  for (int32_t y = b.y0; y < b.y1; ++y) {
    for (int32_t x = b.x0; x < b.x1; ++x) all.Add(image.PixelAt(x, y));
  }
  const CellColour mean = all.MeanOr(CellColour());
  // Scaling moves the mean slightly away from black, so comparing the two distances cuts the cell
  // roughly across the direction of its mean: darker pixels go to the first colour, brighter ones
  // to the second. In an all-black cell both points coincide, the strict test fails and every
  // pixel goes to the second.
  CellColour scaled;
  scaled.red = 1.0001f * mean.red;
  scaled.green = 1.0001f * mean.green;
  scaled.blue = 1.0001f * mean.blue;
  BgrColourSum near, far;
  for (int32_t y = b.y0; y < b.y1; ++y) {
    for (int32_t x = b.x0; x < b.x1; ++x) {
      const uint8_t* p = image.PixelAt(x, y);
      if (SquaredDistance(p, scaled) > SquaredDistance(p, mean)) near.Add(p);
      else far.Add(p);
    }
  }
  *first = near.MeanOr(CellColour());
  *second = far.MeanOr(CellColour());
}

void MarkCellColours(const CellColour& first, const CellColour& second, const QV_Bitmap& image,
                     QV_Bitmap& marks, int32_t cellWidth, int32_t cellHeight, float rowFactor,
                     float columnFactor) {
  if (marks.width != image.width || marks.height != image.height) return;
  const CellBounds b = Bounds(image, cellWidth, cellHeight, rowFactor, columnFactor);
  for (int32_t y = b.y0; y < b.y1; ++y) {
    for (int32_t x = b.x0; x < b.x1; ++x) {
      const uint8_t* p = image.PixelAt(x, y);
      // A tie counts as the second colour, so two equal colours mark the whole cell.
      if (SquaredDistance(p, first) >= SquaredDistance(p, second)) {
        uint8_t* m = marks.data + (static_cast<size_t>(y) * static_cast<size_t>(marks.width) +
                                   static_cast<size_t>(x)) * 3;
        for (int k = 0; k < 3; ++k) m[k] = static_cast<uint8_t>(m[k] + 10);
      }
    }
  }
}
