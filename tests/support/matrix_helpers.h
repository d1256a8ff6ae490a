// QV_MATRIX from a list or seeded random elements, and its copy in double
// precision for references (support/reference), for the foundation tests and
// benchmarks.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <random>

#include "foundation/qv_matrix.h"
#include "support/reference/dense.h"

namespace qvzep_test {

inline QV_MATRIX MatrixOf(int rows, int cols, std::initializer_list<float> rowMajor) {
  QV_MATRIX m(rows, cols);
  int e = 0;
  for (float value : rowMajor) m.Data()[e++] = value;
  return m;
}

inline Dense ToDense(const QV_MATRIX& m) {
  Dense out(m.Rows(), m.Cols());
  for (int i = 0; i < m.Rows(); ++i) {
    for (int j = 0; j < m.Cols(); ++j) out(i, j) = m(i, j);
  }
  return out;
}

// Elements uniform in [-1, 1), the same for the same seed.
inline QV_MATRIX RandomMatrix(int rows, int cols, uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  QV_MATRIX m(rows, cols);
  for (int e = 0; e < rows * cols; ++e) m.Data()[e] = uniform(generator);
  return m;
}

}  // namespace qvzep_test
