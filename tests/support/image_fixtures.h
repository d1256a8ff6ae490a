// Procedural test images and small helpers for image tests and benchmarks.
// Header only, so the benchmark programs can use it too.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"

namespace qvzep_test {

// Small deterministic generator (xorshift32), so images look the same on
// every machine.
class PixelNoise {
 public:
  explicit PixelNoise(uint32_t seed) : state_(seed == 0 ? 0x9e3779b9u : seed) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  uint8_t Byte() { return static_cast<uint8_t>(Next() >> 24); }

 private:
  uint32_t state_;
};

// Every byte drawn from the generator.
inline QV_Bitmap MakeNoiseBitmap(int32_t width, int32_t height, uint32_t seed) {
  QV_Bitmap b(width, height);
  PixelNoise noise(seed);
  for (size_t i = 0; i < b.ByteCount(); ++i) b.data[i] = noise.Byte();
  return b;
}

inline QV_AlphaBitmap* NewNoiseAlpha(int32_t width, int32_t height, uint32_t seed) {
  auto* a = new QV_AlphaBitmap(width, height);
  PixelNoise noise(seed);
  for (size_t i = 0; i < a->ByteCount(); ++i) a->data[i] = noise.Byte();
  return a;
}

// A photograph-like scene: a lit background gradient, a skin-toned oval
// "face" with soft shading, two dark "eyes", and a little sensor noise.
inline QV_Bitmap MakePhotoBitmap(int32_t width, int32_t height, uint32_t seed = 1) {
  QV_Bitmap b(width, height);
  PixelNoise noise(seed);
  const double cx = width * 0.5, cy = height * 0.45;
  const double rx = width * 0.28, ry = height * 0.36;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / (width > 1 ? width - 1 : 1);
      const double v = static_cast<double>(y) / (height > 1 ? height - 1 : 1);
      double r = 60 + 120 * v, g = 90 + 80 * u, bl = 150 - 60 * v + 30 * std::sin(6 * u);
      const double dx = (x - cx) / rx, dy = (y - cy) / ry;
      const double d = dx * dx + dy * dy;
      if (d < 1.0) {
        const double shade = 1.0 - 0.35 * d;
        r = 225 * shade;
        g = 180 * shade;
        bl = 150 * shade;
        for (int eye = -1; eye <= 1; eye += 2) {
          const double ex = (x - (cx + eye * rx * 0.4)) / (rx * 0.15);
          const double ey = (y - (cy - ry * 0.15)) / (ry * 0.07);
          if (ex * ex + ey * ey < 1.0) r = g = bl = 40;
        }
      }
      const int n = static_cast<int>(noise.Next() % 7) - 3;
      auto clamp = [](double c) {
        return static_cast<uint8_t>(c < 0 ? 0 : (c > 255 ? 255 : c));
      };
      uint8_t* p = b.data + (static_cast<size_t>(y) * width + x) * 3;
      p[0] = clamp(bl + n);
      p[1] = clamp(g + n);
      p[2] = clamp(r + n);
    }
  }
  return b;
}

inline std::vector<uint8_t> BitmapBytes(const QV_Bitmap& b) {
  return std::vector<uint8_t>(b.data, b.data + b.ByteCount());
}

inline std::vector<uint8_t> AlphaBytes(const QV_AlphaBitmap& a) {
  return std::vector<uint8_t>(a.data, a.data + a.ByteCount());
}

// Peak signal-to-noise ratio in dB over all bytes of two same-size bitmaps.
inline double Psnr(const QV_Bitmap& a, const QV_Bitmap& b) {
  double sum = 0;
  const size_t n = a.ByteCount();
  for (size_t i = 0; i < n; ++i) {
    const double d = static_cast<double>(a.data[i]) - b.data[i];
    sum += d * d;
  }
  if (sum == 0) return INFINITY;
  return 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(n)));
}

// The code a CoreException thrown by fn carries, or -1 when nothing is thrown.
inline int32_t CaughtCode(const std::function<void()>& fn) {
  try {
    fn();
  } catch (CoreException e) {
    return static_cast<int32_t>(e);
  }
  return -1;
}

}  // namespace qvzep_test
