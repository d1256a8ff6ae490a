// Pictures for the colour tests: a skin-coloured disc on blue.
#pragma once

#include <cmath>
#include <cstdint>

#include "foundation/bitmap.h"

namespace qvzep_test {

inline constexpr uint8_t kSkin[3] = {224, 172, 140};  // R, G, B
inline constexpr uint8_t kBlue[3] = {40, 70, 200};

// A skin disc with a little deterministic texture on a blue background.
inline QV_Bitmap SkinDisc(int32_t w, int32_t h, float cx, float cy, float radius) {
  QV_Bitmap image(w, h);
  uint32_t state = 12345;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      const int32_t noise = static_cast<int32_t>((state >> 24) % 7) - 3;
      const bool skin = std::hypot(x - cx, y - cy) <= radius;
      const uint8_t* c = skin ? kSkin : kBlue;
      image.SetPixel(x, y, QVPixel{static_cast<uint8_t>(c[2] + noise),
                                   static_cast<uint8_t>(c[1] + noise),
                                   static_cast<uint8_t>(c[0] + noise)});
    }
  }
  return image;
}

}  // namespace qvzep_test
