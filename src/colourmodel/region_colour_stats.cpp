// Mean and spread of the colour of a box of a pyramid level.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "colourmodel/cluster_training.h"
#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"

ZEPColourModelFitter::ColourStats ZEPColourModelFitter::RegionColourStats(int32_t x0, int32_t y0,
                                                                          int32_t x1, int32_t y1,
                                                                          int32_t level) const {
  const QV_Bitmap& image = PyramidLevel(pyramid, level);

  // Up to 2^64 - 2^33 + 1 positions: unsigned 64-bit.
  const uint64_t n = x1 < x0 || y1 < y0
                         ? 0
                         : static_cast<uint64_t>(int64_t{x1} - x0 + 1) *
                               static_cast<uint64_t>(int64_t{y1} - y0 + 1);
  if (n == 0) return ColourStats{100.0f, 50.0f, 1.0f, 10.0f, 10.0f, 10.0f};
  // The part of the box inside the image is visited; the rest is white and
  // counted without a visit.
  const int32_t ix0 = std::max(x0, 0), iy0 = std::max(y0, 0);
  const int32_t ix1 = std::min(x1, image.width - 1), iy1 = std::min(y1, image.height - 1);
  const int64_t inside =
      ix1 < ix0 || iy1 < iy0 ? 0 : (int64_t{ix1} - ix0 + 1) * (int64_t{iy1} - iy0 + 1);
  const uint64_t outside = n - static_cast<uint64_t>(inside);

  int64_t sums[3] = {0, 0, 0};
  for (int32_t y = iy0; inside > 0 && y <= iy1; ++y) {
    for (int32_t x = ix0; x <= ix1; ++x) {
      const uint8_t* p = image.PixelAt(x, y);
      sums[0] += p[2];
      sums[1] += p[1];
      sums[2] += p[0];
    }
  }
  // mean = int((sum inside + 255 outside) / n) = 255 - ceil(deficit / n),
  // deficit = 255 inside - sum inside: no sum of the box is formed.
  int64_t means[3];
  for (int32_t i = 0; i < 3; ++i) {
    const uint64_t deficit = static_cast<uint64_t>(255 * inside - sums[i]);
    means[i] = 255 - static_cast<int64_t>(deficit == 0 ? 0 : (deficit - 1) / n + 1);
  }
  float squares[3] = {0.0f, 0.0f, 0.0f};
  for (int32_t y = iy0; inside > 0 && y <= iy1; ++y) {
    for (int32_t x = ix0; x <= ix1; ++x) {
      const uint8_t* p = image.PixelAt(x, y);
      const int64_t c[3] = {p[2], p[1], p[0]};
      for (int32_t i = 0; i < 3; ++i) {
        const float d = static_cast<float>(c[i] - means[i]);
        squares[i] += d * d;
      }
    }
  }
  for (int32_t i = 0; i < 3; ++i) {
    const float d = static_cast<float>(255 - means[i]);
    squares[i] += static_cast<float>(outside) * (d * d);
  }
  ColourStats s;
  s.meanR = static_cast<float>(means[0]);
  s.meanG = static_cast<float>(means[1]);
  s.meanB = static_cast<float>(means[2]);
  // One pixel has no spread (n - 1 = 0).
  const float divisor = static_cast<float>(n - 1);
  s.devR = n > 1 ? std::sqrt(squares[0] / divisor) : 0.0f;
  s.devG = n > 1 ? std::sqrt(squares[1] / divisor) : 0.0f;
  s.devB = n > 1 ? std::sqrt(squares[2] / divisor) : 0.0f;
  return s;
}
