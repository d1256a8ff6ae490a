#include "foundation/radial_basis_morph.h"

#include <cmath>
#include <cstddef>

#include "foundation/cpu_variants.h"

#if QV_CPU_VARIANTS
#include <immintrin.h>
#endif

#include "foundation/elementary_functions.h"
#include "foundation/job_state.h"
#include "foundation/numeric_vector.h"

namespace {
constexpr float kCoincidentSquaredDistance = 1e-6f;
constexpr double kKernelFactor = -0.03125;  // -1 / 32

// The argument of the kernel's exp: -r / 32 of the distance between the
// points, 0 when they coincide.
inline double KernelExponent(float x1, float y1, float z1, float x2, float y2, float z2) {
  const float dx = static_cast<float>(Wide(x1) - x2);
  const float dy = static_cast<float>(Wide(y1) - y2);
  const float dz = static_cast<float>(Wide(z1) - z2);
  const float d2 = static_cast<float>(Wide(dx) * dx + Wide(dy) * dy + Wide(dz) * dz);
  if (d2 > kCoincidentSquaredDistance) {
    const float r = static_cast<float>(std::sqrt(Wide(d2)));
    const float exponent = static_cast<float>(kKernelFactor * r);
    return Wide(exponent);
  }
  return 0.0;
}

// exp(-r / 32) of the distance between the points, 1 when they coincide.
inline float KernelValue(float x1, float y1, float z1, float x2, float y2, float z2) {
  return static_cast<float>(qvmath::Exp(KernelExponent(x1, y1, z1, x2, y2, z2)));
}

// Centres whose kernel values are made together.
constexpr int kCentresPerPiece = 64;

}  // namespace

namespace qv_morph_variants {

// sum[a] += rows[i * stride + a] k_i for a = 0, 1, 2 and i = 0 .. n - 1 in
// order, k_i = values[i] rounded to float, each step in double rounded to
// float.
QV_PLAIN_VARIANT void AddWeightedRows(const float* rows, int stride,
                                                        const double* values, int n, float* sum) {
  for (int i = 0; i < n; ++i) {
    const float k = static_cast<float>(values[i]);
    const float* w = rows + static_cast<size_t>(i) * static_cast<size_t>(stride);
    for (int a = 0; a < 3; ++a) sum[a] = static_cast<float>(Wide(sum[a]) + Wide(w[a]) * k);
  }
}

#if QV_CPU_VARIANTS
// The three sums in three lanes (the fourth stays 0).
__attribute__((target("avx2"))) void AddWeightedRows(const float* rows, int stride,
                                                     const double* values, int n, float* sum) {
  __m128 sums = _mm_setr_ps(sum[0], sum[1], sum[2], 0.0f);
  for (int i = 0; i < n; ++i) {
    const float* w = rows + static_cast<size_t>(i) * static_cast<size_t>(stride);
    const __m128 row = _mm_setr_ps(w[0], w[1], w[2], 0.0f);
    const __m256d k = _mm256_set1_pd(static_cast<double>(static_cast<float>(values[i])));
    sums = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_cvtps_pd(sums), _mm256_mul_pd(_mm256_cvtps_pd(row), k)));
  }
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, sums);
  for (int a = 0; a < 3; ++a) sum[a] = lanes[a];
}
#endif  // QV_CPU_VARIANTS

// exponents[i] = KernelExponent(x, y, z, centre i) for the n centres at
// centres + i * stride (x, y, z side by side).
QV_PLAIN_VARIANT void KernelExponents(float x, float y, float z, const float* centres,
                                      int stride, int n, double* exponents) {
  for (int i = 0; i < n; ++i) {
    const float* c = centres + static_cast<size_t>(i) * static_cast<size_t>(stride);
    exponents[i] = KernelExponent(x, y, z, c[0], c[1], c[2]);
  }
}

#if QV_CPU_VARIANTS
// Four centres at once in double lanes, each step of KernelExponent rounded
// to float where it is (square roots in double are correctly rounded in
// either form).
__attribute__((target("avx2"))) void KernelExponents(float x, float y, float z,
                                                     const float* centres, int stride, int n,
                                                     double* exponents) {
  const __m256d px = _mm256_set1_pd(Wide(x));
  const __m256d py = _mm256_set1_pd(Wide(y));
  const __m256d pz = _mm256_set1_pd(Wide(z));
  const __m256d least = _mm256_set1_pd(Wide(kCoincidentSquaredDistance));
  const __m256d factor = _mm256_set1_pd(kKernelFactor);
  const size_t step = static_cast<size_t>(stride);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const float* c0 = centres + static_cast<size_t>(i) * step;
    const float* c1 = c0 + step;
    const float* c2 = c1 + step;
    const float* c3 = c2 + step;
    const __m256d cx = _mm256_cvtps_pd(_mm_setr_ps(c0[0], c1[0], c2[0], c3[0]));
    const __m256d cy = _mm256_cvtps_pd(_mm_setr_ps(c0[1], c1[1], c2[1], c3[1]));
    const __m256d cz = _mm256_cvtps_pd(_mm_setr_ps(c0[2], c1[2], c2[2], c3[2]));
    const __m256d dx = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_sub_pd(px, cx)));
    const __m256d dy = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_sub_pd(py, cy)));
    const __m256d dz = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_sub_pd(pz, cz)));
    const __m256d sum = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)),
                                      _mm256_mul_pd(dz, dz));
    const __m256d d2 = _mm256_cvtps_pd(_mm256_cvtpd_ps(sum));
    const __m256d r = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_sqrt_pd(d2)));
    const __m256d exponent = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_mul_pd(factor, r)));
    // Coincident points (and a distance that is not a number) give 0.
    const __m256d apart = _mm256_cmp_pd(d2, least, _CMP_GT_OQ);
    _mm256_storeu_pd(exponents + i, _mm256_and_pd(apart, exponent));
  }
  for (; i < n; ++i) {
    const float* c = centres + static_cast<size_t>(i) * step;
    exponents[i] = KernelExponent(x, y, z, c[0], c[1], c[2]);
  }
}
#endif  // QV_CPU_VARIANTS

}  // namespace qv_morph_variants

float RadialBasisKernel(float x1, float y1, float z1, float x2, float y2, float z2) {
  return KernelValue(x1, y1, z1, x2, y2, z2);
}

QV_RADIALBASIS::QV_RADIALBASIS() : kernel_(&RadialBasisKernel) {}

QV_RADIALBASIS::~QV_RADIALBASIS() = default;

void QV_RADIALBASIS::Fit(const QV_MATRIX& source, const QV_MATRIX& target) {
  TickProgress(1);
  BuildSystem(source);
  SetSourcePoints(source);
  SolveCoefficients(target);
}

void QV_RADIALBASIS::BuildSystem(const QV_MATRIX& points) {
  TickProgress(1);
  const int n = points.Rows();
  const int size = n + 4;
  system_.Resize(size, size, true);
  if (system_.Rows() != size) return;  // storage unobtainable
  // The kernel gives the same bits for (i, j) as for (j, i): the
  // differences only change sign, and rounding is symmetric. The lower
  // triangle is copied from the upper one.
  const bool symmetric = kernel_ == &RadialBasisKernel;
  for (int i = 0; i < n; ++i) {
    const float xi = points(i, 0);
    const float yi = points(i, 1);
    const float zi = points(i, 2);
    for (int j = 0; j < n; ++j) {
      system_(i, j) = symmetric && j < i
                          ? system_(j, i)
                          : kernel_(xi, yi, zi, points(j, 0), points(j, 1), points(j, 2));
    }
    system_(i, n) = xi;
    system_(i, n + 1) = yi;
    system_(i, n + 2) = zi;
    system_(i, n + 3) = 1.0f;
  }
  for (int j = 0; j < n; ++j) {
    system_(n, j) = 1.0f;
    system_(n + 1, j) = points(j, 0);
    system_(n + 2, j) = points(j, 1);
    system_(n + 3, j) = points(j, 2);
  }
  inverse_.Invert(system_);
  TickProgress(1);
}

void QV_RADIALBASIS::SetSourcePoints(const QV_MATRIX& points) { centres_.CopyFrom(points); }

void QV_RADIALBASIS::SolveCoefficients(const QV_MATRIX& target) {
  TickProgress(1);
  const int n = target.Rows();
  QV_MATRIX rhs(n + 4, 1);
  rhs.Zero();
  affine_.Resize(3, 4, true);
  weights_.Resize(n, 3, true);
  if (rhs.Rows() != n + 4 || weights_.Rows() != n) return;  // storage unobtainable
  for (int e = n; e < n + 4; ++e) rhs(e, 0) = 0.0f;

  QV_MATRIX solution;
  for (int axis = 0; axis < 3; ++axis) {
    for (int j = 0; j < n; ++j) {
      rhs(j, 0) = static_cast<float>(Wide(target(j, axis)) - centres_(j, axis));
    }
    solution.Multiply(inverse_, rhs);
    for (int j = 0; j < n && j < centres_.Rows(); ++j) weights_(j, axis) = solution(j, 0);
    for (int c = 0; c < 4; ++c) affine_(axis, c) = solution(n + c, 0);
  }
  TickProgress(1);
  weights_.Dump("RBF coeffs");
}

void QV_RADIALBASIS::MapPoint(float x, float y, float z, float* outX, float* outY,
                              float* outZ) const {
  float sum[3] = {0.0f, 0.0f, 0.0f};
  const int count = centres_.Rows() < weights_.Rows() ? centres_.Rows() : weights_.Rows();
  if (kernel_ == &RadialBasisKernel) {
    // The kernel's exponents for a piece of the centres, their exps at once,
    // then the weighted sums in the order of the centres.
    double exponents[kCentresPerPiece];
    double values[kCentresPerPiece];
    for (int first = 0; first < count; first += kCentresPerPiece) {
      const int n = count - first < kCentresPerPiece ? count - first : kCentresPerPiece;
      qv_morph_variants::KernelExponents(
          x, y, z, centres_.Data() + static_cast<size_t>(first) * centres_.Cols(), centres_.Cols(),
          n, exponents);
      qvmath::ExpOfEach(exponents, values, n);
      qv_morph_variants::AddWeightedRows(weights_.Data() + static_cast<size_t>(first) * weights_.Cols(),
                                         weights_.Cols(), values, n, sum);
    }
  } else {
    for (int j = 0; j < count; ++j) {
      const float k = kernel_(x, y, z, centres_(j, 0), centres_(j, 1), centres_(j, 2));
      for (int a = 0; a < 3; ++a) sum[a] = static_cast<float>(Wide(sum[a]) + Wide(weights_(j, a)) * k);
    }
  }

  // The affine part as the float product of the 3 x 4 matrix and (x, y, z, 1)
  // (MultiplyFloatRowMajor's steps: a float sum from 0, ascending columns).
  float affinePart[3] = {0.0f, 0.0f, 0.0f};
  if (affine_.Rows() == 3 && affine_.Cols() == 4) {
    const float point[4] = {x, y, z, 1.0f};
    for (int a = 0; a < 3; ++a) {
      float s = 0.0f;
      for (int c = 0; c < 4; ++c) s = static_cast<float>(Wide(s) + Wide(affine_(a, c)) * point[c]);
      affinePart[a] = s;
    }
  }

  const float p[3] = {x, y, z};
  float out[3];
  for (int a = 0; a < 3; ++a) {
    const float shifted = static_cast<float>(Wide(affinePart[a]) + sum[a]);
    out[a] = static_cast<float>(Wide(shifted) + p[a]);
  }
  *outX = out[0];
  *outY = out[1];
  *outZ = out[2];
}

int QV_RADIALBASIS::GetDataSize() const {
  return centres_.ByteSize() + system_.ByteSize() + inverse_.ByteSize() + weights_.ByteSize() +
         affine_.ByteSize();
}
