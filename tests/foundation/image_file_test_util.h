// Encoders of BMP and TGA bytes for the image-file tests, written from the
// file formats, independent of the library's readers and writer.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"

namespace qvzep_test {

inline void PutLe(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A BMP of 24 or 32 bits a pixel, rows bottom-up; 24-bit rows padded with
// `pad` bytes to a multiple of 4.
inline std::vector<uint8_t> EncodeBmp(const QV_Bitmap& b, int depth = 24, char m0 = 'B',
                                      char m1 = 'M', uint8_t pad = 0, uint32_t dataOffset = 54) {
  const size_t w = static_cast<size_t>(b.width);
  const size_t stride = depth == 32 ? w * 4 : w * 3 + w % 4;
  std::vector<uint8_t> out(54 + stride * static_cast<size_t>(b.height), pad);
  out[0] = static_cast<uint8_t>(m0);
  out[1] = static_cast<uint8_t>(m1);
  PutLe(out, 2, static_cast<uint32_t>(out.size()), 4);
  PutLe(out, 6, 0, 4);
  PutLe(out, 10, dataOffset, 4);
  PutLe(out, 14, 40, 4);
  PutLe(out, 18, static_cast<uint32_t>(b.width), 4);
  PutLe(out, 22, static_cast<uint32_t>(b.height), 4);
  PutLe(out, 26, 1, 2);
  PutLe(out, 28, static_cast<uint32_t>(depth), 2);
  for (size_t i = 30; i < 54; ++i) out[i] = 0;
  for (int32_t y = 0; y < b.height; ++y) {
    uint8_t* row = &out[54 + static_cast<size_t>(b.height - 1 - y) * stride];
    for (size_t x = 0; x < w; ++x) {
      const uint8_t* p = b.PixelAt(static_cast<int32_t>(x), y);
      uint8_t* q = row + x * (depth / 8);
      q[0] = p[0];
      q[1] = p[1];
      q[2] = p[2];
      if (depth == 32) q[3] = static_cast<uint8_t>(0xa5 ^ x);
    }
  }
  return out;
}

// An uncompressed 32-bit TGA (type 2, or another type byte), bottom-up unless
// topDown, with an image ID of idLength bytes.
inline std::vector<uint8_t> EncodeTga(const QV_Bitmap& colour, const QV_AlphaBitmap& alpha,
                                      uint8_t type = 2, bool topDown = false,
                                      uint8_t idLength = 0) {
  const size_t w = static_cast<size_t>(colour.width);
  const size_t h = static_cast<size_t>(colour.height);
  std::vector<uint8_t> out(18 + idLength + w * h * 4, 0);
  out[0] = idLength;
  out[2] = type;
  PutLe(out, 12, static_cast<uint32_t>(w), 2);
  PutLe(out, 14, static_cast<uint32_t>(h), 2);
  out[16] = 32;
  out[17] = static_cast<uint8_t>(8 | (topDown ? 0x20 : 0));
  for (size_t i = 0; i < idLength; ++i) out[18 + i] = static_cast<uint8_t>('i');
  for (size_t r = 0; r < h; ++r) {
    const size_t y = topDown ? r : h - 1 - r;
    for (size_t k = 0; k < w; ++k) {
      const uint8_t* p = colour.PixelAt(static_cast<int32_t>(k), static_cast<int32_t>(y));
      uint8_t* q = &out[18 + idLength + (r * w + k) * 4];
      q[0] = p[0];
      q[1] = p[1];
      q[2] = p[2];
      q[3] = alpha.data[y * w + k];
    }
  }
  return out;
}

inline std::vector<uint8_t> Pixels(const QV_Bitmap& b) {
  return b.data == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t>(b.data, b.data + b.ByteCount());
}
inline std::vector<uint8_t> Pixels(const QV_AlphaBitmap& a) {
  return a.data == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t>(a.data, a.data + a.ByteCount());
}

}  // namespace qvzep_test
