// The two-colour cell map of the profile-feature scores: 29 x 29
// overlapping cells, each an eighth of the image a side, every pixel
// counting (in steps of 10) the cells in which it lies on the side of the
// cell's second colour.
#pragma once

#include "foundation/bitmap.h"

// out := a copy of the image's size cleared to 0, then marked cell by cell.
void ColourCellMap(const QV_Bitmap& image, QV_Bitmap& out);
