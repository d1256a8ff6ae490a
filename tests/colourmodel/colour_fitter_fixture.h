// A fitter that borrows a one-level pyramid of a picture of the test's own.
#pragma once

#include <cstdint>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/gaussian_pyramid.h"

namespace qvzep_test {

inline QVPixel Rgb(int32_t r, int32_t g, int32_t b) {
  return QVPixel{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)};
}

struct FitterOnPicture {
  QV_GaussianPyramid pyramid;
  ZEPColourModelFitter fitter;
  explicit FitterOnPicture(const QV_Bitmap& picture) {
    ClearErrorState();
    pyramid.SetSourceCopy(picture);
    pyramid.SetMaxLevels(1);
    pyramid.BuildLevels(false);
    fitter.pyramid = &pyramid;
  }
  ~FitterOnPicture() { ClearErrorState(); }
};

// A picture of one colour.
inline QV_Bitmap Plain(int32_t w, int32_t h, QVPixel colour) {
  QV_Bitmap image(w, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) image.SetPixel(x, y, colour);
  }
  return image;
}

}  // namespace qvzep_test
