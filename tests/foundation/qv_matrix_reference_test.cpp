// QV_MATRIX::SVD and QV_MATRIX::Invert against Eigen's JacobiSVD in double
// precision (support/reference) on seeded random matrices, from small shapes
// up to 440 x 440.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/qv_matrix.h"
#include "support/matrix_helpers.h"
#include "support/reference/decompositions.h"
#include "support/reference/dense.h"

namespace {

using qvzep_test::Dense;
using qvzep_test::RandomMatrix;
using qvzep_test::ToDense;

// The largest relative error of a single rounding to float, half the gap between 1 and the next
// float. All the limits below are multiples of it.
constexpr double kFloatEpsilon = 5.9604644775390625e-8;  // 2^-24

struct Shape {
  int rows, cols;
};

class SvdAgainstJacobi : public ::testing::TestWithParam<Shape> {};

TEST_P(SvdAgainstJacobi, ValuesReconstructionAndPseudoInverse) {
  const Shape s = GetParam();
  // The seed follows from the shape, so each run sees the same matrix: 16 x 16 uses 1000 + 112 +
  // 16 = 1128. Swapping rows and columns gives a different seed.
  const QV_MATRIX a = RandomMatrix(s.rows, s.cols, 1000u + s.rows * 7u + s.cols);
  const Dense A = ToDense(a);
  const int k = std::min(s.rows, s.cols);

  QV_MATRIX u, w, v;
  ASSERT_EQ(a.SVD(u, w, v), 1);
  const Dense U = ToDense(u), W = ToDense(w), V = ToDense(v);

  // Double-precision reference.
  const qvzep_test::ThinSvd ref = qvzep_test::JacobiThinSvd(A);
  const Dense& sigma = ref.values;
  const double sigmaMax = sigma(0);
  double valueError = 0.0;
  for (int i = 0; i < k; ++i) valueError = std::max(valueError, std::abs(W(i, i) - sigma(i)));
  // W is cols x cols even for a wide matrix. For 40 x 120 only 40 values can differ from zero, so
  // entries 40 to 119 count in full as error.
  for (int i = k; i < s.cols; ++i) valueError = std::max(valueError, std::abs(W(i, i)));
  valueError /= sigmaMax;

  const double reconstruction = (U * W * V.transpose() - A).norm() / A.norm();
  const Dense identity = Dense::Identity(s.cols);
  const double orthogonalityV = (V.transpose() * V - identity).norm();
  // In a wide matrix U has more columns than rows, so its columns cannot all be orthonormal and
  // the check is left out.
  const double orthogonalityU = s.rows >= s.cols ? (U.transpose() * U - identity).norm() : 0.0;

  // Pseudo-inverse against the reference's V diag(1/sigma) U^T.
  QV_MATRIX p;
  p.Invert(a);
  ASSERT_EQ(p.Rows(), s.cols);
  ASSERT_EQ(p.Cols(), s.rows);
  const Dense P = ToDense(p);
  // Inverts every singular value without a cut-off, which holds only while the random matrices
  // have full rank.
  const Dense Pref = ref.v * Dense::Diagonal(sigma.cwiseInverse()) * ref.u.transpose();
  const double condition = sigmaMax / sigma(k - 1);
  const double pinvError = (P - Pref).norm() / Pref.norm();
  // A P A = A is a defining property of the pseudo-inverse and needs no reference result.
  const double penrose = (A * P * A - A).norm() / A.norm();

  // Recorded before the checks, so the figures are in the test report when a limit fails too.
  RecordProperty("valueError", std::to_string(valueError));
  RecordProperty("reconstruction", std::to_string(reconstruction));
  RecordProperty("pseudoInverseError", std::to_string(pinvError));
  RecordProperty("condition", std::to_string(condition));

  const double scale = std::sqrt(static_cast<double>(std::max(s.rows, s.cols)));
  // Float rounding grows with the square root of the size; the pseudo-inverse
  // error also with the condition number.
  EXPECT_LT(valueError, 8 * scale * kFloatEpsilon);
  EXPECT_LT(reconstruction, 8 * scale * kFloatEpsilon);
  EXPECT_LT(orthogonalityV, 8 * scale * scale * kFloatEpsilon);
  EXPECT_LT(orthogonalityU, 8 * scale * scale * kFloatEpsilon);
  EXPECT_LT(pinvError, 8 * condition * kFloatEpsilon);
  EXPECT_LT(penrose, 8 * scale * kFloatEpsilon);
}

INSTANTIATE_TEST_SUITE_P(RandomShapes, SvdAgainstJacobi,
                         ::testing::Values(Shape{16, 16}, Shape{64, 64}, Shape{120, 40},
                                           Shape{40, 120}, Shape{200, 150}, Shape{440, 440}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                           // Names a case by its shape, such as 120x40. Test names must be unique,
                           // so the same shape cannot be listed twice.
                           return std::to_string(info.param.rows) + "x" +
                                  std::to_string(info.param.cols);
                         });

}  // namespace
