/*
 * Loads a TGA file into separate colour and alpha bitmaps. Both ReadTGA overloads open the file
 * and hand it to ReadOpenTGA, which checks the header, reads the pixels as one block, closes the
 * file and splits each four-byte pixel into three colour bytes and one alpha byte. Type 3 images
 * are then unscrambled in place.
 */
#include "foundation/tga_image.h"

#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/image_file_limits.h"
#include "foundation/image_unscrambler.h"

namespace {

[[noreturn]] void FailFormat(QVFile& file) {
  // RaiseError does not come back, so the handle has to be closed first.
  FileClose(file);
  RaiseError(ZEP_ERR_TGA_FORMAT);
}

void ReadOpenTGA(QV_Bitmap& colour, QV_AlphaBitmap& alpha, QVFile& file) {
  if (file.IsClosed()) RaiseError(ZEP_ERR_TGA_OPEN);
  uint8_t h[kTgaHeaderSize];
  if (FileRead(h, 1, sizeof h, file) != sizeof h) FailFormat(file);
  const uint32_t idLength = h[0];
  const uint8_t colourMapType = h[1];
  const uint8_t imageType = h[2];
  // Sizes are little-endian byte pairs: bytes 0x40, 0x01 give 64 + 256 = 320.
  const int32_t width = h[12] | (h[13] << 8);
  const int32_t height = h[14] | (h[15] << 8);
  const uint8_t depth = h[16];
  const bool topDown = (h[17] & 0x20) != 0;
  const bool scrambled = imageType == 3;
  if (colourMapType != 0 || (imageType != 2 && imageType != 3) || depth != 32) FailFormat(file);
  if (!ImageSizeAccepted(width, height)) FailFormat(file);
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  const size_t bytes = pixels * 4;
  // Checked before the Resize calls, so a truncated file fails while the caller's bitmaps are
  // still untouched; a later read failure leaves them already resized.
  if (FileSize(file) - kTgaHeaderSize < idLength + bytes) FailFormat(file);

  colour.Resize(width, height);
  alpha.Resize(width, height);
  uint8_t* block = PoolNewArray<uint8_t>(bytes);
  if (colour.data == nullptr || alpha.data == nullptr || block == nullptr) {
    PoolDeleteArray(block);
    FailFormat(file);
  }
  // The image ID, when there is one, lies between the header and the pixels.
  if ((idLength > 0 && FileSeek(file, kTgaHeaderSize + static_cast<long>(idLength), SEEK_SET) != 0) ||
      FileRead(block, 1, bytes, file) != bytes) {
    PoolDeleteArray(block);
    FailFormat(file);
  }
  FileClose(file);

  const size_t w = static_cast<size_t>(width);
  for (int32_t r = 0; r < height; ++r) {
    // Maps file row r to its bitmap row: in a bottom-up image of height 4, r = 0 lands in row 3.
    const size_t y = topDown ? static_cast<size_t>(r) : static_cast<size_t>(height - 1 - r);
    const uint8_t* source = block + static_cast<size_t>(r) * w * 4;
    uint8_t* colourRow = colour.data + y * w * 3;
    uint8_t* alphaRow = alpha.data + y * w;
    for (size_t k = 0; k < w; ++k) {
      colourRow[3 * k] = source[4 * k];
      colourRow[3 * k + 1] = source[4 * k + 1];
      colourRow[3 * k + 2] = source[4 * k + 2];
      alphaRow[k] = source[4 * k + 3];
    }
  }
  PoolDeleteArray(block);
  // The unscrambler takes the colour and alpha planes separately, so it has to follow the split.
  if (scrambled) {
    QVImageUnscrambler unscrambler;
    unscrambler.UnscrambleBitmap(colour);
    unscrambler.UnscrambleAlpha(alpha);
  }
}

}  // namespace

void ReadTGA(QV_Bitmap& colour, QV_AlphaBitmap& alpha, const char* path) {
  QVFile file = FileOpen(path, "rb", true);
  ReadOpenTGA(colour, alpha, file);
}

void ReadTGA(QV_Bitmap& colour, QV_AlphaBitmap& alpha, const char* directory, const char* name) {
  QVFile file = FileOpen(directory, name, "rb", true);
  ReadOpenTGA(colour, alpha, file);
}
