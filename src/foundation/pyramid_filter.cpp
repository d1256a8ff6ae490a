#include "foundation/pyramid_filter.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// The filter's inner step over a line: acc[j] = acc[j] + k * line[j], the
// product and sum formed in double precision and rounded to float. Built
// for wider vector units too; the arithmetic, and so the result, is the
// same in every variant. Not under ThreadSanitizer: the variant is chosen by
// a resolver that the loader runs before the sanitizer's runtime is ready.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
#define QV_FILTER_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QV_FILTER_CLONES
#endif

QV_FILTER_CLONES
void AccumulateBytes(float* acc, const uint8_t* line, size_t n, double k) {
  for (size_t j = 0; j < n; ++j) {
    acc[j] = static_cast<float>(static_cast<double>(acc[j]) + k * line[j]);
  }
}

// QuantiseFiltered over a line of n sums.
void QuantiseLine(const float* sums, uint8_t* out, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  // max(v, 0) yields 0 for a value that is not a number, as the scalar form.
  const __m128 half = _mm_set1_ps(0.5f);
  const __m128 zero = _mm_setzero_ps();
  const __m128 top = _mm_set1_ps(255.0f);
  for (; i + 16 <= n; i += 16) {
    __m128i q[4];
    for (int part = 0; part < 4; ++part) {
      __m128 v = _mm_add_ps(_mm_loadu_ps(sums + i + 4 * part), half);
      v = _mm_min_ps(_mm_max_ps(v, zero), top);
      q[part] = _mm_cvttps_epi32(v);
    }
    const __m128i words = _mm_packs_epi32(q[0], q[1]);
    const __m128i words2 = _mm_packs_epi32(q[2], q[3]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, words2));
  }
#endif
  for (; i < n; ++i) out[i] = QuantiseFiltered(sums[i]);
}

}  // namespace

bool FilterSeparable(const uint8_t* src, int32_t w, int32_t h, int channels, const float* kernel,
                     int32_t taps, int32_t step, uint8_t* out) {
  const int32_t outW = w / step;
  const int32_t outH = h / step;
  if (outW <= 0 || outH <= 0) return true;
  if (taps < 0) taps = 0;
  const int32_t half = taps / 2;
  const size_t ch = static_cast<size_t>(channels);
  const size_t outRow = static_cast<size_t>(outW) * ch;

  // Rows: only the columns that the second pass reads are computed. The
  // extended line is kept per channel and split by position modulo step, so
  // that output column j of tap k reads element j + k / step of phase
  // k % step: every inner loop below walks memory contiguously.
  const size_t extLength = static_cast<size_t>(w) + 2 * static_cast<size_t>(half);
  const size_t phaseLength = extLength / static_cast<size_t>(step) + 1;
  const size_t phases = ch * static_cast<size_t>(step);
  PoolBuffer<uint8_t> rows(outRow * static_cast<size_t>(h));
  PoolBuffer<uint8_t> ext(phases * phaseLength);
  PoolBuffer<float> acc(outRow);
  PoolBuffer<uint8_t> planar(outRow);
  if (!rows.Valid() || !ext.Valid() || !acc.Valid() || !planar.Valid()) return false;

  const size_t shift = step == 2 ? 1 : 0;  // step is 1 or 2
  const size_t phaseMask = static_cast<size_t>(step) - 1;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* line = src + static_cast<size_t>(y) * static_cast<size_t>(w) * ch;
    for (size_t c = 0; c < ch; ++c) {
      for (size_t phase = 0; phase <= phaseMask; ++phase) {
        uint8_t* to = ext.get() + ((c << shift) + phase) * phaseLength;
        for (size_t m = 0; (m << shift) + phase < extLength; ++m) {
          const int32_t i = static_cast<int32_t>((m << shift) + phase) - half;
          const size_t from = static_cast<size_t>(i >= 0 && i < w ? i : MirrorIndex(i, w));
          to[m] = line[from * ch + c];
        }
      }
    }
    std::memset(acc.get(), 0, outRow * sizeof(float));
    for (size_t c = 0; c < ch; ++c) {
      float* a = acc.get() + c * static_cast<size_t>(outW);  // channel c, by column
      for (int32_t k = 0; k < taps; ++k) {
        const uint8_t* l = ext.get() + ((c << shift) + (static_cast<size_t>(k) & phaseMask)) * phaseLength +
                         (static_cast<size_t>(k) >> shift);
        AccumulateBytes(a, l, static_cast<size_t>(outW), kernel[k]);
      }
    }
    // Kept channel by channel: the second pass treats every value alike.
    QuantiseLine(acc.get(), rows.get() + static_cast<size_t>(y) * outRow, outRow);
  }

  // Columns, one output row at a time over whole rows of the first pass.
  for (int32_t r = 0; r < outH; ++r) {
    const int32_t y = r * step;
    std::memset(acc.get(), 0, outRow * sizeof(float));
    for (int32_t k = 0; k < taps; ++k) {
      const uint8_t* from = rows.get() + static_cast<size_t>(MirrorIndex(y - half + k, h)) * outRow;
      AccumulateBytes(acc.get(), from, outRow, kernel[k]);
    }
    QuantiseLine(acc.get(), planar.get(), outRow);
    uint8_t* to = out + static_cast<size_t>(r) * outRow;
    for (size_t c = 0; c < ch; ++c) {
      const uint8_t* from = planar.get() + c * static_cast<size_t>(outW);
      for (int32_t j = 0; j < outW; ++j) to[static_cast<size_t>(j) * ch + c] = from[j];
    }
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
