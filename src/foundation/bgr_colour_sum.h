// Sum and mean of blue-green-red pixels.
#pragma once

#include <cstdint>

struct BgrColourSum {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
  int64_t count = 0;

  // Adds one pixel given as blue, green, red bytes.
  void Add(const uint8_t* bgr) {
    blue += bgr[0];
    green += bgr[1];
    red += bgr[2];
    ++count;
  }

  // The mean colour in any type with float members red, green and blue;
  // `empty` when no pixel was added.
  template <typename Colour>
  Colour MeanOr(Colour empty) const {
    if (count == 0) return empty;
    const double n = static_cast<double>(count);
    empty.red = static_cast<float>(red / n);
    empty.green = static_cast<float>(green / n);
    empty.blue = static_cast<float>(blue / n);
    return empty;
  }
};
