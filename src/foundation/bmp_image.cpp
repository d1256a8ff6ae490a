/*
 * Converts between BMP data, whose rows run bottom-up and may be padded, and the packed top-down
 * rows of QV_Bitmap. Both ReadBMP overloads just open the file and hand it to ReadOpenBMP, which
 * validates, reads and closes it. DecodeBMPBuffer leaves the checks on its input to ProbeBMPBuffer
 * and then copies rows without testing lengths again. Readers, writer and probe share RowStride,
 * so they agree on where each row starts.
 */
#include "foundation/bmp_image.h"

#include <cstdio>
#include <cstring>

#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/image_file_limits.h"
#include "foundation/image_unscrambler.h"
#include "foundation/little_endian.h"

namespace {

// Bytes from one stored row to the next.
size_t RowStride(int32_t width, int32_t bitsPerPixel) {
  const size_t w = static_cast<size_t>(width);
  // 3 * w plus w % 4 is a multiple of four, as BMP rows must be: width 5 gives 15 + 1 = 16 bytes,
  // width 3 gives 9 + 3 = 12. Rows of 32-bit pixels need no padding.
  return bitsPerPixel == 32 ? w * 4 : w * 3 + w % 4;
}

// Closes before raising because control does not come back from RaiseError.
[[noreturn]] void FailRead(QVFile& file, int32_t code) {
  FileClose(file);
  RaiseError(code);
}

void ReadOpenBMP(QV_Bitmap& bitmap, QVFile& file) {
  if (file.IsClosed()) RaiseError(ZEP_ERR_BMP_READ);
  uint8_t header[kBmpHeaderSize];
  if (FileRead(header, 1, sizeof header, file) != sizeof header) {
    FailRead(file, ZEP_ERR_BMP_READ);
  }
  const bool scrambled = header[0] == 'C' && header[1] == 'M';
  if (!scrambled && !(header[0] == 'B' && header[1] == 'M')) FailRead(file, ZEP_ERR_BMP_MAGIC);
  if (ReadLe16(header + 28) != 24) FailRead(file, ZEP_ERR_BMP_DEPTH);
  const int32_t width = static_cast<int32_t>(ReadLe32(header + 18));
  const int32_t height = static_cast<int32_t>(ReadLe32(header + 22));
  if (!ImageSizeAccepted(width, height)) FailRead(file, ZEP_ERR_BMP_READ);
  const size_t stride = RowStride(width, 24);
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  const size_t padding = stride - rowBytes;
  // The last row needs no padding after it to be read whole.
  if (FileSize(file) - kBmpHeaderSize < stride * static_cast<size_t>(height) - padding) {
    FailRead(file, ZEP_ERR_BMP_READ);
  }

  // A header refused above leaves the bitmap as it was; a read that fails in the loop below leaves
  // it resized and only partly filled.
  bitmap.Resize(width, height);
  if (bitmap.data == nullptr) FailRead(file, ZEP_ERR_BMP_READ);
  uint8_t skipped[3];
  for (int32_t i = 0; i < height; ++i) {
    // The first stored row is the bottom one: with height 3, i = 0 fills image row 2 and i = 2
    // fills row 0.
    uint8_t* row = bitmap.data + static_cast<size_t>(height - 1 - i) * rowBytes;
    if (FileRead(row, 1, rowBytes, file) != rowBytes) FailRead(file, ZEP_ERR_BMP_READ);
    // The result is not checked because the size test above lets the last row's padding be absent.
    if (padding > 0) FileRead(skipped, 1, padding, file);
  }
  FileClose(file);
  if (scrambled) {
    QVImageUnscrambler unscrambler;
    unscrambler.UnscrambleBitmap(bitmap);
  }
}

}  // namespace

void WriteBMP(const QV_Bitmap& bitmap, const char* path) {
  // Tested before fopen, whose "wb" mode would empty an existing file.
  if (bitmap.width <= 0 || bitmap.height <= 0) {
    ThrowCoreException(ZEP_ERR_BMP_WRITE, ErrorText::Empty);
  }
  const size_t stride = RowStride(bitmap.width, 24);
  const size_t rowBytes = bitmap.RowBytes();
  const size_t dataBytes = stride * static_cast<size_t>(bitmap.height);
  // Fields not set below stay zero, among them the compression field at byte 30, where zero means
  // uncompressed pixels.
  uint8_t header[kBmpHeaderSize] = {};
  header[0] = 'B';
  header[1] = 'M';
  PutLe32(header + 2, static_cast<uint32_t>(kBmpHeaderSize + dataBytes));
  PutLe32(header + 10, kBmpHeaderSize);
  PutLe32(header + 14, 40);
  PutLe32(header + 18, static_cast<uint32_t>(bitmap.width));
  PutLe32(header + 22, static_cast<uint32_t>(bitmap.height));
  PutLe16(header + 26, 1);
  PutLe16(header + 28, 24);
  PutLe32(header + 34, static_cast<uint32_t>(dataBytes));
  // Bytes 38 and 42 hold the horizontal and vertical resolution in pixels per metre; 5673 is about
  // 144 per inch.
  PutLe32(header + 38, 5673);
  PutLe32(header + 42, 5673);

  FILE* out = path != nullptr ? std::fopen(path, "wb") : nullptr;
  if (out == nullptr) return;
  std::fwrite(header, 1, sizeof header, out);
  const uint8_t padding[3] = {kBmpPaddingByte, kBmpPaddingByte, kBmpPaddingByte};
  for (int32_t y = bitmap.height - 1; y >= 0; --y) {
    std::fwrite(bitmap.data + static_cast<size_t>(y) * rowBytes, 1, rowBytes, out);
    std::fwrite(padding, 1, stride - rowBytes, out);
  }
  std::fclose(out);
}

void ReadBMP(QV_Bitmap& bitmap, const char* path) {
  QVFile file = FileOpen(path, "rb", true);
  ReadOpenBMP(bitmap, file);
}

void ReadBMP(QV_Bitmap& bitmap, const char* directory, const char* name) {
  QVFile file = FileOpen(directory, name, "rb", true);
  ReadOpenBMP(bitmap, file);
}

bool ProbeBMPBuffer(const uint8_t* data, size_t size, int32_t* width, int32_t* height,
                    int32_t* bitsPerPixel, const uint8_t** pixels) {
  if (data == nullptr || size < static_cast<size_t>(kBmpHeaderSize)) return false;
  // The accepted magics differ from the file reader's: "MB" passes here and the scrambled "CM"
  // does not.
  if (!((data[0] == 'B' && data[1] == 'M') || (data[0] == 'M' && data[1] == 'B'))) return false;
  const int32_t depth = ReadLe16(data + 28);
  if (depth != 24 && depth != 32) return false;
  const int32_t w = static_cast<int32_t>(ReadLe32(data + 18));
  const int32_t h = static_cast<int32_t>(ReadLe32(data + 22));
  if (!ImageSizeAccepted(w, h)) return false;
  const size_t stride = RowStride(w, depth);
  const size_t lastRow = static_cast<size_t>(w) * static_cast<size_t>(depth / 8);
  // size is at least 54 here, so the subtraction cannot wrap. The last row counts without its
  // padding: 5 x 2 pixels at 24 bits need 16 + 15 = 31 bytes after the header.
  if (size - kBmpHeaderSize < stride * static_cast<size_t>(h - 1) + lastRow) return false;
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  if (bitsPerPixel != nullptr) *bitsPerPixel = depth;
  // Points into the caller's buffer, so it is valid only as long as that buffer.
  if (pixels != nullptr) *pixels = data + kBmpHeaderSize;
  return true;
}

bool DecodeBMPBuffer(QV_Bitmap& bitmap, const uint8_t* data, size_t size) {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
  const uint8_t* pixels = nullptr;
  if (!ProbeBMPBuffer(data, size, &width, &height, &depth, &pixels)) return false;
  bitmap.Resize(width, height);
  if (bitmap.data == nullptr) return false;
  const size_t stride = RowStride(width, depth);
  const size_t rowBytes = bitmap.RowBytes();
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* source = pixels + static_cast<size_t>(r) * stride;
    uint8_t* row = bitmap.data + static_cast<size_t>(height - 1 - r) * rowBytes;
    // A 24-bit source row has the bitmap's own byte order and can be copied whole, leaving out its
    // padding.
    if (depth == 24) {
      std::memcpy(row, source, rowBytes);
    } else {
      for (int32_t x = 0; x < width; ++x) {
        row[3 * x] = source[4 * x];
        row[3 * x + 1] = source[4 * x + 1];
        row[3 * x + 2] = source[4 * x + 2];
      }
    }
  }
  return true;
}
