#include "foundation/svd_decompose.h"

#include <algorithm>
#include <cmath>

#include "foundation/numeric_vector.h"

namespace {

// 1-based views of the two matrix layouts.
struct RowPointerMatrix {
  float** rows;
  [[gnu::always_inline]] float& operator()(int i, int j) const { return rows[i - 1][j - 1]; }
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

// The decomposition in 1-based indices over any matrix view. rv1 is the work
// vector of n entries (the superdiagonal of the bidiagonal form).
template <class MatrixA, class MatrixV>
void GolubReinsch(MatrixA a, int m, int n, OneBasedVector w, MatrixV v,
                  OneBasedVector rv1) {
  int flag, i, its, j, jj, k, l = 0, nm = 0;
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
        for (j = l; j <= n; j++) {
          s = 0.0f;
          for (k = i; k <= m; k++) s = static_cast<float>(Wide(s) + Wide(a(k, i)) * a(k, j));
          f = static_cast<float>(Wide(s) / h);
          for (k = i; k <= m; k++) a(k, j) = static_cast<float>(Wide(a(k, j)) + Wide(f) * a(k, i));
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
        for (j = l; j <= m; j++) {
          s = 0.0f;
          for (k = l; k <= n; k++) s = static_cast<float>(Wide(s) + Wide(a(j, k)) * a(i, k));
          for (k = l; k <= n; k++) a(j, k) = static_cast<float>(Wide(a(j, k)) + Wide(s) * rv1[k]);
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
        for (j = l; j <= n; j++) {
          s = 0.0f;
          for (k = l; k <= n; k++) s = static_cast<float>(Wide(s) + Wide(a(i, k)) * v(k, j));
          for (k = l; k <= n; k++) v(k, j) = static_cast<float>(Wide(v(k, j)) + Wide(s) * v(k, i));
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
      for (j = l; j <= n; j++) {
        s = 0.0f;
        for (k = l; k <= m; k++) s = static_cast<float>(Wide(s) + Wide(a(k, i)) * a(k, j));
        f = static_cast<float>((Wide(s) / a(i, i)) * g);
        for (k = i; k <= m; k++) a(k, j) = static_cast<float>(Wide(a(k, j)) + Wide(f) * a(k, i));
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
          for (j = 1; j <= m; j++) {
            y = a(j, nm);
            z = a(j, i);
            a(j, nm) = static_cast<float>(Wide(y) * c + Wide(z) * s);
            a(j, i) = static_cast<float>(Wide(z) * c - Wide(y) * s);
          }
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
      if (its == 30) ReportNumericError("no convergence in 30 svdcmp iterations");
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
        for (jj = 1; jj <= n; jj++) {
          x = v(jj, j);
          z = v(jj, i);
          v(jj, j) = static_cast<float>(Wide(x) * c + Wide(z) * s);
          v(jj, i) = static_cast<float>(Wide(z) * c - Wide(x) * s);
        }
        z = Hypotenuse(f, h);
        w[j] = z;
        if (z != 0.0f) {
          z = static_cast<float>(1.0 / z);
          c = static_cast<float>(Wide(f) * z);
          s = static_cast<float>(Wide(h) * z);
        }
        f = static_cast<float>(Wide(c) * g + Wide(s) * y);
        x = static_cast<float>(Wide(c) * y - Wide(s) * g);
        for (jj = 1; jj <= m; jj++) {
          y = a(jj, j);
          z = a(jj, i);
          a(jj, j) = static_cast<float>(Wide(y) * c + Wide(z) * s);
          a(jj, i) = static_cast<float>(Wide(z) * c - Wide(y) * s);
        }
      }
      rv1[l] = 0.0f;
      rv1[k] = f;
      w[k] = x;
    }
  }
}

}  // namespace

bool DecomposeSVD(float** a, int m, int n, float* w, float** v) {
  if (m < 0 || n < 0) return false;
  float* rv1 = AllocVector(1, n);
  if (rv1 == nullptr) return false;
  GolubReinsch(RowPointerMatrix{a}, m, n, OneBasedVector{w}, RowPointerMatrix{v},
               OneBasedVector{rv1});
  FreeVector(rv1, 1, n);
  return true;
}

void DecomposeSVD3x3(float* a, float* w, float* v) {
  float rv1[4];
  GolubReinsch(Flat3x3Matrix{a}, 3, 3, OneBasedVector{w}, Flat3x3Matrix{v},
               OneBasedVector{rv1});
}
