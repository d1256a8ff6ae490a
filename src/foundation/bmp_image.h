// BMP images: 24-bit files read through the file layer (also the scrambled
// variant with the magic "CM"), 24- and 32-bit BMP data held in memory, and
// the 24-bit writer. Rows are stored bottom-up and flipped on reading; pixel
// data is always taken at byte 54.
//
// Every reader checks the header's sizes (positive, within the limits of
// image_file_limits.h) and the amount of data before it allocates or
// copies anything.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/bitmap.h"

constexpr int kBmpHeaderSize = 54;
constexpr uint8_t kBmpPaddingByte = 0x30;

// Writes a 24-bit BMP file at the path as given, padding rows with 0x30.
// A bitmap of width or height 0 raises ZEP_ERR_BMP_WRITE (21); when the file
// cannot be created nothing is written.
void WriteBMP(const QV_Bitmap& bitmap, const char* path);

// Reads a 24-bit BMP data file (FileOpen, lower-cased name, disk then
// package). Raises ZEP_ERR_BMP_READ (22) when it cannot be opened, its sizes
// are refused or its data is short, ZEP_ERR_BMP_MAGIC (23) for a magic other
// than "BM" or "CM", ZEP_ERR_BMP_DEPTH (24) for another depth. The file is
// closed before any raise.
void ReadBMP(QV_Bitmap& bitmap, const char* path);
void ReadBMP(QV_Bitmap& bitmap, const char* directory, const char* name);

// BMP data of `size` bytes in memory: true when it starts "BM" or "MB", has
// 24 or 32 bits a pixel, accepted sizes and all its pixel rows within the
// size; the outputs are then set (pixels, when not null, to byte 54). False
// otherwise, outputs untouched.
bool ProbeBMPBuffer(const uint8_t* data, size_t size, int32_t* width, int32_t* height,
                    int32_t* bitsPerPixel, const uint8_t** pixels);
// Decodes what the probe accepts (a 32-bit pixel's fourth byte is ignored).
// False, with the bitmap unchanged, for data the probe refuses; false too
// when the pixels cannot be allocated.
bool DecodeBMPBuffer(QV_Bitmap& bitmap, const uint8_t* data, size_t size);
