#include "foundation/pyramid_filter.h"

#include <cmath>
#include <cstring>

#include "foundation/int_power.h"
#include "foundation/pool_buffer.h"

int32_t NaturalLevelCount(int32_t minSide, float base) {
  if (minSide < 1 || !(base > 1.0f)) return 1;
  const float numerator = static_cast<float>(std::log(static_cast<double>(minSide)));
  const float denominator = static_cast<float>(std::log(static_cast<double>(base)));
  const double quotient = static_cast<double>(numerator) / static_cast<double>(denominator);
  if (!(quotient >= 0.0 && quotient < 64.0)) return 1;
  return static_cast<int32_t>(quotient) + 1;
}

void MakeGaussianKernel(float offset, float sigma, int32_t taps, float* kernel) {
  const int32_t centre = static_cast<int32_t>(std::floor(taps * 0.5f));
  const float twoPi = 6.2831855f;
  const float scale = sigma * std::sqrt(twoPi);
  const float twoSigmaSquared = 2.0f * IntPower(sigma, 2);
  float sum = 0.0f;
  for (int32_t i = 0; i < taps; ++i) {
    const float d = static_cast<float>(i - centre) - offset;
    kernel[i] = std::exp(-IntPower(d, 2) / twoSigmaSquared) / scale;
    sum += kernel[i];
  }
  if (sum > 0.0f) {
    for (int32_t i = 0; i < taps; ++i) kernel[i] /= sum;
  }
}

bool FilterSeparable(const uint8_t* src, int32_t w, int32_t h, int channels, const float* kernel,
                     int32_t taps, int32_t step, uint8_t* out) {
  const int32_t outW = w / step;
  const int32_t outH = h / step;
  if (outW <= 0 || outH <= 0) return true;
  if (taps < 0) taps = 0;
  const int32_t half = taps / 2;
  const size_t ch = static_cast<size_t>(channels);
  const size_t outRow = static_cast<size_t>(outW) * ch;
  const size_t extPixels = static_cast<size_t>(w) + 2 * static_cast<size_t>(half) + 1;

  // Rows: only the columns that the second pass reads are computed.
  PoolBuffer<uint8_t> rows(outRow * static_cast<size_t>(h));
  PoolBuffer<float> ext(extPixels * ch);
  PoolBuffer<float> acc(outRow);
  if (!rows.Valid() || !ext.Valid() || !acc.Valid()) return false;

  // Each output column j, channel c reads ext[(j * step + k) * ch + c]: for
  // a fixed tap and channel that is a strided walk over ext.
  const size_t stride = static_cast<size_t>(step) * ch;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* line = src + static_cast<size_t>(y) * static_cast<size_t>(w) * ch;
    for (int32_t e = 0; e < w + 2 * half; ++e) {
      const uint8_t* p = line + static_cast<size_t>(MirrorIndex(e - half, w)) * ch;
      for (size_t c = 0; c < ch; ++c) ext[static_cast<size_t>(e) * ch + c] = p[c];
    }
    std::memset(acc.get(), 0, outRow * sizeof(float));
    for (int32_t k = 0; k < taps; ++k) {
      for (size_t c = 0; c < ch; ++c) {
        // Channel c of every output column, strided in acc by ch.
        float* a = acc.get() + c;
        const float* l = ext.get() + static_cast<size_t>(k) * ch + c;
        const double kd = kernel[k];
        for (int32_t j = 0; j < outW; ++j) {
          a[j * ch] = static_cast<float>(static_cast<double>(a[j * ch]) + kd * l[j * stride]);
        }
      }
    }
    uint8_t* to = rows.get() + static_cast<size_t>(y) * outRow;
    for (size_t i = 0; i < outRow; ++i) to[i] = QuantiseFiltered(acc[i]);
  }

  // Columns, one output row at a time over whole rows of the first pass.
  for (int32_t r = 0; r < outH; ++r) {
    const int32_t y = r * step;
    std::memset(acc.get(), 0, outRow * sizeof(float));
    for (int32_t k = 0; k < taps; ++k) {
      const uint8_t* from = rows.get() + static_cast<size_t>(MirrorIndex(y - half + k, h)) * outRow;
      float* a = acc.get();
      const double kd = kernel[k];
      for (size_t i = 0; i < outRow; ++i) {
        a[i] = static_cast<float>(static_cast<double>(a[i]) + kd * from[i]);
      }
    }
    uint8_t* to = out + static_cast<size_t>(r) * outRow;
    for (size_t i = 0; i < outRow; ++i) to[i] = QuantiseFiltered(acc[i]);
  }
  return true;
}

void PadToEven(const uint8_t* src, int32_t w, int32_t h, int channels, uint8_t* dst) {
  const int32_t w2 = w + (w & 1);
  const int32_t h2 = h + (h & 1);
  const size_t ch = static_cast<size_t>(channels);
  const size_t srcRow = static_cast<size_t>(w) * ch;
  const size_t dstRow = static_cast<size_t>(w2) * ch;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* to = dst + static_cast<size_t>(y) * dstRow;
    std::memcpy(to, src + static_cast<size_t>(y) * srcRow, srcRow);
    if (w2 != w) std::memcpy(to + srcRow, to + srcRow - ch, ch);
  }
  if (h2 != h && h > 0) {
    std::memcpy(dst + static_cast<size_t>(h) * dstRow, dst + static_cast<size_t>(h - 1) * dstRow,
                dstRow);
  }
}
