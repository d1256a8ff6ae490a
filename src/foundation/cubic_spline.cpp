/*
 * Computes a cubic spline in two stages: SplineSecondDerivatives solves a tridiagonal system once
 * per table, and splint then evaluates the curve at one x from the same points and those
 * derivatives. The formulas count from 1, so the arrays are wrapped to map index 1 to element 0.
 */
#include "foundation/cubic_spline.h"

#include <limits>

#include "foundation/numeric_vector.h"

namespace {

struct ConstOneBasedVector {
  const float* first;
  float operator[](int i) const { return first[i - 1]; }
};

constexpr double kNaturalEndThreshold = 9.9e29;

}  // namespace

void SplineSecondDerivatives(const float* xs, const float* ys, int n, float yp1, float ypn,
                             float* y2s) {
  if (n < 2) {
    for (int i = 0; i < n; ++i) y2s[i] = 0.0f;
    return;
  }
  const ConstOneBasedVector x{xs};
  const ConstOneBasedVector y{ys};
  const OneBasedVector y2{y2s};

  // u needs no entry n, because the end condition uses un instead.
  float* block = AllocVector(1, n - 1);
  if (block == nullptr) {
    for (int i = 0; i < n; ++i) y2s[i] = std::numeric_limits<float>::quiet_NaN();
    return;
  }
  const OneBasedVector u{block};

  if (Wide(yp1) > kNaturalEndThreshold) {
    y2[1] = u[1] = 0.0f;
  } else {
    y2[1] = -0.5f;
    u[1] = static_cast<float>((3.0 / (Wide(x[2]) - x[1])) *
                              ((Wide(y[2]) - y[1]) / (Wide(x[2]) - x[1]) - yp1));
  }
  // Forward elimination: y2 temporarily holds the factors and u the right-hand sides that the
  // backward loop combines. For x = 0, 1, 2 and y = 0, 1, 0 with natural ends, i = 2 gives y2 =
  // -0.25 and u = -3, and the final y2 is 0, -3, 0.
  for (int i = 2; i <= n - 1; i++) {
    const float sig = static_cast<float>((Wide(x[i]) - x[i - 1]) / (Wide(x[i + 1]) - x[i - 1]));
    const float p = static_cast<float>(Wide(sig) * y2[i - 1] + 2.0);
    y2[i] = static_cast<float>((Wide(sig) - 1.0) / p);
    u[i] = static_cast<float>((Wide(y[i + 1]) - y[i]) / (Wide(x[i + 1]) - x[i]) -
                              (Wide(y[i]) - y[i - 1]) / (Wide(x[i]) - x[i - 1]));
    u[i] = static_cast<float>((6.0 * u[i] / (Wide(x[i + 1]) - x[i - 1]) - Wide(sig) * u[i - 1]) /
                              p);
  }
  float qn;
  float un;
  if (Wide(ypn) > kNaturalEndThreshold) {
    qn = un = 0.0f;
  } else {
    qn = 0.5f;
    un = static_cast<float>((3.0 / (Wide(x[n]) - x[n - 1])) *
                            (ypn - (Wide(y[n]) - y[n - 1]) / (Wide(x[n]) - x[n - 1])));
  }
  y2[n] = static_cast<float>((Wide(un) - Wide(qn) * u[n - 1]) / (Wide(qn) * y2[n - 1] + 1.0));
  for (int k = n - 1; k >= 1; k--) y2[k] = static_cast<float>(Wide(y2[k]) * y2[k + 1] + u[k]);

  FreeVector(block, 1, n - 1);
}

void splint(const float* xas, const float* yas, const float* y2as, int n, float x, float* y) {
  if (n < 1) {
    *y = std::numeric_limits<float>::quiet_NaN();
    return;
  }
  const ConstOneBasedVector xa{xas};
  const ConstOneBasedVector ya{yas};
  const ConstOneBasedVector y2a{y2as};

  int klo = 1;
  int khi = n;
  // Keeps klo below khi and narrows them to neighbours; an x equal to an inner abscissa becomes
  // the lower end. With n = 1 both stay 1, so h is 0.
  while (khi - klo > 1) {
    const int k = (khi + klo) >> 1;
    if (xa[k] > x) {
      khi = k;
    } else {
      klo = k;
    }
  }
  const float h = static_cast<float>(Wide(xa[khi]) - xa[klo]);
  if (h == 0.0f) ReportNumericError("Bad xa input to routine splint");
  const float a = static_cast<float>((Wide(xa[khi]) - x) / h);
  const float b = static_cast<float>((Wide(x) - xa[klo]) / h);
  *y = static_cast<float>(Wide(a) * ya[klo] + Wide(b) * ya[khi] +
                          ((Wide(a) * a * a - a) * y2a[klo] + (Wide(b) * b * b - b) * y2a[khi]) *
                              (Wide(h) * h) / 6.0);
}
