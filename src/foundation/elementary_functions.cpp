#include "foundation/elementary_functions.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "foundation/cpu_variants.h"

#if QV_CPU_VARIANTS
#include <immintrin.h>
#endif

// The reductions and polynomials are the classic minimax ones: a reduced
// argument with its rounding error carried separately, a short polynomial
// on it, and the error term added last. Only +, -, *, / and sqrt are used;
// frexp, ldexp, floor, fabs and copysign are exact on every target.

namespace qvmath {
namespace {

constexpr double kLn2Hi = 6.93147180369123816490e-01;  // trailing zeros: k * kLn2Hi is exact
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;
constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kPiLo = 1.22464679914735317720e-16;
constexpr double kHalfPi = 1.57079632679489655800e+00;
constexpr double kQuarterPi = 7.85398163397448278999e-01;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// y 2^k. Where 2^k is a normal number it is a factor, and the one rounding
// of the product is the one ldexp makes: the same bits, without the call.
double ScaleByPowerOfTwo(double y, int k) {
  if (k < -1022 || k > 1023) return std::ldexp(y, k);
  const uint64_t bits = static_cast<uint64_t>(k + 1023) << 52;
  double factor;
  std::memcpy(&factor, &bits, sizeof factor);
  return y * factor;
}

// sin on [-pi/4, pi/4] of x + y, y the reduction's error.
double KernelSin(double x, double y, bool withTail) {
  constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                   S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                   S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
  const double z = x * x;
  const double v = z * x;
  const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
  if (!withTail) return x + v * (S1 + z * r);
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos on [-pi/4, pi/4] of x + y.
double KernelCos(double x, double y) {
  constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                   C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                   C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
  const double z = x * x;
  const double w2 = z * z;
  const double r = z * (C1 + z * (C2 + z * C3)) + w2 * w2 * (C4 + z * (C5 + z * C6));
  const double hz = 0.5 * z;
  const double w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + (z * r - x * y));
}

// frexp's exponent: x = f 2^e with |f| in [0.5, 1). For a normal x it is
// read from the exponent field; zero, subnormals, infinities and NaN go
// through frexp.
int Exponent(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const int field = static_cast<int>((bits >> 52) & 0x7ff);
  if (field != 0 && field != 0x7ff) return field - 1022;
  int e = 0;
  std::frexp(x, &e);
  return e;
}

// x = n pi/2 + (y0 + y1) with |y0 + y1| <= about pi/4; returns n mod 4.
// pi/2 is split in three pieces of 33 bits each, so that n times a piece
// is exact; the second and third pieces are used only when the first
// subtraction cancels many bits.
int ReduceQuarterTurns(double x, double* y0, double* y1) {
  constexpr double kInvHalfPi = 6.36619772367581382433e-01;
  constexpr double P1 = 1.57079632673412561417e+00, P1t = 6.07710050650619224932e-11;
  constexpr double P2 = 6.07710050630396597660e-11, P2t = 2.02226624879595063154e-21;
  constexpr double P3 = 2.02226624871116645580e-21, P3t = 8.47842766036889956997e-32;
  if (std::fabs(x) <= kQuarterPi) {
    *y0 = x;
    *y1 = 0.0;
    return 0;
  }
  // Beyond about 8e5 the three pieces no longer keep n times a piece
  // exact: bring such arguments into range by an exact remainder first
  // (accuracy is lost there, the result is still the same on every build).
  constexpr double kLimit = 823549.6;  // 2^19 pi/2
  if (std::fabs(x) > kLimit) x = std::fmod(x, 2.0 * kPi);
  const double fn = std::floor(x * kInvHalfPi + 0.5);
  double r = x - fn * P1;
  double w = fn * P1t;
  double y = r - w;
  const int j = Exponent(x);
  if (j - Exponent(y) > 16) {
    double t = r;
    w = fn * P2;
    r = t - w;
    w = fn * P2t - ((t - r) - w);
    y = r - w;
    if (j - Exponent(y) > 49) {
      t = r;
      w = fn * P3;
      r = t - w;
      w = fn * P3t - ((t - r) - w);
      y = r - w;
    }
  }
  *y0 = y;
  *y1 = (r - y) - w;
  const long long n = static_cast<long long>(fn);
  return static_cast<int>(((n % 4) + 4) % 4);
}

}  // namespace

namespace {
// exp's polynomial on the reduced argument.
constexpr double kExpP1 = 1.66666666666666019037e-01, kExpP2 = -2.77777777770155933842e-03,
                 kExpP3 = 6.61375632143793436117e-05, kExpP4 = -1.65339022054652515390e-06,
                 kExpP5 = 4.13813679705723846039e-08;
// Below this magnitude exp(x) is 1 + x.
constexpr double kExpTiny = 3.725290298461914e-09;  // 2^-28
}  // namespace

double Exp(double x) {
  constexpr double P1 = kExpP1, P2 = kExpP2, P3 = kExpP3, P4 = kExpP4, P5 = kExpP5;
  if (std::isnan(x)) return x;
  if (x > 709.782712893383973096) return kInf;
  if (x < -745.13321910194110842) return 0.0;
  const double ax = std::fabs(x);
  int k = 0;
  double hi = 0.0, lo = 0.0;
  if (ax > 0.5 * kLn2Hi) {
    k = ax < 1.5 * kLn2Hi ? (x > 0 ? 1 : -1)
                          : static_cast<int>(kInvLn2 * x + (x < 0 ? -0.5 : 0.5));
    hi = x - k * kLn2Hi;
    lo = k * kLn2Lo;
    x = hi - lo;
  } else if (ax < kExpTiny) {
    return 1.0 + x;
  }
  const double t = x * x;
  const double c = x - t * (P1 + t * (P2 + t * (P3 + t * (P4 + t * P5))));
  if (k == 0) return 1.0 - ((x * c) / (c - 2.0) - x);
  const double y = 1.0 - ((lo - (x * c) / (2.0 - c)) - hi);
  return ScaleByPowerOfTwo(y, k);
}

}  // namespace qvmath

namespace qv_exp_variants {

using qvmath::Exp;

QV_PLAIN_VARIANT void ExpOfEach(const double* x, double* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = Exp(x[i]);
}

#if QV_CPU_VARIANTS
// Four lanes at a time where all four lie in [-700, 0] (the arguments of
// decaying kernels): Exp's steps for each lane, the three cases (|x| below
// 2^-28, reduced by k = 0, reduced by k != 0) formed side by side and the
// lane's own one kept. Other groups and the tail go through Exp.
__attribute__((target("avx2"))) void ExpOfEach(const double* x, double* out, int count) {
  using namespace qvmath;
  const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0), two = _mm256_set1_pd(2.0);
  const __m256d lowest = _mm256_set1_pd(-700.0);
  const __m256d halfLn2 = _mm256_set1_pd(0.5 * kLn2Hi), oneAndHalfLn2 = _mm256_set1_pd(1.5 * kLn2Hi);
  const __m256d signBit = _mm256_set1_pd(-0.0);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d v = _mm256_loadu_pd(x + i);
    const __m256d inRange = _mm256_and_pd(_mm256_cmp_pd(v, lowest, _CMP_GE_OQ), _mm256_cmp_pd(v, zero, _CMP_LE_OQ));
    if (_mm256_movemask_pd(inRange) != 0xf) {
      for (int j = i; j < i + 4; ++j) out[j] = Exp(x[j]);
      continue;
    }
    const __m256d ax = _mm256_andnot_pd(signBit, v);
    const __m256d reduced = _mm256_cmp_pd(ax, halfLn2, _CMP_GT_OQ);
    const __m256d near = _mm256_cmp_pd(ax, oneAndHalfLn2, _CMP_LT_OQ);
    // x <= 0: k = -1 near ln 2, else (int)(kInvLn2 x - 0.5); 0 unreduced.
    const __m256d far = _mm256_round_pd(_mm256_sub_pd(_mm256_mul_pd(_mm256_set1_pd(kInvLn2), v), _mm256_set1_pd(0.5)),
                                        _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m256d k = _mm256_and_pd(reduced, _mm256_blendv_pd(far, _mm256_set1_pd(-1.0), near));
    const __m256d hi = _mm256_blendv_pd(v, _mm256_sub_pd(v, _mm256_mul_pd(k, _mm256_set1_pd(kLn2Hi))), reduced);
    const __m256d lo = _mm256_and_pd(reduced, _mm256_mul_pd(k, _mm256_set1_pd(kLn2Lo)));
    const __m256d r = _mm256_blendv_pd(v, _mm256_sub_pd(hi, lo), reduced);
    const __m256d t = _mm256_mul_pd(r, r);
    __m256d poly = _mm256_mul_pd(t, _mm256_set1_pd(kExpP5));
    poly = _mm256_mul_pd(t, _mm256_add_pd(_mm256_set1_pd(kExpP4), poly));
    poly = _mm256_mul_pd(t, _mm256_add_pd(_mm256_set1_pd(kExpP3), poly));
    poly = _mm256_mul_pd(t, _mm256_add_pd(_mm256_set1_pd(kExpP2), poly));
    poly = _mm256_mul_pd(t, _mm256_add_pd(_mm256_set1_pd(kExpP1), poly));
    const __m256d c = _mm256_sub_pd(r, poly);
    const __m256d rc = _mm256_mul_pd(r, c);
    // k = 0: 1 - ((x c) / (c - 2) - x).
    const __m256d unscaled = _mm256_sub_pd(one, _mm256_sub_pd(_mm256_div_pd(rc, _mm256_sub_pd(c, two)), r));
    // k != 0: (1 - ((lo - (x c) / (2 - c)) - hi)) 2^k, 2^k normal for x >= -700.
    const __m256d y = _mm256_sub_pd(one, _mm256_sub_pd(_mm256_sub_pd(lo, _mm256_div_pd(rc, _mm256_sub_pd(two, c))), hi));
    const __m256i exponent = _mm256_cvtepi32_epi64(_mm256_cvttpd_epi32(k));
    const __m256d factor = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_add_epi64(exponent, _mm256_set1_epi64x(1023)), 52));
    const __m256d scaled = _mm256_mul_pd(y, factor);
    const __m256d tiny = _mm256_cmp_pd(ax, _mm256_set1_pd(kExpTiny), _CMP_LT_OQ);
    __m256d result = _mm256_blendv_pd(unscaled, scaled, reduced);
    result = _mm256_blendv_pd(result, _mm256_add_pd(one, v), tiny);
    _mm256_storeu_pd(out + i, result);
  }
  for (; i < count; ++i) out[i] = Exp(x[i]);
}
#endif  // QV_CPU_VARIANTS

}  // namespace qv_exp_variants

namespace qvmath {

void ExpOfEach(const double* x, double* out, int count) { qv_exp_variants::ExpOfEach(x, out, count); }

double Log(double x) {
  constexpr double Lg1 = 6.666666666666735130e-01, Lg2 = 3.999999999940941908e-01,
                   Lg3 = 2.857142874366239149e-01, Lg4 = 2.222219843214978396e-01,
                   Lg5 = 1.818357216161805012e-01, Lg6 = 1.531383769920937332e-01,
                   Lg7 = 1.479819860511658591e-01;
  if (std::isnan(x) || x < 0.0) return kNaN;
  if (x == 0.0) return -kInf;
  if (std::isinf(x)) return x;
  int k = 0;
  double f = std::frexp(x, &k);  // x = f 2^k, f in [0.5, 1)
  if (f < 0.70710678118654752440) {
    f *= 2.0;
    --k;
  }
  f -= 1.0;  // exact: f in [sqrt(1/2), sqrt(2))
  const double dk = k;
  const double s = f / (2.0 + f);
  const double z = s * s;
  const double w = z * z;
  const double t1 = w * (Lg2 + w * (Lg4 + w * Lg6));
  const double t2 = z * (Lg1 + w * (Lg3 + w * (Lg5 + w * Lg7)));
  const double R = t2 + t1;
  const double hfsq = 0.5 * f * f;
  return dk * kLn2Hi - ((hfsq - (s * (hfsq + R) + dk * kLn2Lo)) - f);
}

double Log2(double x) {
  if (std::isnan(x) || x < 0.0) return kNaN;
  if (x == 0.0) return -kInf;
  if (std::isinf(x)) return x;
  int k = 0;
  double f = std::frexp(x, &k);
  if (f < 0.70710678118654752440) {
    f *= 2.0;
    --k;
  }
  // Powers of two give their exponent exactly (f = 1, Log(1) = 0).
  return k + Log(f) * kInvLn2;
}

double Pow(double x, double y) {
  if (y == 0.0 || x == 1.0) return 1.0;
  if (std::isnan(x) || std::isnan(y)) return kNaN;
  const bool integral = std::floor(y) == y;
  if (integral && std::fabs(y) <= 1024.0) {
    // Binary powering: exact for squares, a few roundings otherwise.
    long long n = static_cast<long long>(std::fabs(y));
    double base = x;
    double result = 1.0;
    while (n > 0) {
      if (n & 1) result *= base;
      n >>= 1;
      if (n > 0) base *= base;
    }
    return y < 0.0 ? 1.0 / result : result;
  }
  double sign = 1.0;
  if (x < 0.0) {
    if (!integral) return kNaN;
    // |y| > 1024 and integral: odd only below 2^53.
    if (std::fabs(y) < 9007199254740992.0 && std::fmod(std::fabs(y), 2.0) == 1.0) sign = -1.0;
    x = -x;
  }
  if (x == 0.0) return y > 0.0 ? 0.0 * sign : sign * kInf;
  if (std::isinf(x)) return y > 0.0 ? sign * kInf : 0.0 * sign;
  return sign * Exp(y * Log(x));
}

double Sin(double x) {
  if (std::isnan(x) || std::isinf(x)) return kNaN;
  double y0 = 0.0, y1 = 0.0;
  const int n = ReduceQuarterTurns(x, &y0, &y1);
  switch (n) {
    case 0: return KernelSin(y0, y1, true);
    case 1: return KernelCos(y0, y1);
    case 2: return -KernelSin(y0, y1, true);
    default: return -KernelCos(y0, y1);
  }
}

double Cos(double x) {
  if (std::isnan(x) || std::isinf(x)) return kNaN;
  double y0 = 0.0, y1 = 0.0;
  const int n = ReduceQuarterTurns(x, &y0, &y1);
  switch (n) {
    case 0: return KernelCos(y0, y1);
    case 1: return -KernelSin(y0, y1, true);
    case 2: return -KernelCos(y0, y1);
    default: return KernelSin(y0, y1, true);
  }
}

double Atan(double x) {
  static constexpr double kAtanHi[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                                       9.82793723247329054082e-01, 1.57079632679489655800e+00};
  static constexpr double kAtanLo[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                                       1.39033110312309984516e-17, 6.12323399573676603587e-17};
  constexpr double T0 = 3.33333333333329318027e-01, T1 = -1.99999999998764832476e-01,
                   T2 = 1.42857142725034663711e-01, T3 = -1.11111104054623557880e-01,
                   T4 = 9.09088713343650656196e-02, T5 = -7.69187620504482999495e-02,
                   T6 = 6.66107313738753120669e-02, T7 = -5.83357013379057348645e-02,
                   T8 = 4.97687799461593236017e-02, T9 = -3.65315727442169155270e-02,
                   T10 = 1.62858201153657823623e-02;
  if (std::isnan(x)) return x;
  const bool negative = x < 0.0;
  double a = std::fabs(x);
  if (a >= 7.378697629483821e+19) {  // 2^66
    const double r = kAtanHi[3] + kAtanLo[3];
    return negative ? -r : r;
  }
  int id = -1;
  if (a < 0.4375) {
    if (a < 3.725290298461914e-09) return x;  // 2^-28
  } else if (a < 1.1875) {
    if (a < 0.6875) {
      id = 0;
      a = (2.0 * a - 1.0) / (2.0 + a);
    } else {
      id = 1;
      a = (a - 1.0) / (a + 1.0);
    }
  } else if (a < 2.4375) {
    id = 2;
    a = (a - 1.5) / (1.0 + 1.5 * a);
  } else {
    id = 3;
    a = -1.0 / a;
  }
  const double z = a * a;
  const double w = z * z;
  const double s1 = z * (T0 + w * (T2 + w * (T4 + w * (T6 + w * (T8 + w * T10)))));
  const double s2 = w * (T1 + w * (T3 + w * (T5 + w * (T7 + w * T9))));
  if (id < 0) {
    const double r = a - a * (s1 + s2);
    return negative ? -r : r;
  }
  const double r = kAtanHi[id] - ((a * (s1 + s2) - kAtanLo[id]) - a);
  return negative ? -r : r;
}

double Atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return kNaN;
  if (y == 0.0) return std::signbit(x) ? std::copysign(kPi, y) : y;
  if (x == 0.0) return std::copysign(kHalfPi, y);
  if (std::isinf(x)) {
    if (std::isinf(y)) return std::copysign(x > 0.0 ? kQuarterPi : 3.0 * kQuarterPi, y);
    return x > 0.0 ? std::copysign(0.0, y) : std::copysign(kPi, y);
  }
  if (std::isinf(y)) return std::copysign(kHalfPi, y);
  const int k = Exponent(y) - Exponent(x);
  double z = 0.0;
  if (k > 60) {
    z = kHalfPi + 0.5 * kPiLo;
  } else if (x < 0.0 && k < -60) {
    z = 0.0;
  } else {
    z = Atan(std::fabs(y / x));
  }
  if (x > 0.0) return std::copysign(z, y);
  const double r = kPi - (z - kPiLo);
  return y < 0.0 ? -r : r;
}

double Hypot(double x, double y) {
  x = std::fabs(x);
  y = std::fabs(y);
  if (std::isinf(x) || std::isinf(y)) return kInf;
  if (std::isnan(x) || std::isnan(y)) return kNaN;
  if (x < y) {
    const double t = x;
    x = y;
    y = t;
  }
  if (x == 0.0) return 0.0;
  const double r = y / x;
  return x * std::sqrt(1.0 + r * r);
}

}  // namespace qvmath
