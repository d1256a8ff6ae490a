/*
 * Builds a sorted 3 x 3 singular value decomposition on DecomposeSVD3x3, and a pseudo-inverse on
 * top of that. PseudoInverse3x3 relies on SVD3x3 putting the largest value first, and forms V W^-1
 * U^T with MultiplyTransposed3x3.
 */
#include "foundation/svd3x3.h"

#include <utility>

#include "foundation/numeric_vector.h"
#include "foundation/svd_decompose.h"

namespace {
constexpr float kRelativeCutOff = 1e-7f;
}  // namespace

void SVD3x3(const float* A, float* U, float* W, float* V) {
  float u[9];
  // The decomposition overwrites its input with U, so it works on a copy.
  for (int e = 0; e < 9; ++e) u[e] = A[e];
  float w[3];
  float v[9];
  DecomposeSVD3x3(u, w, v);

  for (int i = 0; i < 3; ++i) {
    if (w[i] < 0.0f) {
      w[i] = -w[i];
      // Negating the value and its column of U together leaves the product U W V^T unchanged.
      for (int r = 0; r < 3; ++r) u[3 * r + i] = -u[3 * r + i];
    }
  }

  // Three compare-and-exchange steps; strict comparisons keep equal values
  // in their order.
  float value[3] = {w[0], w[1], w[2]};
  // The source column for each sorted place: values 1, 3, 2 end as 3, 2, 1 with index 1, 2, 0.
  int index[3] = {0, 1, 2};
  auto order = [&](int p, int q) {
    if (value[q] > value[p]) {
      std::swap(value[p], value[q]);
      std::swap(index[p], index[q]);
    }
  };
  order(0, 1);
  order(1, 2);
  order(0, 1);

  for (int r = 0; r < 3; ++r) {
    for (int col = 0; col < 3; ++col) {
      U[3 * r + col] = u[3 * r + index[col]];
      V[3 * r + col] = v[3 * r + index[col]];
    }
  }
  W[0] = value[0];
  W[4] = value[1];
  W[8] = value[2];
}

void PseudoInverse3x3(float* out, const float* A) {
  float U[9];
  float W[9] = {};
  float V[9];
  SVD3x3(A, U, W, V);

  const float w0 = W[0];
  // Values 4, 2 and 1e-7 give 0.25, 0.5 and 0, as 1e-7 / 4 is under the cut-off.
  float inverse[3];
  for (int i = 0; i < 3; ++i) {
    const float wi = W[4 * i];
    // With w0 = 0 the quotient is NaN, the test fails and 1 / 0 is used.
    inverse[i] = (Wide(wi) / w0 < Wide(kRelativeCutOff)) ? 0.0f : static_cast<float>(1.0 / wi);
  }

  float M[9];
  for (int r = 0; r < 3; ++r) {
    for (int col = 0; col < 3; ++col) {
      M[3 * r + col] = static_cast<float>(Wide(V[3 * r + col]) * inverse[col]);
    }
  }
  MultiplyTransposed3x3(out, M, U);
}

void MultiplyTransposed3x3(float* C, const float* A, const float* B) {
  // Collected apart from C, which may share storage with A or B.
  float result[9];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      result[3 * i + j] =
          static_cast<float>(Wide(A[3 * i]) * B[3 * j] + Wide(A[3 * i + 1]) * B[3 * j + 1] +
                             Wide(A[3 * i + 2]) * B[3 * j + 2]);
    }
  }
  for (int e = 0; e < 9; ++e) C[e] = result[e];
}
