// QV_MATRIX products and the decompositions built on them, float for float:
// every element of a product is one float accumulator, rounded after each
// multiply-add (operands and sum widened to double), over the inner index
// in ascending order. A faster product must give exactly those floats; the
// decompositions are held to digests of their results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "foundation/qv_matrix.h"
#include "support/matrix_helpers.h"

namespace {

using qvzep_test::RandomMatrix;

// The reference the fast product is measured against. Its loop order and rounding are the
// specification, so it must stay this plain: reordering the sum or widening the accumulator would
// change the expected floats.
QV_MATRIX PlainProduct(const QV_MATRIX& a, const QV_MATRIX& b) {
  QV_MATRIX c(a.Rows(), b.Cols());
  for (int i = 0; i < a.Rows(); ++i) {
    for (int j = 0; j < b.Cols(); ++j) {
      float s = 0.0f;
      for (int k = 0; k < a.Cols(); ++k) {
        // The product of two floats is exact in double, so precision is lost in the addition and
        // in the cast back. The cast at each step matters: starting from 16777216, adding 1 twice
        // leaves 16777216 in a float, where a double accumulator would reach 16777218.
        s = static_cast<float>(static_cast<double>(s) +
                               static_cast<double>(a(i, k)) * static_cast<double>(b(k, j)));
      }
      c(i, j) = s;
    }
  }
  return c;
}

// Bits of every element, so that -0 and +0 and NaN payloads count too.
std::vector<uint32_t> Bits(const QV_MATRIX& m) {
  std::vector<uint32_t> out(static_cast<size_t>(m.Rows()) * m.Cols());
  // An empty matrix is skipped because memcpy needs valid pointers even for a length of 0.
  if (!out.empty()) std::memcpy(out.data(), m.Data(), out.size() * sizeof(float));
  return out;
}

// Folds the element bits into h byte by byte, low byte first, so the result does not depend on the
// machine's byte order. Passing an earlier digest as h chains several matrices into one value. The
// shape does not enter, just the elements in storage order.
uint64_t Digest(const QV_MATRIX& m, uint64_t h = 1469598103934665603ull) {
  for (uint32_t bits : Bits(m)) {
    for (int byte = 0; byte < 4; ++byte) {
      h ^= (bits >> (8 * byte)) & 0xffu;
      h *= 1099511628211ull;
    }
  }
  return h;
}

// Elements with a wide spread of magnitudes and signs, zeros of both signs,
// and values whose products land near the edges of the float range.
QV_MATRIX AwkwardMatrix(int rows, int cols, uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::uniform_int_distribution<int> kind(0, 15);
  QV_MATRIX m(rows, cols);
  for (int e = 0; e < rows * cols; ++e) {
    float v = std::ldexp(mantissa(generator), exponent(generator));
    // Four of the sixteen kinds replace the ordinary value, so about a quarter of the elements are
    // special.
    switch (kind(generator)) {
      case 0: v = 0.0f; break;
      case 1: v = -0.0f; break;
      // Two such values multiply to as much as 2^120, not far below the float limit near 2^128.
      case 2: v = std::ldexp(mantissa(generator), 60); break;
      // Two of these give at most 2^-140, below the smallest normal float 2^-126, so sums of them
      // land among the subnormals.
      case 3: v = std::ldexp(mantissa(generator), -70); break;
      default: break;
    }
    m.Data()[e] = v;
  }
  return m;
}

// Used for rows, inner size and columns alike; 64 and 65 sit on both sides of a power of two.
const int kSides[] = {1, 3, 7, 17, 64, 65, 400};

TEST(ProductEquality, RandomMatricesOfAwkwardSizes) {
  uint32_t seed = 11;
  for (int rows : kSides) {
    for (int inner : kSides) {
      for (int cols : kSides) {
        // Limits the work per product: 400 x 400 x 1 is 160000 steps and runs, 64 x 64 x 64 is
        // 262144 and is skipped.
        if (static_cast<long long>(rows) * inner * cols > 200000) continue;
        for (bool awkward : {false, true}) {
          const QV_MATRIX a = awkward ? AwkwardMatrix(rows, inner, seed) : RandomMatrix(rows, inner, seed);
          const QV_MATRIX b = awkward ? AwkwardMatrix(inner, cols, seed + 1) : RandomMatrix(inner, cols, seed + 1);
          // Each pair uses seed and seed + 1, so a step of 2 gives every product new operands.
          seed += 2;
          QV_MATRIX c;
          // The receiver starts without a size; Multiply has to give it rows x cols.
          c.Multiply(a, b);
          ASSERT_EQ(c.Rows(), rows);
          ASSERT_EQ(c.Cols(), cols);
          ASSERT_EQ(Bits(c), Bits(PlainProduct(a, b)))
              << rows << " x " << inner << " times " << inner << " x " << cols
              << (awkward ? " (awkward)" : "");
        }
      }
    }
  }
}

// Shapes on both sides of every block edge of a faster kernel, up to a full
// 400 x 400 product.
TEST(ProductEquality, OddShapesMatchThePlainLoop) {
  struct Shape {
    int rows, inner, cols;
  };
  const Shape shapes[] = {{1, 1, 1},     {3, 7, 5},    {65, 33, 129},  {13, 1, 9},
                          {8, 5, 16},    {23, 19, 47}, {31, 2, 33},    {7, 40, 15},
                          {401, 17, 401}, {400, 400, 400}};
  uint32_t seed = 901;
  // The step limit of the previous test does not apply here, so the last shape costs 64 million
  // steps for each kind of matrix, and the same again in PlainProduct.
  for (const Shape& s : shapes) {
    for (bool awkward : {false, true}) {
      const QV_MATRIX a = awkward ? AwkwardMatrix(s.rows, s.inner, seed) : RandomMatrix(s.rows, s.inner, seed);
      const QV_MATRIX b = awkward ? AwkwardMatrix(s.inner, s.cols, seed + 1) : RandomMatrix(s.inner, s.cols, seed + 1);
      seed += 2;
      QV_MATRIX c;
      c.Multiply(a, b);
      ASSERT_EQ(Bits(c), Bits(PlainProduct(a, b)))
          << s.rows << " x " << s.inner << " times " << s.inner << " x " << s.cols
          << (awkward ? " (awkward)" : "");
    }
  }
}

TEST(ProductEquality, OverflowInfinityAndNaNPropagateAsBefore) {
  QV_MATRIX a = RandomMatrix(9, 13, 5);
  QV_MATRIX b = RandomMatrix(13, 11, 6);
  // The infinity reaches row 2 of the product, the NaN fills row 4, and the negative infinity
  // below reaches column 10. The two 3e38 values meet in element (6, 5): about 9e76 fits a double
  // but becomes infinite as a float.
  a(2, 3) = std::numeric_limits<float>::infinity();
  a(4, 0) = std::numeric_limits<float>::quiet_NaN();
  b(7, 5) = 3e38f;
  a(6, 7) = 3e38f;
  b(12, 10) = -std::numeric_limits<float>::infinity();
  QV_MATRIX c;
  c.Multiply(a, b);
  const QV_MATRIX want = PlainProduct(a, b);
  for (int i = 0; i < 9; ++i) {
    for (int j = 0; j < 11; ++j) {
      // NaN never compares equal, not even to itself, so it gets its own check, which leaves its
      // sign and payload open. Infinities go through the ordinary comparison.
      if (std::isnan(want(i, j))) {
        EXPECT_TRUE(std::isnan(c(i, j))) << i << "," << j;
      } else {
        EXPECT_EQ(c(i, j), want(i, j)) << i << "," << j;
      }
    }
  }
}

// Multiply must not overwrite an element of the receiver that it still has to read as an operand.
// Both positions are tried, on copies, so that a and b stay intact; square matrices keep the shape
// the same.
TEST(ProductEquality, ReceiverMayBeAnOperand) {
  const QV_MATRIX a = RandomMatrix(17, 17, 21);
  const QV_MATRIX b = RandomMatrix(17, 17, 22);
  const QV_MATRIX want = PlainProduct(a, b);
  QV_MATRIX left = a;
  left.Multiply(left, b);
  EXPECT_EQ(Bits(left), Bits(want));
  QV_MATRIX right = b;
  right.Multiply(a, right);
  EXPECT_EQ(Bits(right), Bits(want));
}

// The decomposition, the pseudo-inverse and the least-squares solution, to
// digests of their floats.
TEST(ProductEquality, DecompositionsKeepTheirFloats) {
  // The digests belong to the exact inputs built below. Changing a seed, RandomMatrix or Digest
  // invalidates them even if the decompositions are untouched.
  struct Case {
    int rows, cols;
    uint64_t svd, inverse, solve;
  };
  const Case cases[] = {
      {1, 1, 0x99f7c170a746f15aull, 0x9b3826aa682d635cull, 0x560cf9bebba916a7ull},     {3, 3, 0x825119a2de177c99ull, 0x7e38ccdfc8b827b9ull, 0x6126997e4ef9f419ull},     {7, 3, 0x31ea9540fe61b3bbull, 0x2bb726e4ff61792cull, 0x472c182b1ff80175ull},    {3, 7, 0x305abbfaf5aa5072ull, 0xf911c8e200195a1bull, 0xb7750f514b3f2c6aull},
      {17, 17, 0xc4d08a11b18bed0bull, 0x8fbcbf2d9f0231d0ull, 0x6c26eecb8621ff87ull},   {64, 17, 0xcd1f92fa048597d2ull, 0x75277261e2685c9cull, 0xb42f203309132080ull},   {65, 65, 0xc9a2dbee1392af13ull, 0xfe58766724047de5ull, 0x6c607e1dc07c9249ull},  {130, 64, 0xbd2120d620d7063cull, 0x3d2355b903144873ull, 0x9cd69b0be1e15b95ull},
      {400, 7, 0x4b92ac609a78f5fbull, 0xbe2a5f5af28f7e8aull, 0x61eddb75130f65f3ull},
      {150, 149, 0x4390e563baef3a92ull, 0x3d261ebfde27c540ull, 0x6f88dcb9b5b4d479ull}, {37, 31, 0xe1ebb524a5e621caull, 0xc7be51666d4beeecull, 0x61b5be1184730c47ull},
  };
  for (const Case& c : cases) {
    // The seed follows from the shape: 7 x 3 gives 4000 + 217 + 3 = 4220.
    const QV_MATRIX m = RandomMatrix(c.rows, c.cols, 4000u + c.rows * 31u + c.cols);
    QV_MATRIX u, w, v;
    ASSERT_EQ(m.SVD(u, w, v), 1);
    // Chained from the inside out: u first, then w, then v. A change in any of the three alters
    // the result, and so would another order.
    const uint64_t svd = Digest(v, Digest(w, Digest(u)));
    QV_MATRIX inverse;
    inverse.Invert(m);
    // Three columns, so one call solves for three right-hand sides.
    const QV_MATRIX rhs = RandomMatrix(c.rows, 3, 77u + c.rows);
    QV_MATRIX solution;
    solution.SolveLeastSquares(m, rhs);
    // On a mismatch the message prints the new digest in hex, in the form used in the table.
    EXPECT_EQ(svd, c.svd) << c.rows << "x" << c.cols << std::hex << " svd 0x" << svd;
    EXPECT_EQ(Digest(inverse), c.inverse)
        << c.rows << "x" << c.cols << std::hex << " inverse 0x" << Digest(inverse);
    EXPECT_EQ(Digest(solution), c.solve)
        << c.rows << "x" << c.cols << std::hex << " solve 0x" << Digest(solution);
  }
}

}  // namespace
