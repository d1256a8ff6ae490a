// Two-colour split of image cells: the colour-cell map of the profile
// locator marks, cell by cell, the pixels that lie on the side of the
// cell's second colour.
//
// A cell covers cellHeight rows from row (int)(cellHeight * rowFactor) and
// cellWidth columns from column (int)(cellWidth * columnFactor); the part of
// a cell outside the image is left out. Colours are R, G, B floats.
#pragma once

#include <cstdint>

#include "foundation/bitmap.h"

struct CellColour {
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
};

// Splits the cell into two mean colours: with m the cell's mean colour,
// each pixel goes to the first colour when it lies farther from 1.0001 m
// than from m, else to the second; each output is the mean of its pixels
// (0, 0, 0 when it has none, and both for an empty cell).
void SplitCellColours(CellColour* first, CellColour* second, const QV_Bitmap& image,
                      int32_t cellWidth, int32_t cellHeight, float rowFactor, float columnFactor);

// Adds 10 (wrapping at 256) to the three bytes of every pixel of `marks`
// whose pixel of `image` in the cell lies at least as near to the second
// colour as to the first. `marks` must have the image's size.
void MarkCellColours(const CellColour& first, const CellColour& second, const QV_Bitmap& image,
                     QV_Bitmap& marks, int32_t cellWidth, int32_t cellHeight, float rowFactor,
                     float columnFactor);
