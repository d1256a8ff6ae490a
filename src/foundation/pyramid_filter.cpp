#include "foundation/pyramid_filter.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "foundation/cpu_variants.h"
#include "foundation/elementary_functions.h"
#include "foundation/int_power.h"
#include "foundation/pool_buffer.h"

int32_t NaturalLevelCount(int32_t minSide, float base) {
  if (minSide < 1 || !(base > 1.0f)) return 1;
  const float numerator = static_cast<float>(qvmath::Log(static_cast<double>(minSide)));
  const float denominator = static_cast<float>(qvmath::Log(static_cast<double>(base)));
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
    kernel[i] = qvmath::Exp(-IntPower(d, 2) / twoSigmaSquared) / scale;
    sum += kernel[i];
  }
  if (sum > 0.0f) {
    for (int32_t i = 0; i < taps; ++i) kernel[i] /= sum;
  }
}

namespace {

#if QV_CPU_VARIANTS
#define QV_FILTER_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QV_FILTER_CLONES
#endif

// --- The general filter, for every kernel ------------------------------------------

// The filter's inner step over a line: acc[j] = acc[j] + k * line[j], the
// product and sum formed in double precision and rounded to float. The
// arithmetic, and so the result, is the same in every variant.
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

// Works for every kernel: each line's sums are built tap by tap over a whole
// line of float accumulators.
bool FilterSeparableGeneral(const uint8_t* src, int32_t w, int32_t h, int channels,
                            const float* kernel, int32_t taps, int32_t step, uint8_t* out) {
  const int32_t outW = w / step;
  const int32_t outH = h / step;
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

// --- The filter for kernels of ordinary weights ----------------------------------------
//
// With byte inputs, every nonzero weight of magnitude at least 2^-21 and the
// weights' magnitudes summing to at most 2, each term k x is a multiple of
// 2^-44 and every partial sum lies below 2^9 in magnitude, so
// double(acc) + double(k) x is exact in double precision: rounding it to float
// is then the same as one float fused multiply-add, fma(k, x, acc). Such
// kernels take the path below, whose wide variant uses fused multiply-adds.

bool OrdinaryWeights(const float* kernel, int32_t taps) {
  if (taps <= 0) return false;
  double total = 0.0;
  for (int32_t t = 0; t < taps; ++t) {
    const float k = kernel[t];
    if (!std::isfinite(k)) return false;
    if (k != 0.0f && std::fabs(k) < 0x1p-21f) return false;
    total += std::fabs(static_cast<double>(k));
  }
  return total <= 2.0;
}

#if QV_CPU_VARIANTS
// FilterTaps for the sums e0 .. n - 1, one at a time (the wide variants'
// last few).
void FilterTapsOneByOne(const uint8_t* const* srcs, const float* k, int32_t taps, size_t e0,
                        size_t n, uint8_t* out) {
  for (size_t e = e0; e < n; ++e) {
    float acc = 0.0f;
    for (int32_t t = 0; t < taps; ++t) {
      acc = static_cast<float>(static_cast<double>(acc) + static_cast<double>(k[t]) * srcs[t][e]);
    }
    out[e] = QuantiseFiltered(acc);
  }
}
#endif

// Extra bytes after each work line, for whole-vector stores past its end.
constexpr size_t kLineSlack = 32;

}  // namespace

// Variants chosen through the resolver have external linkage, which every
// compiler accepts for multiversioned functions without complaint.
namespace qv_pyramid_filter_variants {

// out[e] = QuantiseFiltered(sum over t of k[t] srcs[t][e]), the sum taken in
// tap order, for e = 0 .. n - 1.
#if QV_CPU_VARIANTS
__attribute__((target("default")))
#endif
void FilterTaps(const uint8_t* const* srcs, const float* k, int32_t taps, size_t n, uint8_t* out) {
  // A stretch of sums at a time, tap by tap over the stretch.
  constexpr size_t kStretch = 256;
  float acc[kStretch];
  for (size_t e0 = 0; e0 < n; e0 += kStretch) {
    const size_t m = n - e0 < kStretch ? n - e0 : kStretch;
    for (size_t e = 0; e < m; ++e) acc[e] = 0.0f;
    for (int32_t t = 0; t < taps; ++t) {
      AccumulateBytes(acc, srcs[t] + e0, m, static_cast<double>(k[t]));
    }
    QuantiseLine(acc, out + e0, m);
  }
}

// Splits a line of pixels of ch bytes into its even and its odd pixels.
#if QV_CPU_VARIANTS
__attribute__((target("default")))
#endif
void SplitParity(const uint8_t* line, size_t pixels, size_t ch, uint8_t* even, uint8_t* odd) {
  for (size_t p = 0; p < pixels; ++p) {
    uint8_t* to = (p & 1) ? odd + (p >> 1) * ch : even + (p >> 1) * ch;
    for (size_t c = 0; c < ch; ++c) to[c] = line[p * ch + c];
  }
}

#if QV_CPU_VARIANTS
__attribute__((target("avx2,fma"), always_inline)) inline __m128i Load8(const uint8_t* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

__attribute__((target("avx2,fma")))
void FilterTaps(const uint8_t* const* srcs, const float* k, int32_t taps, size_t n, uint8_t* out) {
  const __m256 half = _mm256_set1_ps(0.5f);
  const __m256 zero = _mm256_setzero_ps();
  const __m256 top = _mm256_set1_ps(255.0f);
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  size_t e = 0;
  for (; e + 32 <= n; e += 32) {
    __m256 a0 = zero, a1 = zero, a2 = zero, a3 = zero;
    for (int32_t t = 0; t < taps; ++t) {
      const __m256 kt = _mm256_broadcast_ss(k + t);
      const uint8_t* from = srcs[t] + e;
      a0 = _mm256_fmadd_ps(kt, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(Load8(from))), a0);
      a1 = _mm256_fmadd_ps(kt, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(Load8(from + 8))), a1);
      a2 = _mm256_fmadd_ps(kt, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(Load8(from + 16))), a2);
      a3 = _mm256_fmadd_ps(kt, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(Load8(from + 24))), a3);
    }
    // QuantiseFiltered: max(v, 0) gives 0 for a value that is not a number.
    const __m256i q0 = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(_mm256_add_ps(a0, half), zero), top));
    const __m256i q1 = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(_mm256_add_ps(a1, half), zero), top));
    const __m256i q2 = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(_mm256_add_ps(a2, half), zero), top));
    const __m256i q3 = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(_mm256_add_ps(a3, half), zero), top));
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(q0, q1), _mm256_packs_epi32(q2, q3));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + e), _mm256_permutevar8x32_epi32(bytes, order));
  }
  FilterTapsOneByOne(srcs, k, taps, e, n, out);
}

// Sixteen lanes: 64 sums a step, then 16, then one at a time. GCC 12's
// intrinsics start their results from an undefined register, which it then
// reports as maybe uninitialised (clang has no such warning).
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
__attribute__((target("avx512f"), always_inline)) inline __m512 TapTerms(const uint8_t* p) {
  return _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
}

// QuantiseFiltered of 16 sums into 16 bytes: max(v, 0) gives 0 for a value
// that is not a number, and the clamped values fit a byte.
__attribute__((target("avx512f"), always_inline)) inline void StoreQuantised(__m512 sum, uint8_t* to) {
  const __m512 v = _mm512_min_ps(
      _mm512_max_ps(_mm512_add_ps(sum, _mm512_set1_ps(0.5f)), _mm512_setzero_ps()),
      _mm512_set1_ps(255.0f));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm512_cvtepi32_epi8(_mm512_cvttps_epi32(v)));
}

__attribute__((target("avx512f")))
void FilterTaps(const uint8_t* const* srcs, const float* k, int32_t taps, size_t n, uint8_t* out) {
  size_t e = 0;
  for (; e + 64 <= n; e += 64) {
    __m512 a0 = _mm512_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    for (int32_t t = 0; t < taps; ++t) {
      const __m512 kt = _mm512_set1_ps(k[t]);
      const uint8_t* from = srcs[t] + e;
      a0 = _mm512_fmadd_ps(kt, TapTerms(from), a0);
      a1 = _mm512_fmadd_ps(kt, TapTerms(from + 16), a1);
      a2 = _mm512_fmadd_ps(kt, TapTerms(from + 32), a2);
      a3 = _mm512_fmadd_ps(kt, TapTerms(from + 48), a3);
    }
    StoreQuantised(a0, out + e);
    StoreQuantised(a1, out + e + 16);
    StoreQuantised(a2, out + e + 32);
    StoreQuantised(a3, out + e + 48);
  }
  for (; e + 16 <= n; e += 16) {
    __m512 a0 = _mm512_setzero_ps();
    for (int32_t t = 0; t < taps; ++t) a0 = _mm512_fmadd_ps(_mm512_set1_ps(k[t]), TapTerms(srcs[t] + e), a0);
    StoreQuantised(a0, out + e);
  }
  FilterTapsOneByOne(srcs, k, taps, e, n, out);
}
#pragma GCC diagnostic pop

// Writes up to 8 bytes past the ends of even and odd; reads only the line.
__attribute__((target("avx2,fma")))
void SplitParity(const uint8_t* line, size_t pixels, size_t ch, uint8_t* even, uint8_t* odd) {
  size_t p = 0;
  if (ch == 3) {
    // Four pixels (12 bytes) a step: even ones to the low 6 bytes, odd ones
    // to the next 6. The 16-byte load reaches 4 bytes further, which must
    // still lie in the line.
    const __m128i mask = _mm_setr_epi8(0, 1, 2, 6, 7, 8, 3, 4, 5, 9, 10, 11, 12, 13, 14, 15);
    for (; p + 6 <= pixels; p += 4) {
      // The image is read once, row after row; asking for it 4 KiB ahead
      // keeps the loads from waiting on memory.
      _mm_prefetch(reinterpret_cast<const char*>(line + p * 3 + 4096), _MM_HINT_T0);
      const __m128i v = _mm_shuffle_epi8(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + p * 3)), mask);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(even + (p >> 1) * 3), v);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(odd + (p >> 1) * 3), _mm_srli_si128(v, 6));
    }
  } else if (ch == 1) {
    const __m128i mask = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    for (; p + 16 <= pixels; p += 16) {
      const __m128i v =
          _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + p)), mask);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(even + (p >> 1)), v);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(odd + (p >> 1)), _mm_srli_si128(v, 8));
    }
  }
  for (; p < pixels; ++p) {
    uint8_t* to = (p & 1) ? odd + (p >> 1) * ch : even + (p >> 1) * ch;
    for (size_t c = 0; c < ch; ++c) to[c] = line[p * ch + c];
  }
}
#endif

}  // namespace qv_pyramid_filter_variants

namespace {

using qv_pyramid_filter_variants::FilterTaps;
using qv_pyramid_filter_variants::SplitParity;

// Both passes keep pixels interleaved. Each row of the first pass is filtered
// from the row extended by its mirrored borders (split into even and odd
// pixels when every second column is wanted, so that every tap reads a
// contiguous run), into a ring of rows that the second pass reads.
bool FilterSeparableOrdinary(const uint8_t* src, int32_t w, int32_t h, int channels,
                             const float* kernel, int32_t taps, int32_t step, uint8_t* out) {
  const int32_t outW = w / step;
  const int32_t outH = h / step;
  const int32_t half = taps / 2;
  const size_t ch = static_cast<size_t>(channels);
  const size_t rowBytes = static_cast<size_t>(w) * ch;
  const size_t outRow = static_cast<size_t>(outW) * ch;
  const size_t extPixels = static_cast<size_t>(w) + 2 * static_cast<size_t>(half);
  const size_t phasePixels = extPixels / 2 + 1;
  const size_t ringRows = static_cast<size_t>(taps);

  PoolBuffer<uint8_t> ext(step == 1 ? extPixels * ch + kLineSlack : 0);
  PoolBuffer<uint8_t> phases(step == 2 ? 2 * (phasePixels * ch + kLineSlack) : 0);
  PoolBuffer<uint8_t> ring(ringRows * outRow);
  PoolBuffer<const uint8_t*> srcs(static_cast<size_t>(taps));
  if (!ext.Valid() || !phases.Valid() || !ring.Valid() || !srcs.Valid()) return false;
  uint8_t* even = phases.get();
  uint8_t* odd = step == 2 ? even + phasePixels * ch + kLineSlack : nullptr;
  if (step == 1) std::memset(ext.get() + extPixels * ch, 0, kLineSlack);

  // Pixel p of the extended row is pixel p - half of the row, mirrored at
  // the ends.
  auto extendedPixel = [&](const uint8_t* line, int32_t p) {
    return line + static_cast<size_t>(MirrorIndex(p - half, w)) * ch;
  };
  auto filterRow = [&](int32_t y) {
    const uint8_t* line = src + static_cast<size_t>(y) * rowBytes;
    if (step == 2) {
      // Extended pixel 2m goes to even[m], 2m + 1 to odd[m]: the row's own
      // pixels straight from the row, then the mirrored ones at both ends.
      uint8_t* toEven = (half & 1) ? odd + static_cast<size_t>((half - 1) / 2) * ch
                                   : even + static_cast<size_t>(half / 2) * ch;
      uint8_t* toOdd = (half & 1) ? even + static_cast<size_t>((half + 1) / 2) * ch
                                  : odd + static_cast<size_t>(half / 2) * ch;
      SplitParity(line, static_cast<size_t>(w), ch, toEven, toOdd);
      for (int32_t p = 0; p < half; ++p) {
        std::memcpy(((p & 1) ? odd : even) + static_cast<size_t>(p >> 1) * ch, extendedPixel(line, p),
                    ch);
      }
      for (int32_t p = w + half; p < static_cast<int32_t>(extPixels); ++p) {
        std::memcpy(((p & 1) ? odd : even) + static_cast<size_t>(p >> 1) * ch, extendedPixel(line, p),
                    ch);
      }
      for (int32_t t = 0; t < taps; ++t) {
        srcs[static_cast<size_t>(t)] = ((t & 1) ? odd : even) + static_cast<size_t>(t >> 1) * ch;
      }
    } else {
      uint8_t* e = ext.get();
      std::memcpy(e + static_cast<size_t>(half) * ch, line, rowBytes);
      for (int32_t p = 0; p < half; ++p) {
        std::memcpy(e + static_cast<size_t>(p) * ch, extendedPixel(line, p), ch);
        const int32_t q = w + half + p;
        std::memcpy(e + static_cast<size_t>(q) * ch, extendedPixel(line, q), ch);
      }
      for (int32_t t = 0; t < taps; ++t) srcs[static_cast<size_t>(t)] = e + static_cast<size_t>(t) * ch;
    }
    FilterTaps(srcs.get(), kernel, taps, outRow,
               ring.get() + (static_cast<size_t>(y) % ringRows) * outRow);
  };

  // The rows one output row reads lie within taps consecutive rows, and their
  // last one never decreases from one output row to the next.
  int32_t filtered = 0;
  for (int32_t r = 0; r < outH; ++r) {
    const int32_t y = r * step;
    int32_t last = 0;
    for (int32_t t = 0; t < taps; ++t) {
      const int32_t from = MirrorIndex(y - half + t, h);
      last = from > last ? from : last;
    }
    while (filtered <= last) filterRow(filtered++);
    for (int32_t t = 0; t < taps; ++t) {
      const size_t from = static_cast<size_t>(MirrorIndex(y - half + t, h));
      srcs[static_cast<size_t>(t)] = ring.get() + (from % ringRows) * outRow;
    }
    FilterTaps(srcs.get(), kernel, taps, outRow, out + static_cast<size_t>(r) * outRow);
  }
  return true;
}

}  // namespace

bool FilterSeparable(const uint8_t* src, int32_t w, int32_t h, int channels, const float* kernel,
                     int32_t taps, int32_t step, uint8_t* out) {
  const int32_t outW = w / step;
  const int32_t outH = h / step;
  if (outW <= 0 || outH <= 0) return true;
  if (OrdinaryWeights(kernel, taps)) {
    return FilterSeparableOrdinary(src, w, h, channels, kernel, taps, step, out);
  }
  return FilterSeparableGeneral(src, w, h, channels, kernel, taps, step, out);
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
