#include "foundation/grey_laplacian_pyramid.h"

#include <cmath>
#include <cstddef>
#include <type_traits>

#include "foundation/cpu_variants.h"

#if QV_CPU_VARIANTS
#include <immintrin.h>
#endif

#include "foundation/error_model.h"

namespace {

[[noreturn]] void RaiseInvalidState() {
  ThrowCoreException(ZEP_ERR_INVALID_STATE, ErrorText::Empty);
}

enum Weight { kCorner, kEdgeOdd, kEdgeEven, kOddOdd, kNearOdd, kCentre };

// Reads coarse pixels with both coordinates clamped into the level, as
// values of type Wide for the weighted sums.
template <typename T, typename Wide = long double>
struct CoarseLevel {
  const T* values;
  int32_t width;
  int32_t height;
  Wide operator()(int32_t x, int32_t y) const {
    if (x < 0) x = 0;
    if (x > width - 1) x = width - 1;
    if (y < 0) y = 0;
    if (y > height - 1) y = height - 1;
    return values[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

// The weighted sum is formed in extended precision, rounded to float, then
// multiplied by 4 and rounded again.
template <typename Wide>
inline float TimesFour(Wide sum) {
  return static_cast<float>(4.0f * static_cast<float>(sum));
}

// With every weight zero or of magnitude in 2^-9 .. 1, each product of a
// weight and a sum of at most four 16-bit values is a multiple of 2^-32 of
// magnitude at most 2^17, and a sum of three such products is one below 2^19:
// 51 significant bits at most, exact in double precision as in extended
// precision. The expansions are then formed in double precision, which is
// faster.
bool WeightsExactInDouble(const float* w) {
  for (int i = 0; i < 6; ++i) {
    const float m = std::fabs(w[i]);
    if (!(m == 0.0f || (m >= 0x1p-9f && m <= 1.0f))) return false;
  }
  return true;
}

template <typename T, typename Wide>
float OddOdd(const CoarseLevel<T, Wide>& c, const float* w, int32_t x, int32_t y) {
  const int32_t gx = x / 2, gy = y / 2;
  return TimesFour(w[kOddOdd] * (c(gx, gy) + c(gx + 1, gy) + c(gx, gy + 1) + c(gx + 1, gy + 1)));
}

template <typename T, typename Wide>
float OddEven(const CoarseLevel<T, Wide>& c, const float* w, int32_t x, int32_t y) {
  const int32_t gx = x / 2, gy = y / 2;
  return TimesFour(
      w[kEdgeOdd] * (c(gx, gy - 1) + c(gx, gy + 1) + c(gx + 1, gy - 1) + c(gx + 1, gy + 1)) +
      w[kNearOdd] * (c(gx, gy) + c(gx + 1, gy)));
}

template <typename T, typename Wide>
float EvenOdd(const CoarseLevel<T, Wide>& c, const float* w, int32_t x, int32_t y) {
  const int32_t gx = x / 2, gy = y / 2;
  return TimesFour(
      w[kEdgeOdd] * (c(gx - 1, gy) + c(gx - 1, gy + 1) + c(gx + 1, gy) + c(gx + 1, gy + 1)) +
      w[kNearOdd] * (c(gx, gy) + c(gx, gy + 1)));
}

template <typename T, typename Wide>
float EvenEven(const CoarseLevel<T, Wide>& c, const float* w, int32_t x, int32_t y) {
  const int32_t gx = x / 2, gy = y / 2;
  return TimesFour(
      w[kCorner] * (c(gx - 1, gy - 1) + c(gx + 1, gy - 1) + c(gx - 1, gy + 1) + c(gx + 1, gy + 1)) +
      w[kEdgeEven] * (c(gx - 1, gy) + c(gx + 1, gy) + c(gx, gy - 1) + c(gx, gy + 1)) +
      w[kCentre] * c(gx, gy));
}

template <typename T, typename Wide>
float ExpandByParity(const CoarseLevel<T, Wide>& c, const float* w, int32_t x, int32_t y) {
  if (x & 1) return (y & 1) ? OddOdd(c, w, x, y) : OddEven(c, w, x, y);
  return (y & 1) ? EvenOdd(c, w, x, y) : EvenEven(c, w, x, y);
}

// trunc(v + 0.5), toward zero.
inline int32_t RoundExpanded(float v) { return static_cast<int32_t>(static_cast<double>(v) + 0.5); }

// Calls out(x, expansion) for every pixel of row y of a w-pixel level whose
// coarse level is c, one pixel at a time with clamped reads.
template <typename T, typename Wide, typename Out>
void ExpandRowByPixel(const CoarseLevel<T, Wide>& c, const float* weights, int32_t w, int32_t y,
                      Out out) {
  for (int32_t x = 0; x < w; ++x) out(x, ExpandByParity(c, weights, x, y));
}

// The expansions of columns begin to columns - 1 of a piece, one column at
// a time (the whole piece of the plain variants, the tail of the vector
// ones).
inline void ExpandEvenColumns(const int32_t* outer, const int32_t* inner, const double* w,
                              int32_t begin, int32_t columns, int32_t* rounded) {
  for (int32_t i = begin; i < columns; ++i) {
    const int32_t* o = outer + i;
    const int32_t* m = inner + i;
    rounded[2 * i] = RoundExpanded(
        TimesFour(w[kCorner] * (o[-1] + o[1]) + w[kEdgeEven] * (m[-1] + m[1] + o[0]) + w[kCentre] * m[0]));
    rounded[2 * i + 1] = RoundExpanded(TimesFour(w[kEdgeOdd] * (o[0] + o[1]) + w[kNearOdd] * (m[0] + m[1])));
  }
}

inline void ExpandOddColumns(const int32_t* inner, const double* w, int32_t begin, int32_t columns,
                             int32_t* rounded) {
  for (int32_t i = begin; i < columns; ++i) {
    const int32_t* m = inner + i;
    rounded[2 * i] = RoundExpanded(TimesFour(w[kEdgeOdd] * (m[-1] + m[1]) + w[kNearOdd] * m[0]));
    rounded[2 * i + 1] = RoundExpanded(TimesFour(w[kOddOdd] * (m[0] + m[1])));
  }
}

}  // namespace

namespace qv_laplacian_variants {

// The rounded expansions of a piece of a row from its column sums, as
// ExpandRowExact describes: outer and inner are indexed from -1 (the column
// before the piece) to columns; w holds the weights of the parities in the
// order corner, edge odd, edge even, odd odd, near odd, centre.
QV_PLAIN_VARIANT void ExpandEvenRowPiece(const int32_t* outer, const int32_t* inner,
                                                           const double* w, int32_t columns,
                                                           int32_t* rounded) {
  ExpandEvenColumns(outer, inner, w, 0, columns, rounded);
}

QV_PLAIN_VARIANT void ExpandOddRowPiece(const int32_t* inner, const double* w,
                                                          int32_t columns, int32_t* rounded) {
  ExpandOddColumns(inner, w, 0, columns, rounded);
}

#if QV_CPU_VARIANTS
namespace {

// RoundExpanded(TimesFour(sum)) of four lanes: the sum rounded to float,
// times 4 in float, plus 0.5 in double, truncated.
__attribute__((target("avx2"), always_inline)) inline __m128i RoundExpanded4(__m256d sum) {
  const __m128 timesFour = _mm_mul_ps(_mm256_cvtpd_ps(sum), _mm_set1_ps(4.0f));
  return _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_cvtps_pd(timesFour), _mm256_set1_pd(0.5)));
}

__attribute__((target("avx2"), always_inline)) inline __m256d Wide4(__m128i v) {
  return _mm256_cvtepi32_pd(v);
}

__attribute__((target("avx2"), always_inline)) inline __m128i Load4(const int32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Stores the expansions of four even and four odd pixels in pixel order.
__attribute__((target("avx2"), always_inline)) inline void StorePairs(__m128i even, __m128i odd,
                                                                        int32_t* to) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi32(even, odd));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 4), _mm_unpackhi_epi32(even, odd));
}

}  // namespace

// Four columns at a time; the sums of the weighted terms are exact in
// double (see WeightsExactInDouble), so they are the same in any order.
__attribute__((target("avx2"))) void ExpandEvenRowPiece(const int32_t* outer, const int32_t* inner,
                                                        const double* w, int32_t columns,
                                                        int32_t* rounded) {
  const __m256d corner = _mm256_set1_pd(w[kCorner]), edgeOdd = _mm256_set1_pd(w[kEdgeOdd]),
                edgeEven = _mm256_set1_pd(w[kEdgeEven]), nearOdd = _mm256_set1_pd(w[kNearOdd]),
                centre = _mm256_set1_pd(w[kCentre]);
  int32_t i = 0;
  for (; i + 4 <= columns; i += 4) {
    const __m128i oLeft = Load4(outer + i - 1), o = Load4(outer + i), oRight = Load4(outer + i + 1);
    const __m128i mLeft = Load4(inner + i - 1), m = Load4(inner + i), mRight = Load4(inner + i + 1);
    const __m256d even = _mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(corner, Wide4(_mm_add_epi32(oLeft, oRight))),
                      _mm256_mul_pd(edgeEven, Wide4(_mm_add_epi32(_mm_add_epi32(mLeft, mRight), o)))),
        _mm256_mul_pd(centre, Wide4(m)));
    const __m256d odd = _mm256_add_pd(_mm256_mul_pd(edgeOdd, Wide4(_mm_add_epi32(o, oRight))),
                                      _mm256_mul_pd(nearOdd, Wide4(_mm_add_epi32(m, mRight))));
    StorePairs(RoundExpanded4(even), RoundExpanded4(odd), rounded + 2 * i);
  }
  ExpandEvenColumns(outer, inner, w, i, columns, rounded);
}

__attribute__((target("avx2"))) void ExpandOddRowPiece(const int32_t* inner, const double* w,
                                                       int32_t columns, int32_t* rounded) {
  const __m256d edgeOdd = _mm256_set1_pd(w[kEdgeOdd]), nearOdd = _mm256_set1_pd(w[kNearOdd]),
                oddOdd = _mm256_set1_pd(w[kOddOdd]);
  int32_t i = 0;
  for (; i + 4 <= columns; i += 4) {
    const __m128i mLeft = Load4(inner + i - 1), m = Load4(inner + i), mRight = Load4(inner + i + 1);
    const __m256d even = _mm256_add_pd(_mm256_mul_pd(edgeOdd, Wide4(_mm_add_epi32(mLeft, mRight))),
                                       _mm256_mul_pd(nearOdd, Wide4(m)));
    const __m256d odd = _mm256_mul_pd(oddOdd, Wide4(_mm_add_epi32(m, mRight)));
    StorePairs(RoundExpanded4(even), RoundExpanded4(odd), rounded + 2 * i);
  }
  ExpandOddColumns(inner, w, i, columns, rounded);
}
#endif  // QV_CPU_VARIANTS

}  // namespace qv_laplacian_variants

namespace {

// Coarse columns per piece of a row: the column sums of a piece live on the
// stack.
constexpr int32_t kPieceColumns = 256;

// Calls out(x0, rounded, n) for the pieces of row y of a w-pixel level whose
// coarse level is c, rounded[i] being the rounded expansion at x0 + i, for
// weights that pass WeightsExactInDouble. Every read row and column is
// clamped into the level, as CoarseLevel does, so that the two (even row)
// or one (odd row) vertical sums of each coarse column serve the two
// pixels on either side of it. The sums of pixel values are integers, the
// weighted sums exact in double: the same values as ExpandByParity in any
// order of additions.
template <typename T, typename Out>
void ExpandRowExact(const CoarseLevel<T, double>& c, const float* floatWeights, int32_t w, int32_t y,
                    Out out) {
  const double weights[6] = {floatWeights[0], floatWeights[1], floatWeights[2],
                             floatWeights[3], floatWeights[4], floatWeights[5]};
  auto clampRow = [&](int32_t r) {
    r = r < 0 ? 0 : r;
    r = r > c.height - 1 ? c.height - 1 : r;
    return c.values + static_cast<size_t>(r) * static_cast<size_t>(c.width);
  };
  const int32_t gy = y / 2;
  const bool evenRow = (y & 1) == 0;
  // Even row: above + below and middle; odd row: middle + below.
  const T* above = clampRow(gy - 1);
  const T* middle = clampRow(gy);
  const T* below = clampRow(gy + 1);
  // outer[1 + i] and inner[1 + i]: the sums of coarse column g0 + i, for
  // i = -1 .. kPieceColumns.
  int32_t outer[kPieceColumns + 2];
  int32_t inner[kPieceColumns + 2];
  int32_t rounded[2 * kPieceColumns];
  for (int32_t x0 = 0; x0 < w; x0 += 2 * kPieceColumns) {
    const int32_t n = w - x0 < 2 * kPieceColumns ? w - x0 : 2 * kPieceColumns;
    const int32_t g0 = x0 / 2;
    const int32_t columns = (n + 1) / 2;
    // Columns -1 .. columns of the piece; those in [first, last) need no
    // clamping.
    const int32_t first = g0 - 1 < 0 ? -g0 : -1;
    const int32_t last = g0 + columns + 1 > c.width ? c.width - g0 : columns + 1;
    auto sumColumn = [&](int32_t i, int32_t g) {
      if (evenRow) {
        outer[1 + i] = above[g] + below[g];
        inner[1 + i] = middle[g];
      } else {
        inner[1 + i] = middle[g] + below[g];
      }
    };
    for (int32_t i = -1; i < first && i <= columns; ++i) sumColumn(i, 0);
    for (int32_t i = first; i < last; ++i) sumColumn(i, g0 + i);
    for (int32_t i = last > first ? last : first; i <= columns; ++i) {
      sumColumn(i, g0 + i < 0 ? 0 : c.width - 1);
    }
    if (evenRow) {
      qv_laplacian_variants::ExpandEvenRowPiece(outer + 1, inner + 1, weights, columns, rounded);
    } else {
      qv_laplacian_variants::ExpandOddRowPiece(inner + 1, weights, columns, rounded);
    }
    out(x0, static_cast<const int32_t*>(rounded), n);
  }
}

// Calls out(x0, rounded, n) for the pieces of row y, as ExpandRowExact,
// whatever the weights.
template <typename T, typename Wide, typename Out>
void ExpandRowRounded(const CoarseLevel<T, Wide>& c, const float* weights, int32_t w, int32_t y,
                      Out out) {
  if constexpr (std::is_same<Wide, double>::value) {
    ExpandRowExact(c, weights, w, y, out);
  } else {
    ExpandRowByPixel(c, weights, w, y, [&](int32_t x, float e) {
      const int32_t rounded = RoundExpanded(e);
      out(x, &rounded, 1);
    });
  }
}

// band = level - the rounded expansion of the coarse level.
template <typename T, typename Wide>
void SubtractExpansion(const QV_AlphaBitmap& level, const CoarseLevel<T, Wide>& coarse,
                       const float* weights, int16_t* band) {
  const int32_t w = level.width;
  for (int32_t y = 0; y < level.height; ++y) {
    const uint8_t* row = level.Row(y);
    int16_t* out = band + static_cast<size_t>(y) * w;
    ExpandRowRounded(coarse, weights, w, y, [&](int32_t x0, const int32_t* rounded, int32_t n) {
      for (int32_t i = 0; i < n; ++i) out[x0 + i] = static_cast<int16_t>(row[x0 + i] - rounded[i]);
    });
  }
}

// band += the rounded expansion of the coarse level, w x h values.
template <typename T, typename Wide>
void AddExpansion(const CoarseLevel<T, Wide>& coarse, const float* weights, int32_t w, int32_t h,
                  int16_t* band) {
  for (int32_t y = 0; y < h; ++y) {
    int16_t* row = band + static_cast<size_t>(y) * w;
    ExpandRowRounded(coarse, weights, w, y, [&](int32_t x0, const int32_t* rounded, int32_t n) {
      for (int32_t i = 0; i < n; ++i) row[x0 + i] = static_cast<int16_t>(row[x0 + i] + rounded[i]);
    });
  }
}

}  // namespace

QV_GreyLaplacianPyramid::QV_GreyLaplacianPyramid()
    : levelData(nullptr),
      pyramid(nullptr),
      ownsPyramid(false),
      totalValues(0),
      levelOffsets(nullptr),
      levelWidths(nullptr),
      levelHeights(nullptr),
      kernelWeights{0.0025f, 0.0125f, 0.02f, 0.0625f, 0.1f, 0.16f},
      levelCount(0) {}

QV_GreyLaplacianPyramid::~QV_GreyLaplacianPyramid() {
  FreeBands();
  if (ownsPyramid && pyramid != nullptr) {
    pyramid->Release();
    delete pyramid;
  }
}

void QV_GreyLaplacianPyramid::FreeBands() {
  if (levelData != nullptr) PoolDeleteArray(levelData);
  if (levelOffsets != nullptr) PoolDeleteArray(levelOffsets);
  if (levelWidths != nullptr) PoolDeleteArray(levelWidths);
  if (levelHeights != nullptr) PoolDeleteArray(levelHeights);
  levelData = nullptr;
  levelOffsets = levelWidths = levelHeights = nullptr;
  totalValues = 0;
  levelCount = 0;
}

QV_MonoPyramid& QV_GreyLaplacianPyramid::Inner() {
  if (pyramid == nullptr) {
    pyramid = new QV_MonoPyramid();
    if (pyramid == nullptr) RaiseInvalidState();
    ownsPyramid = true;
  }
  return *pyramid;
}

void QV_GreyLaplacianPyramid::SetSource(const QV_AlphaBitmap& alpha) {
  Inner().SetSourceCopy(alpha);
}

void QV_GreyLaplacianPyramid::SetGaussianKernel(float offset, float sigma, int32_t taps) {
  Inner().SetGaussianKernel(offset, sigma, taps);
}

void QV_GreyLaplacianPyramid::SetMaxLevels(int32_t levels) { Inner().SetMaxLevels(levels); }

void QV_GreyLaplacianPyramid::ComputeLevelSizes() {
  QV_MonoPyramid& m = Inner();
  const int32_t n = m.GetLevelCount();
  if (levelWidths != nullptr) PoolDeleteArray(levelWidths);
  if (levelHeights != nullptr) PoolDeleteArray(levelHeights);
  levelWidths = PoolNewArray<int32_t>(static_cast<size_t>(n));
  levelHeights = PoolNewArray<int32_t>(static_cast<size_t>(n));
  if (levelWidths == nullptr || levelHeights == nullptr) {
    FreeBands();
    RaiseInvalidState();
  }
  for (int32_t i = 0; i < n; ++i) {
    levelWidths[i] = m.GetLevel(i)->width;
    levelHeights[i] = m.GetLevel(i)->height;
  }
}

void QV_GreyLaplacianPyramid::Build() {
  QV_MonoPyramid& m = Inner();
  m.BuildLevels(true);
  FreeBands();
  ComputeLevelSizes();
  const int32_t n = m.GetLevelCount();
  totalValues = m.GetTotalPixelCount();
  levelData = PoolNewArray<int16_t>(static_cast<size_t>(totalValues));
  levelOffsets = PoolNewArray<int32_t>(static_cast<size_t>(n) + 1);
  if ((levelData == nullptr && totalValues > 0) || levelOffsets == nullptr) {
    FreeBands();
    RaiseInvalidState();
  }
  levelCount = n;
  levelOffsets[0] = 0;
  for (int32_t i = 0; i < n; ++i) levelOffsets[i + 1] = levelOffsets[i] + levelWidths[i] * levelHeights[i];

  for (int32_t i = 0; i < n; ++i) {
    const QV_AlphaBitmap& level = *m.GetLevel(i);
    int16_t* band = levelData + levelOffsets[i];
    const int32_t w = levelWidths[i];
    const int32_t h = levelHeights[i];
    if (i == n - 1) {
      for (int32_t p = 0; p < w * h; ++p) band[p] = level.data[p];
      break;
    }
    const QV_AlphaBitmap& next = *m.GetLevel(i + 1);
    if (WeightsExactInDouble(kernelWeights)) {
      SubtractExpansion(level, CoarseLevel<uint8_t, double>{next.data, next.width, next.height},
                        kernelWeights, band);
    } else {
      SubtractExpansion(level, CoarseLevel<uint8_t>{next.data, next.width, next.height},
                        kernelWeights, band);
    }
  }
}

void QV_GreyLaplacianPyramid::ReleaseSourceLevels() {
  if (pyramid == nullptr || pyramid->levels == nullptr) return;
  for (int32_t i = 0; i < pyramid->GetLevelCount(); ++i) pyramid->GetLevel(i)->Resize(1, 1);
}

void QV_GreyLaplacianPyramid::CheckBandLevel(int32_t level) const {
  if (levelData == nullptr || level < 0 || level >= levelCount) RaiseInvalidState();
}

namespace {

// v * gain + 0.5 truncated toward zero, not floored: the reweighted photo
// is defined that way, and flooring would lower many negative band values
// (-2.5 becomes -2, not -3).
// Inside (-32769, 32768) the conversion to an integer truncates toward
// zero and lands in the int16 range; outside it (or for a gain that is
// not a number) the value is clamped.
int16_t ScaledBandValue(int16_t value, float gain) {
  const double v = static_cast<double>(value) * static_cast<double>(gain) + 0.5;
  if (!(v > -32769.0)) return -32768;
  if (v >= 32768.0) return 32767;
  return static_cast<int16_t>(static_cast<int32_t>(v));
}

}  // namespace

void QV_GreyLaplacianPyramid::ScaleLevel(int32_t level, float gain) {
  CheckBandLevel(level);
  int16_t* band = levelData + levelOffsets[level];
  const int32_t count = levelOffsets[level + 1] - levelOffsets[level];
  // A band holds far fewer distinct values than samples: each value of a
  // narrow range is scaled once into a table.
  constexpr int32_t kTableSize = 4096;
  int32_t lowest = 32767, highest = -32768;
  for (int32_t i = 0; i < count; ++i) {
    lowest = band[i] < lowest ? band[i] : lowest;
    highest = band[i] > highest ? band[i] : highest;
  }
  const int32_t range = highest - lowest + 1;
  if (range > 0 && range <= kTableSize && count > 2 * range) {
    int16_t scaled[kTableSize];
    for (int32_t v = 0; v < range; ++v) scaled[v] = ScaledBandValue(static_cast<int16_t>(lowest + v), gain);
    for (int32_t i = 0; i < count; ++i) band[i] = scaled[band[i] - lowest];
    return;
  }
  for (int32_t i = 0; i < count; ++i) band[i] = ScaledBandValue(band[i], gain);
}

void QV_GreyLaplacianPyramid::Collapse() {
  if (levelData == nullptr) RaiseInvalidState();
  for (int32_t i = levelCount - 2; i >= 0; --i) {
    int16_t* band = levelData + levelOffsets[i];
    const int32_t w = levelWidths[i];
    const int32_t h = levelHeights[i];
    const int16_t* coarse = levelData + levelOffsets[i + 1];
    if (WeightsExactInDouble(kernelWeights)) {
      AddExpansion(CoarseLevel<int16_t, double>{coarse, levelWidths[i + 1], levelHeights[i + 1]},
                   kernelWeights, w, h, band);
    } else {
      AddExpansion(CoarseLevel<int16_t>{coarse, levelWidths[i + 1], levelHeights[i + 1]},
                   kernelWeights, w, h, band);
    }
  }
}

#define QV_EXPAND_BY(NAME, PARITY)                                                            \
  float QV_GreyLaplacianPyramid::Expand##NAME(int32_t x, int32_t y, int32_t level) const {    \
    const QV_AlphaBitmap& c = *pyramid->GetLevel(level);                                      \
    return PARITY(CoarseLevel<uint8_t>{c.data, c.width, c.height}, kernelWeights, x, y);      \
  }                                                                                           \
  float QV_GreyLaplacianPyramid::ExpandBand##NAME(int32_t x, int32_t y, int32_t level) const { \
    CheckBandLevel(level);                                                                    \
    return PARITY(CoarseLevel<int16_t>{levelData + levelOffsets[level], levelWidths[level],   \
                                       levelHeights[level]},                                  \
                  kernelWeights, x, y);                                                       \
  }
QV_EXPAND_BY(OddOdd, OddOdd)
QV_EXPAND_BY(OddEven, OddEven)
QV_EXPAND_BY(EvenOdd, EvenOdd)
QV_EXPAND_BY(EvenEven, EvenEven)
#undef QV_EXPAND_BY
