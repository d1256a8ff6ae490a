#include "foundation/svd_decompose.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "foundation/numeric_vector.h"

namespace {

// 1-based views of the three matrix layouts.
struct RowPointerMatrix {
  float** rows;
  [[gnu::always_inline]] float& operator()(int i, int j) const { return rows[i - 1][j - 1]; }
};

struct ColumnMajorMatrix {
  float* elements;
  int rows;
  [[gnu::always_inline]] float& operator()(int i, int j) const {
    return elements[static_cast<long>(j - 1) * rows + (i - 1)];
  }
};

struct Flat3x3Matrix {
  float* elements;
  [[gnu::always_inline]] float& operator()(int i, int j) const {
    return elements[3 * (i - 1) + (j - 1)];
  }
};

// |a| with the sign of b.
inline double Sign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// sqrt(a^2 + b^2) without destructive overflow; the ratio is stored as a
// float before it is squared.
float Hypotenuse(float a, float b) {
  const float absA = std::fabs(a);
  const float absB = std::fabs(b);
  if (absA > absB) {
    const float ratio = static_cast<float>(Wide(absB) / absA);
    return static_cast<float>(Wide(absA) * std::sqrt(1.0 + Wide(ratio) * ratio));
  }
  if (absB == 0.0f) return 0.0f;
  const float ratio = static_cast<float>(Wide(absA) / absB);
  return static_cast<float>(Wide(absB) * std::sqrt(1.0 + Wide(ratio) * ratio));
}

// x[k] read from column col of a matrix view.
template <class Matrix>
struct ColumnOf {
  Matrix m;
  int col;
  [[gnu::always_inline]] float operator[](int k) const { return m(k, col); }
};

// out[j] = sum over k = k0 .. k1 of x[k] y(k, j), for j = j0 .. j1. Each sum
// is a float accumulator rounded at every step, taken in ascending k; eight
// (then four) columns run side by side so that their independent sums
// overlap.
template <class VectorX, class MatrixY>
[[gnu::always_inline]] inline void DotsWithColumns(const VectorX& x, MatrixY y, int k0, int k1,
                                                   int j0, int j1, OneBasedVector out) {
  int j = j0;
  for (; j + 7 <= j1; j += 8) {
    float s[8] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int k = k0; k <= k1; k++) {
      const double xk = x[k];
      s[0] = static_cast<float>(Wide(s[0]) + xk * y(k, j));
      s[1] = static_cast<float>(Wide(s[1]) + xk * y(k, j + 1));
      s[2] = static_cast<float>(Wide(s[2]) + xk * y(k, j + 2));
      s[3] = static_cast<float>(Wide(s[3]) + xk * y(k, j + 3));
      s[4] = static_cast<float>(Wide(s[4]) + xk * y(k, j + 4));
      s[5] = static_cast<float>(Wide(s[5]) + xk * y(k, j + 5));
      s[6] = static_cast<float>(Wide(s[6]) + xk * y(k, j + 6));
      s[7] = static_cast<float>(Wide(s[7]) + xk * y(k, j + 7));
    }
    for (int q = 0; q < 8; ++q) out[j + q] = s[q];
  }
  for (; j + 3 <= j1; j += 4) {
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
    for (int k = k0; k <= k1; k++) {
      const double xk = x[k];
      s0 = static_cast<float>(Wide(s0) + xk * y(k, j));
      s1 = static_cast<float>(Wide(s1) + xk * y(k, j + 1));
      s2 = static_cast<float>(Wide(s2) + xk * y(k, j + 2));
      s3 = static_cast<float>(Wide(s3) + xk * y(k, j + 3));
    }
    out[j] = s0;
    out[j + 1] = s1;
    out[j + 2] = s2;
    out[j + 3] = s3;
  }
  for (; j <= j1; j++) {
    float s = 0.0f;
    for (int k = k0; k <= k1; k++) s = static_cast<float>(Wide(s) + Wide(x[k]) * y(k, j));
    out[j] = s;
  }
}

// Column j of y += f x over rows k0 .. k1: y(k, j) = float(y(k, j) + f x[k]),
// every element on its own.
template <class VectorX, class MatrixY>
[[gnu::always_inline]] inline void AddScaled(const VectorX& x, float f, MatrixY y, int j, int k0,
                                             int k1) {
  for (int k = k0; k <= k1; k++) y(k, j) = static_cast<float>(Wide(y(k, j)) + Wide(f) * x[k]);
}

// Plane rotation of columns p and q over rows k0 .. k1: p = p c + q s and
// q = q c - p s, every element on its own.
template <class Matrix>
[[gnu::always_inline]] inline void RotateColumns(Matrix a, int p, int q, int k0, int k1, float c,
                                                 float s) {
  for (int k = k0; k <= k1; k++) {
    const float y = a(k, p);
    const float z = a(k, q);
    a(k, p) = static_cast<float>(Wide(y) * c + Wide(z) * s);
    a(k, q) = static_cast<float>(Wide(z) * c - Wide(y) * s);
  }
}

// The same over contiguous columns: out[j] = sum over k < len of x[k]
// y[j * ld + k] for j < count, each sum in ascending k.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define QV_SVD_MULTIVERSION 1
#else
#define QV_SVD_MULTIVERSION 0
#endif

}  // namespace

// Variants chosen through the resolver have external linkage, which every
// compiler accepts for multiversioned functions without complaint.
namespace qv_svd_variants {

#if QV_SVD_MULTIVERSION
__attribute__((target("default")))
#endif
void DotsWithContiguousColumns(const float* x, const float* y, size_t ld, int len, int count,
                               float* out) {
  DotsWithColumns<OneBasedVector, ColumnMajorMatrix>(
      OneBasedVector{const_cast<float*>(x)},
      ColumnMajorMatrix{const_cast<float*>(y), static_cast<int>(ld)}, 1, len, 1, count,
      OneBasedVector{out});
}

#if QV_SVD_MULTIVERSION
// Sixteen columns at a time, as four groups of four side by side in vector
// lanes: four values of each of four columns are loaded and transposed, so
// that each lane steps through its own column in ascending k.
__attribute__((target("avx2")))
void DotsWithContiguousColumns(const float* x, const float* y, size_t ld, int len, int count,
                               float* out) {
  int j = 0;
  for (; j + 16 <= count; j += 16) {
    __m128 s[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    const float* col = y + static_cast<size_t>(j) * ld;
    int k = 0;
    for (; k + 4 <= len; k += 4) {
      const __m256d x0 = _mm256_set1_pd(static_cast<double>(x[k]));
      const __m256d x1 = _mm256_set1_pd(static_cast<double>(x[k + 1]));
      const __m256d x2 = _mm256_set1_pd(static_cast<double>(x[k + 2]));
      const __m256d x3 = _mm256_set1_pd(static_cast<double>(x[k + 3]));
      for (int g = 0; g < 4; ++g) {
        const float* c = col + static_cast<size_t>(4 * g) * ld + static_cast<size_t>(k);
        __m128 r0 = _mm_loadu_ps(c);
        __m128 r1 = _mm_loadu_ps(c + ld);
        __m128 r2 = _mm_loadu_ps(c + 2 * ld);
        __m128 r3 = _mm_loadu_ps(c + 3 * ld);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);  // r_q: element k + q of the four columns
        __m128 a = s[g];
        a = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_cvtps_pd(a), _mm256_mul_pd(x0, _mm256_cvtps_pd(r0))));
        a = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_cvtps_pd(a), _mm256_mul_pd(x1, _mm256_cvtps_pd(r1))));
        a = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_cvtps_pd(a), _mm256_mul_pd(x2, _mm256_cvtps_pd(r2))));
        a = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_cvtps_pd(a), _mm256_mul_pd(x3, _mm256_cvtps_pd(r3))));
        s[g] = a;
      }
    }
    for (; k < len; ++k) {
      const __m256d xk = _mm256_set1_pd(static_cast<double>(x[k]));
      for (int g = 0; g < 4; ++g) {
        const float* c = col + static_cast<size_t>(4 * g) * ld + static_cast<size_t>(k);
        const __m128 r = _mm_setr_ps(c[0], c[ld], c[2 * ld], c[3 * ld]);
        s[g] = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_cvtps_pd(s[g]), _mm256_mul_pd(xk, _mm256_cvtps_pd(r))));
      }
    }
    for (int g = 0; g < 4; ++g) _mm_storeu_ps(out + j + 4 * g, s[g]);
  }
  if (j < count) {
    DotsWithColumns<OneBasedVector, ColumnMajorMatrix>(
        OneBasedVector{const_cast<float*>(x)},
                    ColumnMajorMatrix{const_cast<float*>(y) + static_cast<size_t>(j) * ld,
                                      static_cast<int>(ld)},
                    1, len, 1, count - j, OneBasedVector{out + j});
  }
}
#endif

// y[k] = float(y[k] + f x[k]) for k < len.
#if QV_SVD_MULTIVERSION
__attribute__((target("default")))
#endif
void AddScaledContiguous(const float* x, float f, float* y, int len) {
  for (int k = 0; k < len; ++k) y[k] = static_cast<float>(Wide(y[k]) + Wide(f) * x[k]);
}

// p[k] = float(p[k] c + q[k] s), q[k] = float(q[k] c - p[k] s) for k < len.
#if QV_SVD_MULTIVERSION
__attribute__((target("default")))
#endif
void RotateContiguous(float* p, float* q, int len, float c, float s) {
  for (int k = 0; k < len; ++k) {
    const float y = p[k];
    const float z = q[k];
    p[k] = static_cast<float>(Wide(y) * c + Wide(z) * s);
    q[k] = static_cast<float>(Wide(z) * c - Wide(y) * s);
  }
}

#if QV_SVD_MULTIVERSION
// Four elements a lane group, eight a step; the products of two floats are
// exact in double, so each lane rounds where the scalar form does.
__attribute__((target("avx2")))
void AddScaledContiguous(const float* x, float f, float* y, int len) {
  const __m256d vf = _mm256_set1_pd(static_cast<double>(f));
  int k = 0;
  for (; k + 8 <= len; k += 8) {
    const __m256d p0 = _mm256_mul_pd(vf, _mm256_cvtps_pd(_mm_loadu_ps(x + k)));
    const __m256d p1 = _mm256_mul_pd(vf, _mm256_cvtps_pd(_mm_loadu_ps(x + k + 4)));
    const __m256d y0 = _mm256_cvtps_pd(_mm_loadu_ps(y + k));
    const __m256d y1 = _mm256_cvtps_pd(_mm_loadu_ps(y + k + 4));
    _mm_storeu_ps(y + k, _mm256_cvtpd_ps(_mm256_add_pd(y0, p0)));
    _mm_storeu_ps(y + k + 4, _mm256_cvtpd_ps(_mm256_add_pd(y1, p1)));
  }
  for (; k < len; ++k) y[k] = static_cast<float>(Wide(y[k]) + Wide(f) * x[k]);
}

__attribute__((target("avx2")))
void RotateContiguous(float* p, float* q, int len, float c, float s) {
  const __m256d vc = _mm256_set1_pd(static_cast<double>(c));
  const __m256d vs = _mm256_set1_pd(static_cast<double>(s));
  int k = 0;
  for (; k + 4 <= len; k += 4) {
    const __m256d y = _mm256_cvtps_pd(_mm_loadu_ps(p + k));
    const __m256d z = _mm256_cvtps_pd(_mm_loadu_ps(q + k));
    const __m256d first = _mm256_add_pd(_mm256_mul_pd(y, vc), _mm256_mul_pd(z, vs));
    const __m256d second = _mm256_sub_pd(_mm256_mul_pd(z, vc), _mm256_mul_pd(y, vs));
    _mm_storeu_ps(p + k, _mm256_cvtpd_ps(first));
    _mm_storeu_ps(q + k, _mm256_cvtpd_ps(second));
  }
  for (; k < len; ++k) {
    const float y = p[k];
    const float z = q[k];
    p[k] = static_cast<float>(Wide(y) * c + Wide(z) * s);
    q[k] = static_cast<float>(Wide(z) * c - Wide(y) * s);
  }
}
#endif

}  // namespace qv_svd_variants

namespace {

using qv_svd_variants::DotsWithContiguousColumns;

// Column views of column-major matrices take the contiguous form.
inline void DotsWithColumns(const ColumnOf<ColumnMajorMatrix>& x, ColumnMajorMatrix y, int k0,
                            int k1, int j0, int j1, OneBasedVector out) {
  if (k1 < k0 || j1 < j0) {
    for (int j = j0; j <= j1; j++) out[j] = 0.0f;
    return;
  }
  DotsWithContiguousColumns(&x.m(k0, x.col), &y(k0, j0), static_cast<size_t>(y.rows),
                            k1 - k0 + 1, j1 - j0 + 1, &out[j0]);
}

inline void DotsWithColumns(const OneBasedVector& x, ColumnMajorMatrix y, int k0, int k1, int j0,
                            int j1, OneBasedVector out) {
  if (k1 < k0 || j1 < j0) {
    for (int j = j0; j <= j1; j++) out[j] = 0.0f;
    return;
  }
  DotsWithContiguousColumns(&x[k0], &y(k0, j0), static_cast<size_t>(y.rows), k1 - k0 + 1,
                            j1 - j0 + 1, &out[j0]);
}

using qv_svd_variants::AddScaledContiguous;
using qv_svd_variants::RotateContiguous;

inline void AddScaled(const ColumnOf<ColumnMajorMatrix>& x, float f, ColumnMajorMatrix y, int j,
                      int k0, int k1) {
  if (k1 >= k0) AddScaledContiguous(&x.m(k0, x.col), f, &y(k0, j), k1 - k0 + 1);
}

inline void AddScaled(const OneBasedVector& x, float f, ColumnMajorMatrix y, int j, int k0,
                      int k1) {
  if (k1 >= k0) AddScaledContiguous(&x[k0], f, &y(k0, j), k1 - k0 + 1);
}

// The work vector as the receiver: work[k] += f y(k, j).
inline void AddScaledToVector(ColumnMajorMatrix x, int j, float f, OneBasedVector y, int k0,
                              int k1) {
  if (k1 >= k0) AddScaledContiguous(&x(k0, j), f, &y[k0], k1 - k0 + 1);
}

template <class Matrix>
[[gnu::always_inline]] inline void AddScaledToVector(Matrix x, int j, float f, OneBasedVector y,
                                                     int k0, int k1) {
  for (int k = k0; k <= k1; k++) y[k] = static_cast<float>(Wide(y[k]) + Wide(x(k, j)) * f);
}

inline void RotateColumns(ColumnMajorMatrix a, int p, int q, int k0, int k1, float c, float s) {
  if (k1 >= k0) RotateContiguous(&a(k0, p), &a(k0, q), k1 - k0 + 1, c, s);
}

// The decomposition in 1-based indices over any matrix view. rv1 is the work
// vector of n entries (the superdiagonal of the bidiagonal form), work one of
// max(m, n) entries for partial sums and a copied row, sums one of n entries.
template <class MatrixA, class MatrixV>
void GolubReinsch(MatrixA a, int m, int n, OneBasedVector w, MatrixV v, OneBasedVector rv1,
                  OneBasedVector work, OneBasedVector sums) {
  int flag, i, its, j, k, l = 0, nm = 0;
  float anorm, c, f, g, h, s, scale, x, y, z;

  // Householder reduction to bidiagonal form.
  g = scale = anorm = 0.0f;
  for (i = 1; i <= n; i++) {
    l = i + 1;
    rv1[i] = static_cast<float>(Wide(scale) * g);
    g = s = scale = 0.0f;
    if (i <= m) {
      for (k = i; k <= m; k++) scale = static_cast<float>(Wide(scale) + std::fabs(Wide(a(k, i))));
      if (scale != 0.0f) {
        for (k = i; k <= m; k++) {
          a(k, i) = static_cast<float>(Wide(a(k, i)) / scale);
          s = static_cast<float>(Wide(s) + Wide(a(k, i)) * a(k, i));
        }
        f = a(i, i);
        g = static_cast<float>(-Sign(std::sqrt(Wide(s)), f));
        h = static_cast<float>(Wide(f) * g - s);
        a(i, i) = static_cast<float>(Wide(f) - g);
        // Column j += (s_j / h) column i with s_j = sum over k of a(k, i) a(k, j);
        // updating column j changes no other s, so all sums come first.
        DotsWithColumns(ColumnOf<MatrixA>{a, i}, a, i, m, l, n, sums);
        for (j = l; j <= n; j++) {
          f = static_cast<float>(Wide(sums[j]) / h);
          AddScaled(ColumnOf<MatrixA>{a, i}, f, a, j, i, m);
        }
        for (k = i; k <= m; k++) a(k, i) = static_cast<float>(Wide(a(k, i)) * scale);
      }
    }
    w[i] = static_cast<float>(Wide(scale) * g);
    g = s = scale = 0.0f;
    if (i <= m && i != n) {
      for (k = l; k <= n; k++) scale = static_cast<float>(Wide(scale) + std::fabs(Wide(a(i, k))));
      if (scale != 0.0f) {
        for (k = l; k <= n; k++) {
          a(i, k) = static_cast<float>(Wide(a(i, k)) / scale);
          s = static_cast<float>(Wide(s) + Wide(a(i, k)) * a(i, k));
        }
        f = a(i, l);
        g = static_cast<float>(-Sign(std::sqrt(Wide(s)), f));
        h = static_cast<float>(Wide(f) * g - s);
        a(i, l) = static_cast<float>(Wide(f) - g);
        for (k = l; k <= n; k++) rv1[k] = static_cast<float>(Wide(a(i, k)) / h);
        // For each row j below: s_j = sum over k of a(j, k) a(i, k), then row j
        // += s_j rv1. Updating row j changes no other s, so all sums are
        // formed first (each still in ascending k) and the rows updated after;
        // the loops then run down the columns.
        for (j = l; j <= m; j++) work[j] = 0.0f;
        for (k = l; k <= n; k++) {
          AddScaledToVector(a, k, a(i, k), work, l, m);
        }
        for (k = l; k <= n; k++) {
          AddScaled(work, rv1[k], a, k, l, m);
        }
        for (k = l; k <= n; k++) a(i, k) = static_cast<float>(Wide(a(i, k)) * scale);
      }
    }
    const float size = static_cast<float>(std::fabs(Wide(w[i])) + std::fabs(Wide(rv1[i])));
    anorm = anorm > size ? anorm : size;
  }

  // Accumulation of the right-hand transformations.
  for (i = n; i >= 1; i--) {
    if (i < n) {
      if (g != 0.0f) {
        for (j = l; j <= n; j++) v(j, i) = static_cast<float>((Wide(a(i, j)) / a(i, l)) / g);
        // Column j of v += s_j column i with s_j = sum over k of a(i, k) v(k, j);
        // all sums first, as above.
        for (k = l; k <= n; k++) work[k] = a(i, k);
        DotsWithColumns(work, v, l, n, l, n, sums);
        for (j = l; j <= n; j++) {
          AddScaled(ColumnOf<MatrixV>{v, i}, sums[j], v, j, l, n);
        }
      }
      for (j = l; j <= n; j++) v(i, j) = v(j, i) = 0.0f;
    }
    v(i, i) = 1.0f;
    g = rv1[i];
    l = i;
  }

  // Accumulation of the left-hand transformations.
  for (i = std::min(m, n); i >= 1; i--) {
    l = i + 1;
    g = w[i];
    for (j = l; j <= n; j++) a(i, j) = 0.0f;
    if (g != 0.0f) {
      g = static_cast<float>(1.0 / g);
      DotsWithColumns(ColumnOf<MatrixA>{a, i}, a, l, m, l, n, sums);
      for (j = l; j <= n; j++) {
        f = static_cast<float>((Wide(sums[j]) / a(i, i)) * g);
        AddScaled(ColumnOf<MatrixA>{a, i}, f, a, j, i, m);
      }
      for (j = i; j <= m; j++) a(j, i) = static_cast<float>(Wide(a(j, i)) * g);
    } else {
      for (j = i; j <= m; j++) a(j, i) = 0.0f;
    }
    a(i, i) = static_cast<float>(Wide(a(i, i)) + 1.0);
  }

  // Diagonalisation of the bidiagonal form: for each singular value, at most
  // 30 implicit-shift QR sweeps.
  for (k = n; k >= 1; k--) {
    for (its = 1; its <= 30; its++) {
      flag = 1;
      for (l = k; l >= 1; l--) {
        nm = l - 1;
        // rv1[1] is always 0, so the search normally stops at l = 1 by the
        // first test; a matrix with NaN elements must stop there as well,
        // because w[0] does not exist.
        if (l == 1 || static_cast<float>(std::fabs(Wide(rv1[l])) + anorm) == anorm) {
          flag = 0;
          break;
        }
        if (static_cast<float>(std::fabs(Wide(w[nm])) + anorm) == anorm) break;
      }
      if (flag) {
        // Cancellation of rv1[l].
        c = 0.0f;
        s = 1.0f;
        for (i = l; i <= k; i++) {
          f = static_cast<float>(Wide(s) * rv1[i]);
          rv1[i] = static_cast<float>(Wide(c) * rv1[i]);
          if (static_cast<float>(std::fabs(Wide(f)) + anorm) == anorm) break;
          g = w[i];
          h = Hypotenuse(f, g);
          w[i] = h;
          h = static_cast<float>(1.0 / h);
          c = static_cast<float>(Wide(g) * h);
          s = static_cast<float>(-Wide(f) * h);
          RotateColumns(a, nm, i, 1, m, c, s);
        }
      }
      z = w[k];
      if (l == k) {
        // Converged: the singular value is made non-negative.
        if (z < 0.0f) {
          w[k] = -z;
          for (j = 1; j <= n; j++) v(j, k) = -v(j, k);
        }
        break;
      }
      // The 30th sweep is the last one for this value, converged or not.
      // Shift from the bottom 2 x 2 minor.
      x = w[l];
      nm = k - 1;
      y = w[nm];
      g = rv1[nm];
      h = rv1[k];
      f = static_cast<float>(((Wide(y) - z) * (Wide(y) + z) + (Wide(g) - h) * (Wide(g) + h)) /
                             (2.0 * h * y));
      g = Hypotenuse(f, 1.0f);
      f = static_cast<float>(
          ((Wide(x) - z) * (Wide(x) + z) + Wide(h) * ((Wide(y) / (Wide(f) + Sign(g, f))) - h)) /
          x);
      // Next QR transformation.
      c = s = 1.0f;
      for (j = l; j <= nm; j++) {
        i = j + 1;
        g = rv1[i];
        y = w[i];
        h = static_cast<float>(Wide(s) * g);
        g = static_cast<float>(Wide(c) * g);
        z = Hypotenuse(f, h);
        rv1[j] = z;
        c = static_cast<float>(Wide(f) / z);
        s = static_cast<float>(Wide(h) / z);
        f = static_cast<float>(Wide(x) * c + Wide(g) * s);
        g = static_cast<float>(Wide(g) * c - Wide(x) * s);
        h = static_cast<float>(Wide(y) * s);
        y = static_cast<float>(Wide(y) * c);
        RotateColumns(v, j, i, 1, n, c, s);
        z = Hypotenuse(f, h);
        w[j] = z;
        if (z != 0.0f) {
          z = static_cast<float>(1.0 / z);
          c = static_cast<float>(Wide(f) * z);
          s = static_cast<float>(Wide(h) * z);
        }
        f = static_cast<float>(Wide(c) * g + Wide(s) * y);
        x = static_cast<float>(Wide(c) * y - Wide(s) * g);
        RotateColumns(a, j, i, 1, m, c, s);
      }
      rv1[l] = 0.0f;
      rv1[k] = f;
      w[k] = x;
    }
  }
}

}  // namespace

namespace {

// Runs the decomposition over the given views with work vectors from malloc.
template <class MatrixA, class MatrixV>
bool RunWithWorkVectors(MatrixA a, int m, int n, float* w, MatrixV v) {
  if (m < 0 || n < 0) return false;
  const int workSize = m > n ? m : n;
  float* rv1 = AllocVector(1, n);
  float* work = AllocVector(1, workSize);
  float* sums = AllocVector(1, n);
  const bool ready = rv1 != nullptr && work != nullptr && sums != nullptr;
  if (ready) {
    GolubReinsch(a, m, n, OneBasedVector{w}, v, OneBasedVector{rv1}, OneBasedVector{work},
                 OneBasedVector{sums});
  }
  FreeVector(sums, 1, n);
  FreeVector(work, 1, workSize);
  FreeVector(rv1, 1, n);
  return ready;
}

}  // namespace

bool DecomposeSVD(float** a, int m, int n, float* w, float** v) {
  return RunWithWorkVectors(RowPointerMatrix{a}, m, n, w, RowPointerMatrix{v});
}

// The column-major form, the one the matrices use, is also built for wider
// vector units, the whole decomposition inlined into each variant; the
// arithmetic, and so the result, is the same in every variant. Not under
// ThreadSanitizer: the variant is chosen by a resolver that the loader runs
// before the sanitizer's runtime is ready. Not with clang, which leaves the
// dispatched symbol of a multiversioned function undefined at link time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default"), flatten))
#endif
bool DecomposeSVDColumnMajor(float* a, int m, int n, float* w, float* v) {
  return RunWithWorkVectors(ColumnMajorMatrix{a, m}, m, n, w, ColumnMajorMatrix{v, n});
}

void DecomposeSVD3x3(float* a, float* w, float* v) {
  float rv1[3];
  float work[3];
  float sums[3];
  GolubReinsch(Flat3x3Matrix{a}, 3, 3, OneBasedVector{w}, Flat3x3Matrix{v}, OneBasedVector{rv1},
               OneBasedVector{work}, OneBasedVector{sums});
}
