// 32-bit TGA data files (colour and alpha), read through the file layer;
// image type 3 marks this system's scrambled variant. Rows are stored
// bottom-up unless the descriptor says top-down.
#pragma once

#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"

constexpr int kTgaHeaderSize = 18;

// Reads colour into `colour` and alpha into `alpha` (FileOpen, lower-cased
// name, disk then package). Raises ZEP_ERR_TGA_OPEN (27) when the file cannot
// be opened and ZEP_ERR_TGA_FORMAT (26) for contents it cannot use: a colour
// map, an image type other than 2 or 3, a depth other than 32 bits, sizes
// that are 0 or over the limits of image_file_limits.h, or pixel data cut
// short. The file is closed before any raise.
void ReadTGA(QV_Bitmap& colour, QV_AlphaBitmap& alpha, const char* path);
void ReadTGA(QV_Bitmap& colour, QV_AlphaBitmap& alpha, const char* directory, const char* name);
