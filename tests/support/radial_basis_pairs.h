// Point pairs for fitting radial-basis morphs, and the same interpolation
// equations solved in double precision (support/reference), for the
// foundation tests and benchmarks.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>

#include "foundation/qv_matrix.h"
#include "support/matrix_helpers.h"
#include "support/reference/dense.h"
#include "support/reference/reference_morph.h"

namespace qvzep_test {

constexpr int kPointCount = 400;

// 400 points scattered over the surface of a head-sized ellipsoid and their
// targets: the points moved by a smooth deformation plus a small jitter.
struct PointPairs {
  QV_MATRIX source{kPointCount, 3};
  QV_MATRIX target{kPointCount, 3};
  Dense low{3, 1}, high{3, 1};  // bounding box of source and target
};

inline PointPairs MakePointPairs() {
  PointPairs pairs;
  std::mt19937 generator(2024);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::uniform_real_distribution<double> jitter(-1.5, 1.5);
  const double centre[3] = {100, 120, 90}, axes[3] = {80, 110, 95};
  for (int i = 0; i < kPointCount; ++i) {
    double d[3] = {normal(generator), normal(generator), normal(generator)};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    double p[3];
    for (int a = 0; a < 3; ++a) p[a] = centre[a] + axes[a] * d[a] / length;
    const double moved[3] = {p[0] + 6 * std::sin(p[1] / 40) + jitter(generator),
                             p[1] + 4 * std::cos(p[0] / 30) + jitter(generator),
                             p[2] * 1.05 - 3 + 2 * std::sin(p[0] / 25) + jitter(generator)};
    for (int a = 0; a < 3; ++a) {
      pairs.source(i, a) = static_cast<float>(p[a]);
      pairs.target(i, a) = static_cast<float>(moved[a]);
    }
  }
  for (int a = 0; a < 3; ++a) {
    pairs.low(a) = 1e30;
    pairs.high(a) = -1e30;
  }
  for (const QV_MATRIX* m : {&pairs.source, &pairs.target}) {
    for (int i = 0; i < kPointCount; ++i) {
      for (int a = 0; a < 3; ++a) {
        pairs.low(a) = std::min(pairs.low(a), double((*m)(i, a)));
        pairs.high(a) = std::max(pairs.high(a), double((*m)(i, a)));
      }
    }
  }
  return pairs;
}

// The same interpolation equations solved in double precision.
inline ReferenceMorph MakeReferenceMorph(const PointPairs& pairs) {
  return ReferenceMorph(ToDense(pairs.source), ToDense(pairs.target));
}

}  // namespace qvzep_test
