// Work vectors, the general and 3 x 3 singular value decompositions, the 3 x 3
// pseudo-inverse and the cubic spline pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "foundation/cubic_spline.h"
#include "foundation/numeric_vector.h"
#include "foundation/svd3x3.h"
#include "foundation/svd_decompose.h"
#include "support/reference/decompositions.h"
#include "support/reference/dense.h"

namespace {

using qvzep_test::Dense;

// The row-major 3 x 3 matrix m in double precision.
Dense ToMatrix3(const float* m) {
  Dense out(3, 3);
  // Element e lies in row e / 3 and column e % 3: element 5 goes to row 1, column 2. Widening
  // float to double is exact, so no error is added here.
  for (int e = 0; e < 9; ++e) out(e / 3, e % 3) = m[e];
  return out;
}

// ---------------------------------------------------------------------------
// Work vectors

TEST(AllocVector, EveryIndexOfTheRangeAndTheSpareAreWritable) {
  struct Range {
    long nl, nh;
  };
  for (const Range& r : {Range{1, 1}, Range{1, 7}, Range{0, 3}, Range{3, 2}}) {
    float* v = AllocVector(r.nl, r.nh);
    ASSERT_NE(v, nullptr);
    // The vector is used from index 0 whatever nl is, and has one element more than the range: 1
    // to 7 gives 8. The range 3 to 2 is empty but still gets the spare, 2 - 3 + 2 = 1.
    const long count = r.nh - r.nl + 2;  // under ASan an overrun would stop here
    for (long e = 0; e < count; ++e) v[e] = static_cast<float>(e);
    EXPECT_EQ(v[count - 1], static_cast<float>(count - 1));
    FreeVector(v, r.nl, r.nh);
  }
}

TEST(AllocVector, AnEmptyOrReversedRangeYieldsNull) {
  // Here the count would be 2 - 5 + 2 = -1, so not even the spare element is left.
  EXPECT_EQ(AllocVector(5, 2), nullptr);
  FreeVector(nullptr, 1, 0);  // releasing null does nothing
}

// ---------------------------------------------------------------------------
// General decomposition

struct Decomposition {
  // For an m x n input, u is m x n and v is n x n, both row by row, and w holds n values in the
  // order the routine leaves them, which need not be sorted.
  std::vector<float> u, w, v;
};

// Runs DecomposeSVD on a copy of the row-major m x n matrix.
Decomposition Decompose(const std::vector<float>& a, int m, int n) {
  // u starts as a copy of the input because DecomposeSVD overwrites the matrix it is given with U.
  Decomposition d{a, std::vector<float>(n), std::vector<float>(static_cast<size_t>(n) * n)};
  std::vector<float*> uRows(m), vRows(n);
  // The routine takes a table of row pointers, so each entry points at the start of a row inside
  // the flat vector; the results land in d without copying back.
  for (int i = 0; i < m; ++i) uRows[i] = d.u.data() + static_cast<size_t>(i) * n;
  for (int i = 0; i < n; ++i) vRows[i] = d.v.data() + static_cast<size_t>(i) * n;
  // A fatal ASSERT cannot be used in a function that returns a value, so a failure is only
  // recorded and the caller's checks go on.
  EXPECT_TRUE(DecomposeSVD(uRows.data(), m, n, d.w.data(), vRows.data()));
  return d;
}

TEST(DecomposeSVD, OneByOneNegativeValue) {
  const Decomposition d = Decompose({-2.0f}, 1, 1);
  // Singular values are not negative, so the sign moves into U: -1 * 2 * 1 gives back -2.
  EXPECT_EQ(d.w[0], 2.0f);
  EXPECT_EQ(d.u[0], -1.0f);
  EXPECT_EQ(d.v[0], 1.0f);
}

TEST(DecomposeSVD, ReconstructsRandomMatricesOfEveryShape) {
  struct Shape {
    int m, n;
  };
  // A fixed seed makes every run test the same matrices.
  std::mt19937 generator(7);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  for (const Shape& s : {Shape{1, 1}, Shape{1, 4}, Shape{4, 1}, Shape{3, 3}, Shape{6, 3},
                         Shape{3, 6}, Shape{12, 12}, Shape{20, 9}, Shape{9, 20}}) {
    SCOPED_TRACE(::testing::Message() << s.m << " x " << s.n);
    std::vector<float> a(static_cast<size_t>(s.m) * s.n);
    for (float& e : a) e = uniform(generator);
    const Decomposition d = Decompose(a, s.m, s.n);

    Dense A(s.m, s.n), U(s.m, s.n), V(s.n, s.n);
    Dense W(s.n, 1);
    for (int i = 0; i < s.m; ++i)
      for (int j = 0; j < s.n; ++j) A(i, j) = a[i * s.n + j], U(i, j) = d.u[i * s.n + j];
    for (int i = 0; i < s.n; ++i) {
      W(i) = d.w[i];
      EXPECT_GE(d.w[i], 0.0f);
      for (int j = 0; j < s.n; ++j) V(i, j) = d.v[i * s.n + j];
    }
    // The bound grows with the size of the matrix, as the rounding error of float arithmetic does.
    EXPECT_LT((U * Dense::Diagonal(W) * V.transpose() - A).norm(), 1e-5 * (1 + A.norm()));
    EXPECT_LT((V.transpose() * V - Dense::Identity(s.n)).norm(), 1e-5);
    // U has n columns of length m, and they can only all be orthonormal when m is at least n: a 1
    // x 4 input cannot have four independent columns of length 1. V is square and is checked for
    // every shape.
    if (s.m >= s.n) {
      EXPECT_LT((U.transpose() * U - Dense::Identity(s.n)).norm(), 1e-5);
    }
    // The same values as a double-precision reference, in some order.
    Dense ours = W;
    // Sorting is done on a copy and only for this comparison; W must keep its order above, where
    // each value belongs to a column of U and V.
    std::sort(ours.data(), ours.data() + ours.size(), std::greater<double>());
    const Dense ref = qvzep_test::SingularValues(A);
    for (int i = 0; i < ref.size(); ++i) EXPECT_NEAR(ours(i), ref(i), 1e-5) << i;
    // Values past the end of the reference list must vanish: a 3 x 6 matrix has rank 3 at most, so
    // at least three of its six values are zero.
    for (int i = static_cast<int>(ref.size()); i < s.n; ++i) EXPECT_NEAR(ours(i), 0.0, 1e-5);
  }
}

TEST(DecomposeSVD, ZeroMatrixGivesZeroValuesAndOrthogonalFactorV) {
  const Decomposition d = Decompose(std::vector<float>(12, 0.0f), 4, 3);
  for (float w : d.w) EXPECT_EQ(w, 0.0f);
  // V must be exactly the identity, so a matrix without any direction of its own still yields a
  // usable orthogonal factor.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(d.v[i * 3 + j], i == j ? 1.0f : 0.0f);
}

// A NaN element makes every split test fail; the search for a split must
// still stop at the first value instead of reading before the value table.
TEST(DecomposeSVD, NaNElementEndsWithoutReadingOutsideTheTables) {
  std::vector<float> a = {1, 2, 3, 4, std::numeric_limits<float>::quiet_NaN(), 6, 7, 8, 10};
  // Decompose also expects a true result, so a NaN input is not reported as a failure; callers see
  // it only in the values.
  const Decomposition d = Decompose(a, 3, 3);
  EXPECT_TRUE(std::isnan(d.w[0]) || std::isnan(d.w[1]) || std::isnan(d.w[2]));
}

// The column-major entry (used by QV_MATRIX::SVD) performs the same
// arithmetic as the row-pointer one.
TEST(DecomposeSVD, ColumnMajorStorageGivesIdenticalResults) {
  struct Shape {
    int m, n;
  };
  std::mt19937 generator(5);
  std::uniform_real_distribution<float> uniform(-3.0f, 3.0f);
  for (const Shape& s : {Shape{1, 1}, Shape{2, 7}, Shape{7, 2}, Shape{5, 5}, Shape{13, 9},
                         Shape{9, 13}, Shape{31, 31}}) {
    SCOPED_TRACE(::testing::Message() << s.m << " x " << s.n);
    std::vector<float> a(static_cast<size_t>(s.m) * s.n);
    for (float& e : a) e = uniform(generator);
    const Decomposition rows = Decompose(a, s.m, s.n);

    std::vector<float> u(a.size()), w(s.n), v(static_cast<size_t>(s.n) * s.n);
    // Storage by columns puts element (i, j) at j * m + i: for a 2 x 7 matrix, row 1 of column 3
    // is at 3 * 2 + 1 = 7.
    for (int i = 0; i < s.m; ++i)
      for (int j = 0; j < s.n; ++j) u[j * s.m + i] = a[i * s.n + j];
    ASSERT_TRUE(DecomposeSVDColumnMajor(u.data(), s.m, s.n, w.data(), v.data()));
    // Equality is exact, without a tolerance, so both entries must do the same float operations in
    // the same order. A change to the arithmetic of one has to be made in the other too.
    EXPECT_EQ(w, rows.w);
    for (int i = 0; i < s.m; ++i)
      for (int j = 0; j < s.n; ++j) ASSERT_EQ(u[j * s.m + i], rows.u[i * s.n + j]) << i << "," << j;
    for (int i = 0; i < s.n; ++i)
      for (int j = 0; j < s.n; ++j) ASSERT_EQ(v[j * s.n + i], rows.v[i * s.n + j]) << i << "," << j;
  }
}

TEST(DecomposeSVD3x3, MatchesTheGeneralRoutineExactly) {
  std::mt19937 generator(11);
  std::uniform_real_distribution<float> uniform(-5.0f, 5.0f);
  for (int round = 0; round < 20; ++round) {
    std::vector<float> a(9);
    for (float& e : a) e = uniform(generator);
    const Decomposition general = Decompose(a, 3, 3);
    float u[9], w[3], v[9];
    // u is both input and output, so the matrix is copied in and a itself stays unchanged.
    for (int e = 0; e < 9; ++e) u[e] = a[e];
    DecomposeSVD3x3(u, w, v);
    for (int e = 0; e < 9; ++e) {
      EXPECT_EQ(u[e], general.u[e]);
      EXPECT_EQ(v[e], general.v[e]);
    }
    for (int e = 0; e < 3; ++e) EXPECT_EQ(w[e], general.w[e]);
  }
}

// ---------------------------------------------------------------------------
// 3 x 3 wrapper and pseudo-inverse

TEST(SVD3x3, IdentityKeepsTheDecompositionsColumnOrder) {
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  float u0[9], w0[3], v0[9];
  // A separate copy is needed because DecomposeSVD3x3 overwrites its first argument, while SVD3x3
  // takes the matrix as const.
  for (int e = 0; e < 9; ++e) u0[e] = identity[e];
  DecomposeSVD3x3(u0, w0, v0);

  float U[9], W[9] = {}, V[9];
  SVD3x3(identity, U, W, V);
  EXPECT_EQ(W[0], 1.0f);
  EXPECT_EQ(W[4], 1.0f);
  EXPECT_EQ(W[8], 1.0f);
  // All three values are equal, so sorting has no reason to move anything. Swapping equal values
  // would still be a valid decomposition but would change the column order checked here.
  for (int e = 0; e < 9; ++e) {
    EXPECT_EQ(U[e], u0[e]) << e;
    EXPECT_EQ(V[e], v0[e]) << e;
  }
}

TEST(SVD3x3, SortsValuesAndPermutesColumnsWritingOnlyTheDiagonal) {
  const float A[9] = {1, 0, 0, 0, 3, 0, 0, 0, 2};
  float U[9], V[9];
  // The filler 7 shows which elements are written: W is a 3 x 3 matrix with the values at 0, 4 and
  // 8, and callers must clear the other six themselves.
  float W[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
  SVD3x3(A, U, W, V);
  EXPECT_EQ(W[0], 3.0f);
  EXPECT_EQ(W[4], 2.0f);
  EXPECT_EQ(W[8], 1.0f);
  for (int e : {1, 2, 3, 5, 6, 7}) EXPECT_EQ(W[e], 7.0f) << e;
  // Column 0 of U and V belongs to the value 3, that is to axis y.
  EXPECT_EQ(std::fabs(U[3 * 1 + 0]), 1.0f);
  EXPECT_EQ(std::fabs(V[3 * 1 + 0]), 1.0f);
  // The diagonal is taken out of W because its other elements still hold the filler and would
  // spoil the product.
  const Dense Wd = Dense::Diagonal(Dense::Vector({W[0], W[4], W[8]}));
  EXPECT_LT((ToMatrix3(U) * Wd * ToMatrix3(V).transpose() - ToMatrix3(A)).norm(), 1e-6);
}

TEST(SVD3x3, RandomMatricesGiveSortedNonNegativeValuesAndReconstruct) {
  std::mt19937 generator(3);
  std::uniform_real_distribution<float> uniform(-2.0f, 2.0f);
  for (int round = 0; round < 50; ++round) {
    float A[9];
    for (float& e : A) e = uniform(generator);
    // W is cleared here, which lets the whole array be used as the diagonal matrix in the product
    // below.
    float U[9], W[9] = {}, V[9];
    SVD3x3(A, U, W, V);
    EXPECT_GE(W[0], W[4]);
    EXPECT_GE(W[4], W[8]);
    EXPECT_GE(W[8], 0.0f);
    EXPECT_LT((ToMatrix3(U) * ToMatrix3(W) * ToMatrix3(V).transpose() - ToMatrix3(A)).norm(),
              1e-5);
  }
}

TEST(PseudoInverse3x3, CasesByRank) {
  struct Case {
    const char* name;
    float a[9];
    float expected[9];
    // A tolerance of 0 demands the exact value.
    float tolerance;
  };
  // The invertible block has determinant 4 * 6 - 7 * 2 = 10, so its inverse is 6, -7, -2, 4
  // divided by 10. The rank one block has the single value 2 with direction (1, 1) / sqrt(2),
  // hence 1 / 2 * 1 / 2 = 0.25 in each place. Next to a largest value of 1, 1e-8 counts as zero
  // and gives 0 instead of 1e8, whereas 1e-6 is still inverted to 1e6; the tolerance of 1 there is
  // one part in a million.
  const Case cases[] = {
      {"invertible", {4, 7, 0, 2, 6, 0, 0, 0, 1}, {0.6f, -0.7f, 0, -0.2f, 0.4f, 0, 0, 0, 1}, 1e-6f},
      {"rank two diagonal", {2, 0, 0, 0, 1, 0, 0, 0, 0}, {0.5f, 0, 0, 0, 1, 0, 0, 0, 0}, 0},
      {"value below the cut-off", {1, 0, 0, 0, 1e-8f, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 0, 0, 0, 1}, 0},
      {"value above the cut-off",
       {1, 0, 0, 0, 1e-6f, 0, 0, 0, 1},
       {1, 0, 0, 0, 1e6f, 0, 0, 0, 1},
       1.0f},
      {"rank one", {1, 1, 0, 1, 1, 0, 0, 0, 0}, {0.25f, 0.25f, 0, 0.25f, 0.25f, 0, 0, 0, 0}, 1e-6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float out[9];
    PseudoInverse3x3(out, c.a);
    for (int e = 0; e < 9; ++e) EXPECT_NEAR(out[e], c.expected[e], c.tolerance) << e;
  }
}

TEST(PseudoInverse3x3, GeneralMatrixIsItsInverse) {
  const float A[9] = {2, -1, 0.5f, 1, 3, -2, 0, 1, 4};
  float out[9];
  PseudoInverse3x3(out, A);
  EXPECT_LT((ToMatrix3(out) - qvzep_test::Inverse(ToMatrix3(A))).norm(), 1e-6);
}

TEST(PseudoInverse3x3, ZeroMatrixGivesElementsThatAreNotFinite) {
  const float zero[9] = {};
  float out[9];
  PseudoInverse3x3(out, zero);
  // No element comes out finite, not even as a zero matrix, so a caller that can meet an all-zero
  // input has to test the result.
  for (float e : out) EXPECT_FALSE(std::isfinite(e));
}

TEST(MultiplyTransposed3x3, ProductWithTransposeAlsoInPlace) {
  const float A[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const float B[9] = {1, 0, 2, 0, 1, 0, -1, 0, 1};
  const Dense expected = ToMatrix3(A) * ToMatrix3(B).transpose();
  float C[9];
  MultiplyTransposed3x3(C, A, B);
  // All products and sums are small whole numbers, which float holds exactly, so the difference
  // must be exactly 0.
  EXPECT_EQ((ToMatrix3(C) - expected).norm(), 0.0);
  float inPlace[9];
  for (int e = 0; e < 9; ++e) inPlace[e] = A[e];
  // The output may be the first operand only if a row is read before it is overwritten. Row 0
  // becomes 7, 2, 2; with the 7 already stored in place of the 1, the last product would be -7 + 3
  // = -4 instead of -1 + 3 = 2.
  MultiplyTransposed3x3(inPlace, inPlace, B);
  EXPECT_EQ((ToMatrix3(inPlace) - expected).norm(), 0.0);
}

// ---------------------------------------------------------------------------
// Cubic spline

constexpr float kNatural = 1e30f;

float SplineAt(const std::vector<float>& x, const std::vector<float>& y,
               const std::vector<float>& y2, float at) {
  float value = 0.0f;
  splint(x.data(), y.data(), y2.data(), static_cast<int>(x.size()), at, &value);
  return value;
}

std::vector<float> SecondDerivatives(const std::vector<float>& x, const std::vector<float>& y,
                                     float yp1, float ypn) {
  // The filler -99 makes an entry that the routine fails to write show up in the comparisons.
  std::vector<float> y2(x.size(), -99.0f);
  SplineSecondDerivatives(x.data(), y.data(), static_cast<int>(x.size()), yp1, ypn, y2.data());
  return y2;
}

TEST(CubicSpline, NaturalSplineThroughThreePoints) {
  const std::vector<float> x = {0, 1, 2}, y = {0, 1, 0};
  const std::vector<float> y2 = SecondDerivatives(x, y, kNatural, kNatural);
  // With zero curvature at both ends and unit spacing, the middle value solves 4 * m = 6 * (-1 -
  // 1), so m = -3. At 0.5 the straight line gives 0.5 and the curvature adds 0.375 * 3 / 6 =
  // 0.1875, which makes the 0.6875 below.
  EXPECT_EQ(y2, (std::vector<float>{0, -3, 0}));
  struct Sample {
    float at, value;
  };
  for (const Sample& s : {Sample{0, 0}, Sample{0.5f, 0.6875f}, Sample{1, 1},
                          Sample{1.5f, 0.6875f}, Sample{2, 0}}) {
    EXPECT_FLOAT_EQ(SplineAt(x, y, y2, s.at), s.value) << s.at;
  }
}

TEST(CubicSpline, CollinearPointsHaveZeroSecondDerivatives) {
  // The points lie on y = 2x + 1 with uneven spacing, so the spline is that line and gives 12 at
  // 5.5.
  const std::vector<float> x = {0, 1, 3, 4, 7}, y = {1, 3, 7, 9, 15};
  for (float y2 : SecondDerivatives(x, y, kNatural, kNatural)) EXPECT_EQ(y2, 0.0f);
  EXPECT_FLOAT_EQ(SplineAt(x, y, SecondDerivatives(x, y, kNatural, kNatural), 5.5f), 12.0f);
}

// With the true end slopes the clamped spline reproduces a cubic exactly.
TEST(CubicSpline, ClampedEndsReproduceACubic) {
  // These are samples of x cubed, whose slope 3 * x * x is 0 at the start and 27 at x = 3, and
  // whose second derivative is 6x.
  const std::vector<float> x = {0, 1, 2, 3}, y = {0, 1, 8, 27};
  const std::vector<float> y2 = SecondDerivatives(x, y, 0.0f, 27.0f);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(y2[i], 6.0f * x[i], 1e-5f) << i;
  EXPECT_NEAR(SplineAt(x, y, y2, 1.5f), 3.375f, 1e-5f);
  EXPECT_NEAR(SplineAt(x, y, y2, 2.75f), 20.796875f, 1e-4f);
}

TEST(CubicSpline, EndSlopeThresholdSelectsTheNaturalCondition) {
  const std::vector<float> x = {0, 1, 2}, y = {0, 1, 0};
  // Each end is decided on its own: a slope of 1e30 makes only that end natural, while the 0 at
  // the other end is taken as a real slope.
  EXPECT_EQ(SecondDerivatives(x, y, 1e30f, 0.0f)[0], 0.0f);
  EXPECT_NE(SecondDerivatives(x, y, 9e29f, 0.0f)[0], 0.0f);  // 9e29 is still a slope
  EXPECT_EQ(SecondDerivatives(x, y, 0.0f, 1e30f)[2], 0.0f);
  EXPECT_NE(SecondDerivatives(x, y, 0.0f, 9e29f)[2], 0.0f);
}

TEST(CubicSpline, KnotsAndExtrapolation) {
  const std::vector<float> x = {0, 1, 2, 4}, y = {2, -1, 3, 0};
  const std::vector<float> y2 = SecondDerivatives(x, y, kNatural, kNatural);
  // At a knot one of the two weights is 1 and the other 0, so the curvature terms vanish and the
  // table value comes back whatever y2 holds.
  for (size_t i = 0; i < x.size(); ++i) EXPECT_FLOAT_EQ(SplineAt(x, y, y2, x[i]), y[i]);
  // Outside the table the end interval's cubic continues.
  const float h = 2.0f, at = 5.0f;
  // Past the end the weights leave the range 0 to 1 but still add up to 1: a = (4 - 5) / 2 = -0.5
  // and b = (5 - 2) / 2 = 1.5.
  const double a = (x[3] - at) / h, b = (at - x[2]) / h;
  const double expected =
      a * y[2] + b * y[3] + ((a * a * a - a) * y2[2] + (b * b * b - b) * y2[3]) * h * h / 6.0;
  EXPECT_NEAR(SplineAt(x, y, y2, at), expected, 1e-5);
}

TEST(CubicSpline, EqualAbscissaeGiveNotANumber) {
  // At and past the repeated abscissa the bisection brackets the pair (1, 1).
  const std::vector<float> x = {0, 1, 1}, y = {0, 1, 2}, y2 = {0, 0, 0};
  // The bracket is 1 - 1 = 0 wide, so the weights of its two ends are not defined.
  EXPECT_TRUE(std::isnan(SplineAt(x, y, y2, 1.0f)));
  EXPECT_TRUE(std::isnan(SplineAt(x, y, y2, 3.0f)));
  // This point falls between 0 and 1, so the repeated abscissa does not spoil intervals that do
  // not use it.
  EXPECT_FLOAT_EQ(SplineAt(x, y, y2, 0.5f), 0.5f);
}

TEST(CubicSpline, TablesTooShortDoNotReadOutside) {
  const std::vector<float> x = {1}, y = {5};
  // A single point has no interval to derive a curvature from; its entry must still be set to 0
  // and not keep the filler.
  EXPECT_EQ(SecondDerivatives(x, y, 0.0f, 0.0f), (std::vector<float>{0}));
  float value = 0.0f;
  // With a length of 0 the table pointers may be null, so they must not be read at all; the result
  // is still written, as NaN over the 0 set above.
  splint(nullptr, nullptr, nullptr, 0, 1.0f, &value);
  EXPECT_TRUE(std::isnan(value));
}

}  // namespace
