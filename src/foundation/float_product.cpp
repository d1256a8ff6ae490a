#include "foundation/float_product.h"

#include <cstddef>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "foundation/cpu_variants.h"
#include "foundation/pool_buffer.h"

namespace {


inline float Step(float s, double a, float b) {
  return static_cast<float>(static_cast<double>(s) + a * static_cast<double>(b));
}

// Elements (i, j0 ..) of c, four columns side by side, each still in
// ascending k.
void MultiplyColumns(const float* a, const float* b, float* c, int rows, int inner, int cols,
                     int j0) {
  const size_t n = static_cast<size_t>(cols);
  for (int i = 0; i < rows; ++i) {
    const float* ai = a + static_cast<size_t>(i) * static_cast<size_t>(inner);
    float* ci = c + static_cast<size_t>(i) * n;
    int j = j0;
    for (; j + 4 <= cols; j += 4) {
      float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
      const float* bk = b + j;
      for (int k = 0; k < inner; ++k, bk += n) {
        const double aik = ai[k];
        s0 = Step(s0, aik, bk[0]);
        s1 = Step(s1, aik, bk[1]);
        s2 = Step(s2, aik, bk[2]);
        s3 = Step(s3, aik, bk[3]);
      }
      ci[j] = s0;
      ci[j + 1] = s1;
      ci[j + 2] = s2;
      ci[j + 3] = s3;
    }
    for (; j < cols; ++j) {
      float s = 0.0f;
      const float* bk = b + j;
      for (int k = 0; k < inner; ++k, bk += n) s = Step(s, ai[k], *bk);
      ci[j] = s;
    }
  }
}

}  // namespace

// Variants chosen through the resolver have external linkage, which every
// compiler accepts for multiversioned functions without complaint.
namespace qv_float_product_variants {

#if QV_CPU_VARIANTS
__attribute__((target("default")))
#endif
void MultiplyKernel(const float* a, const float* b, float* c, int rows, int inner, int cols) {
  MultiplyColumns(a, b, c, rows, inner, cols, 0);
}

#if QV_CPU_VARIANTS
// The blocked product over panels of Kind::kWidth columns of c: Kind::Fill
// widens a panel of b to double (kWidth a row of k), Kind::Block<R> computes
// R rows of c across the panel with its 2R accumulators in registers over
// the whole inner dimension, each element still taking its terms in
// ascending k. Rows left over take a smaller block, columns left over the
// plain loop.
template <typename Kind, int R>
void RemainingRows(int left, const double* a, size_t lda, const double* panel, int inner, float* c,
                   size_t ldc) {
  if constexpr (R > 0) {
    if (left == R) {
      Kind::template Block<R>(a, lda, panel, inner, c, ldc);
    } else {
      RemainingRows<Kind, R - 1>(left, a, lda, panel, inner, c, ldc);
    }
  }
}

template <typename Kind>
void MultiplyPanels(const float* a, const float* b, float* c, int rows, int inner, int cols) {
  constexpr int kWidth = Kind::kWidth;
  constexpr int kRows = Kind::kRows;
  const int panels = cols / kWidth;
  PoolBuffer<double> panel(static_cast<size_t>(inner) * kWidth);
  // a widened to double once, so that the blocks broadcast its elements
  // straight from memory.
  PoolBuffer<double> wide(panels > 0 ? static_cast<size_t>(rows) * static_cast<size_t>(inner) : 0);
  if (panels == 0 || inner == 0 || !panel.Valid() || !wide.Valid()) {
    MultiplyColumns(a, b, c, rows, inner, cols, 0);
    return;
  }
  for (size_t e = 0; e < static_cast<size_t>(rows) * static_cast<size_t>(inner); ++e) {
    wide.get()[e] = static_cast<double>(a[e]);
  }
  const size_t lda = static_cast<size_t>(inner);
  const size_t ldc = static_cast<size_t>(cols);
  for (int p = 0; p < panels; ++p) {
    const size_t j = static_cast<size_t>(kWidth) * static_cast<size_t>(p);
    Kind::Fill(b + j, ldc, inner, panel.get());
    int i = 0;
    for (; i + kRows <= rows; i += kRows) {
      Kind::template Block<kRows>(wide.get() + static_cast<size_t>(i) * lda, lda, panel.get(),
                                  inner, c + static_cast<size_t>(i) * ldc + j, ldc);
    }
    RemainingRows<Kind, kRows - 1>(rows - i, wide.get() + static_cast<size_t>(i) * lda, lda, panel.get(),
                                   inner, c + static_cast<size_t>(i) * ldc + j, ldc);
  }
  if (kWidth * panels < cols) MultiplyColumns(a, b, c, rows, inner, cols, kWidth * panels);
}

// Four double lanes: blocks of 6 rows by 8 columns.
struct FourLanes {
  static constexpr int kWidth = 8;
  static constexpr int kRows = 6;

  __attribute__((target("avx2"))) static void Fill(const float* b, size_t ldb, int inner,
                                                   double* panel) {
    for (int k = 0; k < inner; ++k) {
      const float* from = b + static_cast<size_t>(k) * ldb;
      double* to = panel + 8 * static_cast<size_t>(k);
      _mm256_storeu_pd(to, _mm256_cvtps_pd(_mm_loadu_ps(from)));
      _mm256_storeu_pd(to + 4, _mm256_cvtps_pd(_mm_loadu_ps(from + 4)));
    }
  }

  template <int R>
  __attribute__((target("avx2"))) static void Block(const double* a, size_t lda, const double* panel,
                                                    int inner, float* c, size_t ldc) {
    __m128 lo[R], hi[R];
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r) lo[r] = hi[r] = _mm_setzero_ps();
    for (int k = 0; k < inner; ++k) {
      const __m256d b0 = _mm256_loadu_pd(panel + 8 * static_cast<size_t>(k));
      const __m256d b1 = _mm256_loadu_pd(panel + 8 * static_cast<size_t>(k) + 4);
#pragma GCC unroll 8
      for (int r = 0; r < R; ++r) {
        const __m256d x = _mm256_set1_pd(a[r * lda + static_cast<size_t>(k)]);
        lo[r] = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_cvtps_pd(lo[r]), _mm256_mul_pd(x, b0)));
        hi[r] = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_cvtps_pd(hi[r]), _mm256_mul_pd(x, b1)));
      }
    }
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r) {
      _mm_storeu_ps(c + r * ldc, lo[r]);
      _mm_storeu_ps(c + r * ldc + 4, hi[r]);
    }
  }
};

// Eight double lanes: blocks of 8 rows by 16 columns. The product of two
// floats is exact in double, so the fused multiply-add rounds once, as the
// separate add does. The conversions go through the all-lanes zero-masked
// forms: the plain ones start from an undefined register, which GCC 12
// reports as maybe uninitialised.
struct EightLanes {
  static constexpr int kWidth = 16;
  static constexpr int kRows = 8;

  __attribute__((target("avx512f"), always_inline)) static __m512d Widen(__m256 x) {
    return _mm512_maskz_cvtps_pd(0xFF, x);
  }
  __attribute__((target("avx512f"), always_inline)) static __m256 Narrow(__m512d x) {
    return _mm512_maskz_cvtpd_ps(0xFF, x);
  }

  __attribute__((target("avx512f"))) static void Fill(const float* b, size_t ldb, int inner,
                                                      double* panel) {
    for (int k = 0; k < inner; ++k) {
      const float* from = b + static_cast<size_t>(k) * ldb;
      double* to = panel + 16 * static_cast<size_t>(k);
      _mm512_storeu_pd(to, Widen(_mm256_loadu_ps(from)));
      _mm512_storeu_pd(to + 8, Widen(_mm256_loadu_ps(from + 8)));
    }
  }

  template <int R>
  __attribute__((target("avx512f"))) static void Block(const double* a, size_t lda,
                                                       const double* panel, int inner, float* c,
                                                       size_t ldc) {
    __m256 lo[R], hi[R];
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r) lo[r] = hi[r] = _mm256_setzero_ps();
    for (int k = 0; k < inner; ++k) {
      const __m512d b0 = _mm512_loadu_pd(panel + 16 * static_cast<size_t>(k));
      const __m512d b1 = _mm512_loadu_pd(panel + 16 * static_cast<size_t>(k) + 8);
#pragma GCC unroll 8
      for (int r = 0; r < R; ++r) {
        const __m512d x = _mm512_set1_pd(a[r * lda + static_cast<size_t>(k)]);
        lo[r] = Narrow(_mm512_fmadd_pd(x, b0, Widen(lo[r])));
        hi[r] = Narrow(_mm512_fmadd_pd(x, b1, Widen(hi[r])));
      }
    }
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r) {
      _mm256_storeu_ps(c + r * ldc, lo[r]);
      _mm256_storeu_ps(c + r * ldc + 8, hi[r]);
    }
  }
};

// Each wide kernel takes the driver and its blocks inline (flatten), so that
// a block's accumulators live in registers of the kernel's own vector unit.
// Clang does not combine flatten with function versions by target; there
// (the fuzzing build) the kernels call their driver.
#if defined(__clang__)
#define QV_KERNEL_FLATTEN
#else
#define QV_KERNEL_FLATTEN __attribute__((flatten))
#endif
__attribute__((target("avx2"))) QV_KERNEL_FLATTEN
void MultiplyKernel(const float* a, const float* b, float* c, int rows, int inner, int cols) {
  MultiplyPanels<FourLanes>(a, b, c, rows, inner, cols);
}

__attribute__((target("avx512f"))) QV_KERNEL_FLATTEN
void MultiplyKernel(const float* a, const float* b, float* c, int rows, int inner, int cols) {
  MultiplyPanels<EightLanes>(a, b, c, rows, inner, cols);
}
#undef QV_KERNEL_FLATTEN
#endif

}  // namespace qv_float_product_variants

namespace {

using qv_float_product_variants::MultiplyKernel;

}  // namespace

void MultiplyFloatRowMajor(const float* a, const float* b, float* c, int rows, int inner,
                           int cols) {
  if (rows <= 0 || cols <= 0) return;
  MultiplyKernel(a, b, c, rows, inner, cols);
}
