/*
 * Resamples an image at one point as a weighted mean. setCentre derives the support rectangle from
 * the half-widths stored by setHalfWidths, so new half-widths take effect only at the next
 * setCentre. sample then walks the whole-numbered positions in that rectangle and asks weight for
 * each, which multiplies one axisWeight per axis.
 */
#include "scenegraph/filter_kernel_pyramid.h"

#include <cmath>

void QVSG_FILTERKERNEL_PYRAMID::setHalfWidths(float hx, float hy) {
  halfWidthX = hx;
  halfWidthY = hy;
  peak = 1.0f;
}

void QVSG_FILTERKERNEL_PYRAMID::setCentre(float x, float y) {
  centreX = x;
  centreY = y;
  support.set(x - halfWidthX, x + halfWidthX, y - halfWidthY, y + halfWidthY, 0.0f, 0.0f);
}

float QVSG_FILTERKERNEL_PYRAMID::axisWeight(float v, float centre, float low, float high) const {
  const float edge = v > centre ? high : low;
  if (edge == centre) return peak;  // zero half-width: v is the centre itself
  // The line through (centre, peak) and (edge, 0).
  const float slope = (0.0f - peak) / (edge - centre);
  // With centre 10, half-width 2 and peak 1, v = 11 gives edge 12, slope -0.5 and weight -5.5 + 6
  // = 0.5.
  return slope * v + (peak - centre * slope);
}

float QVSG_FILTERKERNEL_PYRAMID::weight(float x, float y) const {
  if (x < support.xmin || x > support.xmax || y < support.ymin || y > support.ymax) return 0.0f;
  return axisWeight(x, centreX, support.xmin, support.xmax) *
         axisWeight(y, centreY, support.ymin, support.ymax);
}

uint8_t* QVSG_FILTERKERNEL_PYRAMID::sample(uint8_t out[3], const uint8_t* pixels, int32_t width,
                                           int32_t height) const {
  auto pixelAt = [&](int32_t x, int32_t y) -> const uint8_t* {
    static const uint8_t kWhite[3] = {255, 255, 255};
    if (pixels == nullptr || x < 0 || y < 0 || x >= width || y >= height) return kWhite;
    return pixels + (static_cast<int64_t>(y) * width + x) * 3;
  };
  // Rounding inwards keeps only whole positions inside the support: 1.5 to 3.5 gives 2 and 3.
  const int32_t x0 = static_cast<int32_t>(std::ceil(support.xmin));
  const int32_t x1 = static_cast<int32_t>(std::floor(support.xmax));
  const int32_t y0 = static_cast<int32_t>(std::ceil(support.ymin));
  const int32_t y1 = static_cast<int32_t>(std::floor(support.ymax));
  float weightSum = 0.0f;
  float sums[3] = {0.0f, 0.0f, 0.0f};
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) {
      const float w = weight(static_cast<float>(x), static_cast<float>(y));
      const uint8_t* p = pixelAt(x, y);
      weightSum += w;
      for (int c = 0; c < 3; ++c) sums[c] += w * static_cast<float>(p[c]);
    }
  }
  // The negated test also catches a NaN sum. A support of 2.25 to 2.75 gives x0 = 3 and x1 = 2, so
  // the loop never runs and the sum stays 0.
  if (!(weightSum > 0.0f)) {
    const uint8_t* p = pixelAt(static_cast<int32_t>(std::floor(centreX + 0.5f)),
                               static_cast<int32_t>(std::floor(centreY + 0.5f)));
    for (int c = 0; c < 3; ++c) out[c] = p[c];
    return out;
  }
  for (int c = 0; c < 3; ++c) {
    const float v = sums[c] / weightSum;
    // The clamp keeps the cast within a byte; the cast drops the fraction, so 127.9 becomes 127.
    out[c] = static_cast<uint8_t>(v <= 0.0f ? 0.0f : (v >= 255.0f ? 255.0f : v));
  }
  return out;
}
