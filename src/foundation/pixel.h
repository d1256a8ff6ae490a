// One colour pixel and one pixel rectangle, shared by every image type.
#pragma once

#include <cstdint>

// Three bytes in memory order: blue, green, red.
struct QVPixel {
  uint8_t blue;
  uint8_t green;
  uint8_t red;
};
static_assert(sizeof(QVPixel) == 3, "QVPixel is three packed bytes");

// A rectangle with inclusive bounds on both axes: columns x0 .. x1 and rows
// y0 .. y1.
struct QVPixelRect {
  uint32_t x0;
  uint32_t x1;
  uint32_t y0;
  uint32_t y1;
};
