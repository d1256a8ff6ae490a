// Histogram equalisation of the locators' windows, in place, over the
// pixels of a regular sampling grid (rows and columns 0, step, 2 step, ...);
// pixels off the grid keep their values.
//
// A sampled value v becomes C[v] * 255 / N, clamped to 0..255, with C the
// cumulative histogram of the sampled values (float values binned by their
// integer part, values outside 0..255 and NaN in the nearest end bin) and
// N = width * height / step^2 the nominal sample count. Byte images store
// the result truncated. A step below 1 counts as 1; an image without
// pixels is left alone.
//
// The quadrant forms equalise the four floor(W/2) x floor(H/2) quadrants
// one by one, each on its own grid from the quadrant's first row and
// column and with N = W * H / 4 / step^2; an odd last column or row
// belongs to no quadrant and is left unchanged.
#pragma once

#include <cstdint>

#include "foundation/grey_bitmap.h"

void EqualiseHistogram(QVGreyBitmapFloat& image, int32_t step);
void EqualiseHistogram(QVGreyBitmapByte& image, int32_t step);
void EqualiseHistogramQuadrants(QVGreyBitmapFloat& image, int32_t step);
void EqualiseHistogramQuadrants(QVGreyBitmapByte& image, int32_t step);
