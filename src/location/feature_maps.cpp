/*
 * Turns a grey image into byte maps of edge direction, local rank and edge strength, averages a
 * colour image into a grey map, and picks the pyramid levels for a window search. Each map
 * function sizes and clears its output first, then writes the pixels its operator reaches, so the
 * others keep 0. The two edge maps share one Sobel loop and differ only in the function that turns
 * the two responses into a byte. No state is kept between calls, so the functions can run in any
 * order.
 */
#include "location/feature_maps.h"

#include <cmath>
#include <cstdlib>

#include "foundation/elementary_functions.h"

namespace {

void StartMap(int32_t width, int32_t height, QV_Bitmap& out) {
  out.Resize(width, height);
  if (out.data != nullptr) out.Fill(0);
}

void PutValue(QV_Bitmap& out, int32_t x, int32_t y, uint8_t v) {
  // Rows follow each other without padding, 3 bytes per pixel. The casts keep the product from
  // overflowing 32 bits; the caller keeps x and y in range.
  uint8_t* p = out.data + (static_cast<size_t>(y) * static_cast<size_t>(out.width) +
                           static_cast<size_t>(x)) * 3;
  p[0] = p[1] = p[2] = v;
}

// Horizontal (right minus left) and vertical (top minus bottom) Sobel
// responses at an inner pixel, summed in single precision.
void Sobel(const QVGreyBitmapFloat& g, int32_t x, int32_t y, float* gx, float* gu) {
  // Reads all eight neighbours, so x must lie in 1..width-2 and y in 1..height-2.
  const float* above = g.data + static_cast<size_t>(y - 1) * g.width + x;
  const float* row = g.data + static_cast<size_t>(y) * g.width + x;
  const float* below = g.data + static_cast<size_t>(y + 1) * g.width + x;
  *gx = ((above[1] - above[-1]) + 2.0f * (row[1] - row[-1])) + (below[1] - below[-1]);
  *gu = ((above[-1] + 2.0f * above[0]) + above[1]) - ((below[-1] + 2.0f * below[0]) + below[1]);
}

bool HasGrey(const QVGreyBitmapFloat& g) { return g.data != nullptr && g.width > 0 && g.height > 0; }

// A map of the value of the two Sobel responses at every inner pixel.
template <typename Value>
void SobelMap(const QVGreyBitmapFloat& grey, QV_Bitmap& out, Value value) {
  StartMap(grey.width, grey.height, out);
  if (!HasGrey(grey) || out.data == nullptr) return;
  // An image under 3 pixels wide or high gives no inner pixel, and its map stays 0.
  for (int32_t y = 1; y <= grey.height - 2; ++y) {
    for (int32_t x = 1; x <= grey.width - 2; ++x) {
      float gx, gu;
      Sobel(grey, x, y, &gx, &gu);
      PutValue(out, x, y, value(gx, gu));
    }
  }
}

}  // namespace

void OrientationMap(const QVGreyBitmapFloat& grey, QV_Bitmap& out) {
  SobelMap(grey, out, [](float gx, float gu) -> uint8_t {
    const bool weak = std::fabs(gx) < 1.0f && std::fabs(gu) < 1.0f;
    // Comparisons with NaN are false, so NaN needs its own test. A strong response with gu = 0,
    // such as gx = 200, still counts as having no orientation.
    if (std::fabs(gu) < 0.001f || weak || std::isnan(gx) || std::isnan(gu)) return kNoOrientation;
    // Turning the vector by half a circle gives opposite gradients the same value and keeps the
    // angle in 0..pi.
    if (gu < 0.0f) {
      gu = -gu;
      gx = -gx;
    }
    const double a = qvmath::Atan2(static_cast<double>(gu), static_cast<double>(gx));
    const double scaled = a * 2.0 / 6.2831854820251465 * 255.0;
    // The cap at 254 keeps 255 free for kNoOrientation. An angle of pi / 2 gives 127.
    return scaled >= 254.0 ? 254 : scaled < 0.0 ? 0 : static_cast<uint8_t>(scaled);
  });
}

void RankTransformMap(const QVGreyBitmapFloat& grey, QV_Bitmap& out) {
  StartMap(grey.width, grey.height, out);
  if (!HasGrey(grey) || out.data == nullptr) return;
  for (int32_t y = 4; y <= grey.height - 5; ++y) {
    for (int32_t x = 4; x <= grey.width - 5; ++x) {
      const float centre = grey.data[static_cast<size_t>(y) * grey.width + x];
      int32_t less = 0, greater = 0;
      for (int32_t v = y - 4; v <= y + 4; ++v) {
        const float* row = grey.data + static_cast<size_t>(v) * grey.width;
        for (int32_t u = x - 4; u <= x + 4; ++u) {
          if (row[u] < centre) ++less;
          else if (row[u] > centre) ++greater;
        }
      }
      // Equal neighbours and the centre itself count on neither side. A flat patch gives 40, a
      // centre above all 80 neighbours 80, one below them all 0.
      const int32_t value = (less - greater + 81) / 2;
      PutValue(out, x, y, static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value));
    }
  }
}

void GradientMagnitudeMap(const QVGreyBitmapFloat& grey, QV_Bitmap& out) {
  SobelMap(grey, out, [](float gx, float gu) -> uint8_t {
    const float m = std::sqrt(gx * gx + gu * gu);
    // A NaN magnitude fails both comparisons and becomes 0.
    return m >= 254.0f ? 254 : m > 0.0f ? static_cast<uint8_t>(m) : 0;
  });
}

void MeanGreyMap(const QV_Bitmap& image, QV_Bitmap& out) {
  StartMap(image.width, image.height, out);
  if (image.data == nullptr || out.data == nullptr) return;
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      const uint8_t* p = image.PixelAt(x, y);
      const float g = static_cast<float>((static_cast<double>(p[0]) + p[1] + p[2]) / 3.0);
      PutValue(out, x, y, static_cast<uint8_t>(g >= 255.0f ? 255.0f : g));
    }
  }
}

void ChooseSearchLevels(int32_t height, int32_t window, int32_t target, double factor,
                        int32_t* coarsest, int32_t* finest) {
  *coarsest = 0;
  *finest = 0;
  // A factor of 1 or less would never shrink the height, so the loop would not end; the negated
  // test also rejects NaN.
  if (height <= window || !(factor > 1.0)) return;
  int32_t level = 0;
  int32_t levelHeight = height;
  int32_t best = 0;
  int64_t bestGap = std::llabs(static_cast<long long>(height) - target);
  for (;;) {
    // Height 400, window 66, target 264 and factor 1.26 give 317, 251, 199, 157, 124, 98, 77, then
    // 61, which stops the loop: coarsest is 7 and finest is 2, for 251.
    const int32_t next = static_cast<int32_t>(static_cast<double>(levelHeight) / factor);
    if (next <= window) break;
    ++level;
    levelHeight = next;
    const int64_t gap = std::llabs(static_cast<long long>(levelHeight) - target);
    if (gap < bestGap) {
      bestGap = gap;
      best = level;
    }
  }
  if (level >= 1) {
    *coarsest = level;
    *finest = best;
  }
}

void ChooseFaceLevels(const QV_Bitmap& photo, int32_t* coarsest, int32_t* finest, float factor) {
  ChooseSearchLevels(photo.height, 66, 264, factor, coarsest, finest);
}

void ChooseProfileLevels(const QV_Bitmap& photo, int32_t* coarsest, int32_t* finest,
                         float factor) {
  ChooseSearchLevels(photo.height, 86, 232, factor, coarsest, finest);
}
