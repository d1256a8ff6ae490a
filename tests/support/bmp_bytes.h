// A BMP file image in memory (bottom-up rows padded to 4 bytes, pixel data
// at byte 54) for tests of photos given as BMP.
#pragma once

#include <cstdint>
#include <vector>

namespace qvzep_test {

// Pixel (x, y) gets blue x, green y, red 200; bits per pixel 24 or 32.
inline std::vector<uint8_t> MakeBmpBytes(int32_t width, int32_t height, int bitsPerPixel = 24) {
  const int bytesPerPixel = bitsPerPixel / 8;
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * bytesPerPixel + 3u) & ~3u;
  const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(height);
  std::vector<uint8_t> b(54 + pixelBytes, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  b[26] = 1;
  b[28] = static_cast<uint8_t>(bitsPerPixel);
  put32(34, pixelBytes);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = b.data() + 54 + rowBytes * static_cast<uint32_t>(height - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      row[x * bytesPerPixel + 0] = static_cast<uint8_t>(x);
      row[x * bytesPerPixel + 1] = static_cast<uint8_t>(y);
      row[x * bytesPerPixel + 2] = 200;
    }
  }
  return b;
}

}  // namespace qvzep_test
