// Linear-algebra builtins: inv, pinv, svd, rank, null and norm.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "arraylib/mw_elementwise.h"
#include "arraylib/mw_linear_algebra.h"
#include "arraylib/mw_operators.h"
#include "arraylib/mw_shape_builtins.h"
#include "support/array_cases.h"
#include "support/reference/decompositions.h"
#include "support/reference/dense.h"

using namespace qvzep_test;

namespace {

// Checks the decompositions and what is built on them in three ways: small cases with known
// answers, random matrices against the reference routines, and identities the results must
// satisfy. RandomArray and Diagonal build the inputs, and ToDense copies arrays into the reference
// type, where products, transposes and norms are taken. Singular vectors are unique only up to
// sign at best, so U and V are judged by the product they restore and by orthogonality, not
// element by element.
Dense ToDense(const _mwArray& a) {
  Dense m(a.rows, a.cols);
  for (int i = 0; i < a.rows; ++i) {
    for (int j = 0; j < a.cols; ++j) m(i, j) = a.ElementAt(i, j);
  }
  return m;
}

// The same seed and shape repeat the same matrix within one standard library; the distribution's
// exact output is not fixed across libraries. Values lie between -1 and 1 and are written in
// storage order.
_mwArray RandomArray(int rows, int cols, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  _mwArray a(rows, cols);
  for (int k = 0; k < rows * cols; ++k) a.Floats()[k] = dist(rng);
  return a;
}

// Only the diagonal is written, so the other elements rely on the constructor leaving them zero.
_mwArray Diagonal(std::initializer_list<float> values) {
  std::vector<float> v(values);
  _mwArray d(static_cast<int>(v.size()), static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) d.SetFloatElement(int(i), int(i), v[i]);
  return d;
}

// The error is scaled by the size of the expected matrix, which must not be zero: dividing by a
// zero norm gives infinity or NaN, and either fails the less-than checks.
double RelativeError(const Dense& got, const Dense& expected) {
  return (got - expected).norm() / expected.norm();
}

// Singular input has two outcomes. A diagonal matrix keeps a zero where its diagonal is zero, so
// diag(1, 2, 0) gives diag(1, 0.5, 0), while a general singular matrix gives non-finite elements
// and does not raise.
TEST(LinearAlgebra, Inverse) {
  CheckCases({
      {"inv([2 0; 0 4])", [] { return inv(Mat({{2, 0}, {0, 4}})); },
       Numeric(2, 2, {0.5f, 0, 0, 0.25f})},
      {"inv([])", [] { return inv(MakeEmptyArray()); }, EmptyTag()},
      {"inv(diag(1, 2, 0))", [] { return inv(Diagonal({1, 2, 0})); },
       Numeric(3, 3, {1, 0, 0, 0, 0.5f, 0, 0, 0, 0})},
      {"inv of a non-square matrix", [] { return inv(_mwArray(2, 3)); }, Raises()},
      {"inv of a cell", [] { return inv(_mwArray(2, 2, 2)); }, Raises()},
  });
  // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0.
  const _mwArray singular = inv(Mat({{1, 2}, {2, 4}}));
  ASSERT_TRUE(IsNumeric(singular, 2, 2));
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(std::isfinite(singular.ElementAt(k)));

  const _mwArray A = RandomArray(6, 6, 11);
  EXPECT_LT(RelativeError(ToDense(inv(A)), Inverse(ToDense(A))), 1e-4);
}

TEST(LinearAlgebra, PseudoInverse) {
  const _mwArray tall = RandomArray(5, 3, 3);
  const _mwArray p = pinv(tall);
  ASSERT_TRUE(IsNumeric(p, 3, 5));
  const Dense reference = PseudoInverse(ToDense(tall));
  EXPECT_LT(RelativeError(ToDense(p), reference), 1e-5);

  // Wide input must equal the transposed result of the tall case exactly, not just closely. IsTrue
  // needs every element of the comparison to be non-zero, so one differing float fails it.
  const _mwArray wide = transpose(tall);
  const _mwArray pw = pinv(wide);
  ASSERT_TRUE(IsNumeric(pw, 5, 3));
  EXPECT_TRUE(IsTrue(pw == transpose(pinv(transpose(wide)))));

  EXPECT_EQ(pinv(MakeEmptyArray()).type, mwTypeEmpty);
  EXPECT_TRUE(IsNumeric(pinv(Mat({{2, 0}, {0, 4}})), 2, 2, {0.5f, 0, 0, 0.25f}));
}

// svd returns U and writes S and V through its first two arguments. The sizes are the reduced
// ones: a 3 x 2 input gives a 3 x 2 U with 2 x 2 S and V. Singular values must be non-negative and
// in descending order.
TEST(LinearAlgebra, SvdOfSmallMatrix) {
  _mwArray S, V;
  const _mwArray X = Mat({{1, 2}, {3, 4}, {5, 6}});
  const _mwArray U = svd(S, V, X);
  ASSERT_TRUE(IsNumeric(U, 3, 2));
  ASSERT_TRUE(IsNumeric(S, 2, 2));
  ASSERT_TRUE(IsNumeric(V, 2, 2));
  EXPECT_GE(S.ElementAt(0, 0), S.ElementAt(1, 1));
  EXPECT_GE(S.ElementAt(1, 1), 0.0f);
  EXPECT_EQ(S.ElementAt(0, 1), 0.0f);
  EXPECT_EQ(S.ElementAt(1, 0), 0.0f);
  const Dense restored = ToDense(U) * ToDense(S) * ToDense(V).transpose();
  EXPECT_LT(RelativeError(restored, ToDense(X)), 1e-6);

  // Both outputs start with contents, so the checks below show that empty input overwrites them
  // rather than leaving old values behind.
  S = Row({1, 2});
  V = Row({3});
  EXPECT_EQ(svd(S, V, MakeEmptyArray()).type, mwTypeEmpty);
  EXPECT_EQ(S.type, mwTypeEmpty);
  EXPECT_EQ(V.type, mwTypeEmpty);
}

// U S V' restores random 50 x 30 matrices, and S holds the singular values.
TEST(LinearAlgebra, SvdReconstructsRandomMatrices) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    const _mwArray X = RandomArray(50, 30, seed);
    _mwArray S, V;
    const _mwArray U = svd(S, V, X);
    ASSERT_TRUE(IsNumeric(U, 50, 30));
    ASSERT_TRUE(IsNumeric(S, 30, 30));
    ASSERT_TRUE(IsNumeric(V, 30, 30));
    const Dense x = ToDense(X);
    EXPECT_LT(RelativeError(ToDense(U) * ToDense(S) * ToDense(V).transpose(), x), 1e-5);

    const Dense expected = SingularValues(x);
    for (int k = 0; k < 30; ++k) {
      // The tolerance is scaled by the largest singular value, because rounding error in the small
      // ones is relative to the whole matrix, not to their own size.
      EXPECT_NEAR(S.ElementAt(k, k), expected(k), 1e-5 * expected(0)) << k;
      if (k > 0) {
        EXPECT_GE(S.ElementAt(k - 1, k - 1), S.ElementAt(k, k));
      }
    }
    // The columns of V must be orthonormal; restoring X alone would not prove that.
    EXPECT_LT((ToDense(V).transpose() * ToDense(V) - Dense::Identity(30)).norm(), 1e-5);
  }
}

// A singular value counts when it is large enough relative to the largest one. Beside 1, 1.2e-7
// counts and 0.9e-7 does not, while diag(1e-9, 1e-10) has rank 2 because its ratio is 0.1. null
// applies a matching cut-off and returns one column per dimension left over: a 1 x 3 row of rank 1
// gives 3 - 1 = 2 columns, and none left gives the empty type.
TEST(LinearAlgebra, RankAndNullHonourTheCutOff) {
  CheckCases({
      {"rank(eye(3))", [] { return rank(eye(3)); }, Numeric(1, 1, {3})},
      {"rank(zeros(3))", [] { return rank(zeros(3)); }, Numeric(1, 1, {0})},
      {"rank([])", [] { return rank(MakeEmptyArray()); }, Numeric(1, 1, {0})},
      {"rank(diag(1, 1e-8))", [] { return rank(Diagonal({1, 1e-8f})); }, Numeric(1, 1, {1})},
      {"rank(diag(1, 1e-6))", [] { return rank(Diagonal({1, 1e-6f})); }, Numeric(1, 1, {2})},
      {"rank(diag(1, 1.2e-7)) just above", [] { return rank(Diagonal({1, 1.2e-7f})); },
       Numeric(1, 1, {2})},
      {"rank(diag(1, 0.9e-7)) just below", [] { return rank(Diagonal({1, 0.9e-7f})); },
       Numeric(1, 1, {1})},
      {"rank is relative: diag(1e-9, 1e-10)", [] { return rank(Diagonal({1e-9f, 1e-10f})); },
       Numeric(1, 1, {2})},
      {"null of an invertible matrix", [] { return null(Mat({{2, 1}, {1, 3}})); }, EmptyTag()},
      {"null([])", [] { return null(MakeEmptyArray()); }, EmptyTag()},
      {"null of a 1 x 3 row", [] { return null(Row({1, 2, 3})); }, Numeric(3, 2)},
      {"null(zeros(2))", [] { return null(zeros(2)); }, Numeric(2, 2)},
      {"null(diag(1, 1e-8))", [] { return null(Diagonal({1, 1e-8f})); }, Numeric(2, 1)},
      {"null(diag(1, 1e-6))", [] { return null(Diagonal({1, 1e-6f})); }, EmptyTag()},
  });

  const _mwArray n = null(Mat({{1, 0}, {0, 0}}));
  ASSERT_TRUE(IsNumeric(n, 2, 1));
  EXPECT_EQ(n.ElementAt(0), 0.0f);
  // A unit null vector may point either way, so only its magnitude is fixed.
  EXPECT_EQ(std::fabs(n.ElementAt(1)), 1.0f);

  // Every column of the null space of a row is orthogonal to it.
  const _mwArray row = Row({1, 2, 3});
  const Dense product = ToDense(row) * ToDense(null(row));
  EXPECT_LT(product.norm(), 1e-6);
}

// For a matrix this is the largest singular value: diag(3, 4) gives 4, where the root of the
// summed squares would give 5. An empty array has norm 0, not an empty result.
TEST(LinearAlgebra, Norm) {
  CheckCases({
      {"norm([3 0; 0 4])", [] { return norm(Mat({{3, 0}, {0, 4}})); }, Numeric(1, 1, {4})},
      {"norm([])", [] { return norm(MakeEmptyArray()); }, Numeric(1, 1, {0})},
      {"norm([-5])", [] { return norm(_mwArray(-5)); }, Numeric(1, 1, {5})},
  });
  // Of a row vector: its Euclidean length.
  const _mwArray rowNorm = norm(Row({3, 4, 12}));
  ASSERT_TRUE(IsNumeric(rowNorm, 1, 1));
  // The length is sqrt(9 + 16 + 144) = 13, and the tolerance allows about two float steps at that
  // size.
  EXPECT_NEAR(rowNorm.ElementAt(0), 13.0f, 2e-6f);
}

}  // namespace
