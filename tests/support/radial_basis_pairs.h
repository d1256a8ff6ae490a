// Point pairs for fitting radial-basis morphs, and the same interpolation
// equations solved in double precision with Eigen, for the foundation tests
// and benchmarks.
#pragma once

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <random>

#include "foundation/qv_matrix.h"

namespace qvzep_test {

constexpr int kPointCount = 400;

// 400 points scattered over the surface of a head-sized ellipsoid and their
// targets: the points moved by a smooth deformation plus a small jitter.
struct PointPairs {
  QV_MATRIX source{kPointCount, 3};
  QV_MATRIX target{kPointCount, 3};
  Eigen::Vector3d low, high;  // bounding box of source and target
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
  pairs.low = Eigen::Vector3d::Constant(1e30);
  pairs.high = Eigen::Vector3d::Constant(-1e30);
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
class ReferenceMorph {
 public:
  explicit ReferenceMorph(const PointPairs& pairs) : n_(pairs.source.Rows()), centres_(n_, 3) {
    for (int i = 0; i < n_; ++i)
      for (int a = 0; a < 3; ++a) centres_(i, a) = pairs.source(i, a);
    Eigen::MatrixXd system = Eigen::MatrixXd::Zero(n_ + 4, n_ + 4);
    Eigen::MatrixXd rhs = Eigen::MatrixXd::Zero(n_ + 4, 3);
    for (int i = 0; i < n_; ++i) {
      for (int j = 0; j < n_; ++j) system(i, j) = Kernel(centres_.row(i), centres_.row(j));
      system(i, n_) = system(n_ + 1, i) = centres_(i, 0);
      system(i, n_ + 1) = system(n_ + 2, i) = centres_(i, 1);
      system(i, n_ + 2) = system(n_ + 3, i) = centres_(i, 2);
      system(i, n_ + 3) = system(n_, i) = 1.0;
      for (int a = 0; a < 3; ++a) rhs(i, a) = double(pairs.target(i, a)) - centres_(i, a);
    }
    coefficients_ = system.fullPivLu().solve(rhs);
  }

  Eigen::Vector3d Map(const Eigen::Vector3d& p) const {
    Eigen::Vector3d out = p;
    for (int j = 0; j < n_; ++j) out += Kernel(p, centres_.row(j)) * coefficients_.row(j).transpose();
    for (int a = 0; a < 3; ++a) {
      out(a) += coefficients_(n_, a) * p(0) + coefficients_(n_ + 1, a) * p(1) +
                coefficients_(n_ + 2, a) * p(2) + coefficients_(n_ + 3, a);
    }
    return out;
  }

 private:
  static double Kernel(const Eigen::Vector3d& p, const Eigen::Vector3d& q) {
    return std::exp(-(p - q).norm() / 32.0);
  }

  int n_;
  Eigen::MatrixXd centres_;
  Eigen::MatrixXd coefficients_;  // n weights, then x, y, z and constant terms
};

}  // namespace qvzep_test
