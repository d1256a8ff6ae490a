// Eigen's view of a Dense matrix, and a Dense copy of an Eigen expression:
// for the reference library's own sources only.
#pragma once

#include <Eigen/Dense>
#include <cstdio>
#include <cstdlib>

#include "support/reference/dense.h"

namespace qvzep_test {

using RowMajorMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

inline Eigen::Map<RowMajorMatrix> View(Dense& m) {
  return Eigen::Map<RowMajorMatrix>(m.data(), m.rows(), m.cols());
}

inline Eigen::Map<const RowMajorMatrix> View(const Dense& m) {
  return Eigen::Map<const RowMajorMatrix>(m.data(), m.rows(), m.cols());
}

template <typename Expression>
Dense FromView(const Eigen::MatrixBase<Expression>& e) {
  Dense out(static_cast<int>(e.rows()), static_cast<int>(e.cols()));
  View(out) = e;
  return out;
}

// Stops the program where two operands' shapes do not fit together (Eigen
// checks only without NDEBUG).
inline void RequireShape(bool fits, const char* operation, const Dense& a, const Dense& b) {
  if (fits) return;
  std::fprintf(stderr, "Dense: %s of a %d x %d and a %d x %d matrix\n", operation, a.rows(),
               a.cols(), b.rows(), b.cols());
  std::abort();
}

}  // namespace qvzep_test
