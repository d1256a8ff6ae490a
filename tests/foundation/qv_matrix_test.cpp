// QV_MATRIX: storage rule, shape changes, exchange and copies, products,
// decomposition, inverse and least squares on small fixtures.
#include "foundation/qv_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/matrix_helpers.h"
#include "support/reference/decompositions.h"
#include "support/reference/dense.h"

namespace {

using qvzep_test::Dense;
using qvzep_test::MatrixOf;
using qvzep_test::RandomMatrix;
using qvzep_test::ToDense;

// Copies the elements out in storage order, which is row after row. A default-built matrix has a
// null pointer and a count of 0, which gives an empty vector.
std::vector<float> Elements(const QV_MATRIX& m) {
  return std::vector<float>(m.Data(), m.Data() + m.Rows() * m.Cols());
}

// True when every element is infinite or NaN. The count is checked at the end so that a matrix
// without elements does not pass for having nothing finite in it.
bool AllNotFinite(const QV_MATRIX& m) {
  for (float e : Elements(m)) {
    if (std::isfinite(e)) return false;
  }
  return m.Rows() * m.Cols() > 0;
}

Dense PseudoInverseReference(const Dense& a) { return qvzep_test::PseudoInverse(a); }

// ---------------------------------------------------------------------------
// Storage

TEST(QvMatrixStorage, InlineUpToNineElementsHeapBeyond) {
  struct Case {
    int rows, cols;
    bool inlineBuffer;
  };
  // The number of elements decides, not the shape: 1 x 9 and 9 x 1 are inline, while 2 x 5 with
  // its 10 elements is not.
  for (const Case& c : {Case{1, 1, true}, Case{3, 3, true}, Case{1, 9, true}, Case{9, 1, true},
                        Case{2, 5, false}, Case{1, 10, false}, Case{40, 30, false}}) {
    SCOPED_TRACE(::testing::Message() << c.rows << " x " << c.cols);
    QV_MATRIX m(c.rows, c.cols);
    EXPECT_EQ(m.Rows(), c.rows);
    EXPECT_EQ(m.Cols(), c.cols);
    EXPECT_EQ(m.UsesInlineBuffer(), c.inlineBuffer);
    for (int e = 0; e < c.rows * c.cols; ++e) m.Data()[e] = 1.0f;  // every element writable
  }
  QV_MATRIX empty;
  EXPECT_EQ(empty.Rows(), 0);
  EXPECT_EQ(empty.Cols(), 0);
  EXPECT_EQ(empty.Data(), nullptr);
  EXPECT_FALSE(empty.UsesInlineBuffer());
}

TEST(QvMatrixStorage, ShrinkingKeepsTheBlockGrowingReplacesIt) {
  QV_MATRIX m(2, 5);
  const float* heapBlock = m.Data();
  // Nine elements would fit inline, but a matrix that already owns a block keeps it when it
  // shrinks, so the pointer stays valid.
  m.Resize(3, 3, false);
  EXPECT_EQ(m.Data(), heapBlock);
  EXPECT_FALSE(m.UsesInlineBuffer());
  m.Resize(2, 5, false);  // 10 > 9: new storage by the storage rule
  // The address is not compared with the old one, because an allocator may hand out a freed block
  // again. Pointers taken before growing must not be used afterwards.
  EXPECT_FALSE(m.UsesInlineBuffer());
  for (int e = 0; e < 10; ++e) m.Data()[e] = 2.0f;

  QV_MATRIX small(2, 2);
  small.Resize(3, 3, false);
  EXPECT_TRUE(small.UsesInlineBuffer());
  small.Resize(4, 4, true);
  EXPECT_FALSE(small.UsesInlineBuffer());
  EXPECT_EQ(Elements(small), std::vector<float>(16, 0.0f));
  small.Resize(1, 1, false);
  EXPECT_FALSE(small.UsesInlineBuffer());  // the heap block stays
}

TEST(QvMatrixStorage, ResizeKeepsValuesInPlaceOrZeroesThem) {
  QV_MATRIX m = MatrixOf(2, 3, {1, 2, 3, 4, 5, 6});
  // The six values stay in storage order under the new row length, so element (1, 0) was 4 and now
  // reads the third value, 3.
  m.Resize(3, 2, false);
  EXPECT_EQ(Elements(m), (std::vector<float>{1, 2, 3, 4, 5, 6}));  // not rearranged
  m.Resize(1, 2, true);
  EXPECT_EQ(Elements(m), (std::vector<float>{0, 0}));
  m.Resize(2, 2, false);
  // Gives Zero something to clear, as growing without zeroing promises no particular contents.
  m(1, 1) = 9;
  m.Zero();
  EXPECT_EQ(Elements(m), (std::vector<float>{0, 0, 0, 0}));
}

TEST(QvMatrixStorage, SwapForEveryPairOfStorageKinds) {
  struct Case {
    const char* name;
    int rowsA, colsA, rowsB, colsB;
  };
  for (const Case& c : {Case{"inline and inline", 2, 2, 3, 1}, Case{"heap and heap", 4, 4, 2, 6},
                        Case{"inline and heap", 3, 3, 5, 2}, Case{"heap and inline", 5, 2, 1, 3}}) {
    SCOPED_TRACE(c.name);
    QV_MATRIX a = RandomMatrix(c.rowsA, c.colsA, 1);
    QV_MATRIX b = RandomMatrix(c.rowsB, c.colsB, 2);
    const std::vector<float> elementsA = Elements(a), elementsB = Elements(b);
    const bool inlineA = a.UsesInlineBuffer(), inlineB = b.UsesInlineBuffer();
    // Block addresses are noted only for matrices on the heap. Inline elements are part of the
    // object itself, so their values have to be copied across and their address stays put.
    const float* heapA = inlineA ? nullptr : a.Data();
    const float* heapB = inlineB ? nullptr : b.Data();
    a.Swap(b);
    EXPECT_EQ(a.Rows(), c.rowsB);
    EXPECT_EQ(a.Cols(), c.colsB);
    EXPECT_EQ(b.Rows(), c.rowsA);
    EXPECT_EQ(b.Cols(), c.colsA);
    EXPECT_EQ(Elements(a), elementsB);
    EXPECT_EQ(Elements(b), elementsA);
    EXPECT_EQ(a.UsesInlineBuffer(), inlineB);
    EXPECT_EQ(b.UsesInlineBuffer(), inlineA);
    if (heapB) {
      EXPECT_EQ(a.Data(), heapB);  // heap blocks change hands, not copied
    }
    if (heapA) {
      EXPECT_EQ(b.Data(), heapA);
    }
    // Self must still give the object's own address: it belongs to the object and must not be
    // exchanged with the elements.
    EXPECT_EQ(a.Self(), &a);
    EXPECT_EQ(b.Self(), &b);
  }
}

#ifdef QVZEP_POOL_POISONING
// Under the sanitizer the inline elements past the count are out of bounds,
// as the bytes past a block are, whichever way the matrix got its shape.
TEST(QvMatrixStorageDeathTest, ElementPastTheCountOfASmallMatrixIsReported) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*shape)(QV_MATRIX& m);  // brings m (made 3 x 3) to two elements
  };
  const Case cases[] = {
      {"resized from 3 x 3 to 1 x 2", [](QV_MATRIX& m) { m.Resize(1, 2, true); }},
      {"a copy of a 2 x 1", [](QV_MATRIX& m) { m = MatrixOf(2, 1, {1, 2}); }},
      {"swapped with a 1 x 2",
       [](QV_MATRIX& m) {
         QV_MATRIX two = MatrixOf(1, 2, {1, 2});
         m.Swap(two);
       }},
      {"swapped with a 1 x 2 after a block",
       [](QV_MATRIX& m) {
         // Sends m from inline to a heap block and back, so the inline buffer comes into use again
         // through Swap and not through a resize.
         QV_MATRIX two = MatrixOf(1, 2, {1, 2});
         QV_MATRIX wide(4, 4);
         m.Swap(wide);
         m.Swap(two);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // If the shape or the storage is not as planned, the statement aborts without the expected
    // message and the test fails. The volatile pointer keeps the compiler from dropping the two
    // writes.
    EXPECT_DEATH(
        {
          QV_MATRIX m(3, 3);
          c.shape(m);
          if (m.Rows() * m.Cols() != 2 || !m.UsesInlineBuffer()) std::abort();
          volatile float* elements = m.Data();
          elements[1] = 1.0f;  // the last element is usable
          elements[2] = 1.0f;
        },
        "ERROR: AddressSanitizer");
  }
}

TEST(QvMatrixStorageDeathTest, InlineElementsAreUsableAgainWhenTheCountGrows) {
  QV_MATRIX m(1, 2);
  // Growing from two to nine elements must open up the rest of the inline buffer. The swap then
  // does the same for a matrix whose own inline buffer was idle while it held a block.
  m.Resize(3, 3, true);
  QV_MATRIX wide(4, 4);
  wide.Swap(m);
  ASSERT_TRUE(wide.UsesInlineBuffer());
  volatile float* elements = wide.Data();
  // Writes all nine elements; any that were still marked out of bounds would end the run here.
  for (int e = 0; e < QV_MATRIX::kInlineElements; ++e) elements[e] = 2.0f;
  EXPECT_EQ(Elements(QV_MATRIX(wide)), std::vector<float>(9, 2.0f));
}
#endif

TEST(QvMatrixStorage, CopiesAreDeepAndReachThemselves) {
  for (int cols : {3, 7}) {  // inline and heap
    QV_MATRIX original = RandomMatrix(2, cols, 5);
    QV_MATRIX copy(original);
    QV_MATRIX assigned;
    assigned = original;
    QV_MATRIX copied;
    copied.CopyFrom(original);
    for (QV_MATRIX* m : {&copy, &assigned, &copied}) {
      EXPECT_EQ(m->Self(), m);
      EXPECT_NE(m->Data(), original.Data());
      EXPECT_EQ(Elements(*m), Elements(original));
      (*m)(1, 2) = 42.0f;
      // (1, 2) is the last element of the 2 x 3 and inside the 2 x 7, so one index serves both
      // kinds of storage. A shared buffer would show the 42 in the original as well.
      EXPECT_NE(original(1, 2), 42.0f);
    }
  }
  QV_MATRIX self = MatrixOf(1, 2, {1, 2});
  // Copying a matrix onto itself must keep its elements, so the old ones may not be released or
  // cleared first.
  self.CopyFrom(self);
  EXPECT_EQ(Elements(self), (std::vector<float>{1, 2}));
}

TEST(QvMatrixStorage, ByteSize) {
  // The size is 8 bytes plus 4 for each element: 8 + 12 * 4 = 56. An empty matrix still counts 8.
  EXPECT_EQ(QV_MATRIX(4, 3).ByteSize(), 56);
  EXPECT_EQ(QV_MATRIX().ByteSize(), 8);
  EXPECT_EQ(QV_MATRIX(20, 20).ByteSize(), 1608);
}

// ---------------------------------------------------------------------------
// Products

TEST(QvMatrixProducts, MultiplyMatchesReferenceAlsoIntoAnOperand) {
  struct Shape {
    int m, k, n;
  };
  // The last shape has an inner size of 0: both operands are empty, yet the product is 3 x 2 and
  // each element is an empty sum, 0.
  for (const Shape& s : {Shape{1, 1, 1}, Shape{3, 3, 3}, Shape{2, 3, 4}, Shape{4, 3, 5},
                         Shape{7, 6, 9}, Shape{3, 0, 2}}) {
    SCOPED_TRACE(::testing::Message() << s.m << " x " << s.k << " x " << s.n);
    const QV_MATRIX a = RandomMatrix(s.m, s.k, 3);
    const QV_MATRIX b = RandomMatrix(s.k, s.n, 4);
    const Dense expected = ToDense(a) * ToDense(b);
    QV_MATRIX product;
    product.Multiply(a, b);
    ASSERT_EQ(product.Rows(), s.m);
    ASSERT_EQ(product.Cols(), s.n);
    EXPECT_LT((ToDense(product) - expected).norm(), 1e-5);

    QV_MATRIX intoA(a);
    // The receiver is also an operand and may change shape, from 2 x 3 to 2 x 4 for instance,
    // while its old elements are still being read. The result must equal the separate product
    // exactly, not just closely.
    intoA.Multiply(intoA, b);
    EXPECT_EQ(Elements(intoA), Elements(product));
    QV_MATRIX intoB(b);
    intoB.Multiply(a, intoB);
    EXPECT_EQ(Elements(intoB), Elements(product));
  }
}

// Each step adds the exact double product to the float sum and rounds once:
// 2^-24 + (1 + 2^-12)^2 = 1 + 2^-11 + 2^-23, where rounding the product to
// float first would lose the last bit. Both reading orders agree.
TEST(QvMatrixProducts, EachStepIsWidenedAndRoundedOnce) {
  const float tiny = std::ldexp(1.0f, -24);
  const float near1 = 1.0f + std::ldexp(1.0f, -12);
  const float expected = 1.0f + std::ldexp(1.0f, -11) + std::ldexp(1.0f, -23);
  for (int cols : {1, 5}) {
    QV_MATRIX a = MatrixOf(1, 2, {tiny, near1});
    QV_MATRIX b(2, cols);
    // The tiny term has to come first in the sum. Added after the product it would be lost to
    // rounding, and the test could no longer tell the two ways of rounding apart.
    for (int j = 0; j < cols; ++j) b(0, j) = 1.0f, b(1, j) = near1;
    QV_MATRIX c;
    c.Multiply(a, b);
    for (int j = 0; j < cols; ++j) EXPECT_EQ(c(0, j), expected) << cols;
  }
}

TEST(QvMatrixProducts, TransposeAndScalingAlsoInPlace) {
  const QV_MATRIX m = MatrixOf(2, 3, {1, 2, 3, 4, 5, 6});
  QV_MATRIX t(m);
  t.Transpose(t);
  EXPECT_EQ(t.Rows(), 3);
  EXPECT_EQ(Elements(t), (std::vector<float>{1, 4, 2, 5, 3, 6}));

  // The 99s off the diagonal must have no effect: only 10 and -1 are used, one for each row.
  const QV_MATRIX d2 = MatrixOf(2, 2, {10, 99, 99, -1});
  QV_MATRIX rows(m);
  rows.ScaleRows(d2, rows);
  EXPECT_EQ(Elements(rows), (std::vector<float>{10, 20, 30, -4, -5, -6}));

  // Here each column has its factor, 2, 0 and -3, so the first row 1, 2, 3 becomes 2, 0, -9.
  const QV_MATRIX d3 = MatrixOf(3, 3, {2, 9, 9, 9, 0, 9, 9, 9, -3});
  QV_MATRIX columns(m);
  columns.ScaleColumns(columns, d3);
  EXPECT_EQ(Elements(columns), (std::vector<float>{2, 0, -9, 8, 0, -18}));
}

// ---------------------------------------------------------------------------
// Decomposition

TEST(QvMatrixSvd, DiagonalValuesAreSortedWithTheirColumns) {
  const QV_MATRIX m = MatrixOf(3, 3, {1, 0, 0, 0, 3, 0, 0, 0, 2});
  QV_MATRIX u, w, v;
  EXPECT_EQ(m.SVD(u, w, v), 1);
  EXPECT_EQ(Elements(w), (std::vector<float>{3, 0, 0, 0, 2, 0, 0, 0, 1}));
  // The values 3, 2, 1 come from positions 1, 2 and 0, and the columns of U must follow them.
  // Signs are ignored because a column of U and its partner in V can both be negated without
  // changing the product.
  EXPECT_EQ(std::fabs(u(1, 0)), 1.0f);
  EXPECT_EQ(std::fabs(u(2, 1)), 1.0f);
  EXPECT_EQ(std::fabs(u(0, 2)), 1.0f);
  EXPECT_LT((ToDense(u) * ToDense(w) * ToDense(v).transpose() - ToDense(m)).norm(), 1e-6);
}

TEST(QvMatrixSvd, ShapesOfTheFactors) {
  struct Shape {
    int m, n;
  };
  // U takes the shape of the matrix, while W and V are square with its column count. A 3 x 5
  // matrix therefore has five diagonal entries in W, in descending order, though at most three are
  // needed.
  for (const Shape& s : {Shape{1, 1}, Shape{5, 3}, Shape{3, 5}, Shape{1, 6}, Shape{6, 1}}) {
    SCOPED_TRACE(::testing::Message() << s.m << " x " << s.n);
    const QV_MATRIX m = RandomMatrix(s.m, s.n, 9);
    QV_MATRIX u, w, v;
    m.SVD(u, w, v);
    EXPECT_EQ(u.Rows(), s.m);
    EXPECT_EQ(u.Cols(), s.n);
    EXPECT_EQ(w.Rows(), s.n);
    EXPECT_EQ(w.Cols(), s.n);
    EXPECT_EQ(v.Rows(), s.n);
    EXPECT_EQ(v.Cols(), s.n);
    for (int i = 0; i < s.n; ++i) {
      for (int j = 0; j < s.n; ++j) {
        if (i != j) {
          EXPECT_EQ(w(i, j), 0.0f);
        }
      }
      if (i > 0) {
        EXPECT_GE(w(i - 1, i - 1), w(i, i));
      }
      EXPECT_GE(w(i, i), 0.0f);
    }
    EXPECT_LT((ToDense(u) * ToDense(w) * ToDense(v).transpose() - ToDense(m)).norm(), 1e-5);
  }
}

TEST(QvMatrixSvd, ReceiverMayBeTheLeftFactor) {
  QV_MATRIX m = RandomMatrix(4, 3, 12);
  const QV_MATRIX original(m);
  QV_MATRIX u, w, v, w2, v2;
  original.SVD(u, w, v);
  // The matrix is overwritten by its own left factor, so its elements must be fully read or copied
  // before U is written. The results must match the separate call exactly.
  m.SVD(m, w2, v2);
  EXPECT_EQ(Elements(m), Elements(u));
  EXPECT_EQ(Elements(w2), Elements(w));
}

TEST(QvMatrixSvd, EmptyMatrices) {
  QV_MATRIX u, w, v;
  EXPECT_EQ(QV_MATRIX().SVD(u, w, v), 1);
  EXPECT_EQ(u.Rows() * u.Cols() + w.Rows() + v.Rows(), 0);
  // With no rows but two columns the call still succeeds, and W is a 2 x 2 of zeros.
  EXPECT_EQ(QV_MATRIX(0, 2).SVD(u, w, v), 1);
  EXPECT_EQ(Elements(w), std::vector<float>(4, 0.0f));
}

// ---------------------------------------------------------------------------
// Inverse and least squares

TEST(QvMatrixInvert, Cases) {
  struct Case {
    const char* name;
    QV_MATRIX m;
    double tolerance;
  };
  const Case cases[] = {
      {"2 x 2 closed form", MatrixOf(2, 2, {4, 7, 2, 6}), 1e-6},
      {"1 x 1", MatrixOf(1, 1, {4}), 0},
      {"3 x 3 invertible", MatrixOf(3, 3, {2, -1, 0.5f, 1, 3, -2, 0, 1, 4}), 1e-5},
      {"3 x 3 of rank 2", MatrixOf(3, 3, {1, 2, 0, 2, 4, 0, 0, 0, 3}), 1e-5},
      {"3 x 2", MatrixOf(3, 2, {1, 2, 3, 4, 5, 7}), 1e-5},
      {"2 x 3", MatrixOf(2, 3, {1, 0, 2, -1, 3, 1}), 1e-5},
      {"5 x 5 random", RandomMatrix(5, 5, 21), 1e-4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QV_MATRIX inverse;
    inverse.Invert(c.m);
    ASSERT_EQ(inverse.Rows(), c.m.Cols());
    ASSERT_EQ(inverse.Cols(), c.m.Rows());
    const Dense expected = PseudoInverseReference(ToDense(c.m));
    // Not a strict comparison, because the 1 x 1 case allows no error at all: 1 / 4 is exact in
    // float.
    EXPECT_LE((ToDense(inverse) - expected).cwiseAbs().maxCoeff(), c.tolerance);

    QV_MATRIX inPlace(c.m);
    inPlace.Invert(inPlace);
    EXPECT_EQ(Elements(inPlace), Elements(inverse));
  }
  QV_MATRIX twoByTwo;
  twoByTwo.Invert(MatrixOf(2, 2, {4, 7, 2, 6}));
  // The determinant is 4 * 6 - 7 * 2 = 10, so the inverse is 6, -7, -2 and 4, each divided by 10.
  EXPECT_NEAR(twoByTwo(0, 0), 0.6f, 1e-7);
  EXPECT_NEAR(twoByTwo(0, 1), -0.7f, 1e-7);
  EXPECT_NEAR(twoByTwo(1, 0), -0.2f, 1e-7);
  EXPECT_NEAR(twoByTwo(1, 1), 0.4f, 1e-7);
}

TEST(QvMatrixInvert, RelativeCutOffAtOneTenMillionth) {
  struct Case {
    float small, expected;
  };
  // The largest value is 2, so a cut-off at one ten-millionth of it lies at 2e-7. 1e-8 falls below
  // and its inverse is set to 0, as for an exact zero; 1e-6 lies above and is inverted to 1e6.
  for (const Case& c : {Case{1e-8f, 0.0f}, Case{1e-6f, 1e6f}, Case{0.0f, 0.0f}}) {
    QV_MATRIX d = MatrixOf(3, 3, {1, 0, 0, 0, c.small, 0, 0, 0, 2});
    QV_MATRIX inverse;
    inverse.Invert(d);
    EXPECT_EQ(Elements(inverse), (std::vector<float>{1, 0, 0, 0, c.expected, 0, 0, 0, 0.5f}))
        << c.small;
  }
}

// A matrix that is merely short of full rank gives a finite pseudo-inverse, but an all-zero one
// does not. Callers that may pass one have to test the result for finite elements.
TEST(QvMatrixInvert, ZeroMatricesGiveElementsThatAreNotFinite) {
  for (int size : {2, 3}) {
    QV_MATRIX zero(size, size);
    zero.Zero();
    QV_MATRIX inverse;
    inverse.Invert(zero);
    EXPECT_TRUE(AllNotFinite(inverse)) << size;
  }
}

TEST(QvMatrixInvert, EmptyMatricesGiveEmptyResults) {
  struct Shape {
    int m, n;
  };
  // The result takes the swapped shape even when there is nothing to invert, so 0 x 3 gives 3 x 0.
  for (const Shape& s : {Shape{0, 0}, Shape{0, 3}, Shape{3, 0}}) {
    QV_MATRIX inverse;
    inverse.Invert(QV_MATRIX(s.m, s.n));
    EXPECT_EQ(inverse.Rows(), s.n);
    EXPECT_EQ(inverse.Cols(), s.m);
  }
}

TEST(QvMatrixLeastSquares, Cases) {
  struct Case {
    const char* name;
    QV_MATRIX a, b;
  };
  // The line fit has the columns x and 1, so its solution is slope 1.9 and intercept 0.9. The
  // least-norm case has many exact solutions, of which (1/3, 5/3, 4/3) is the shortest; the
  // singular case likewise gives (1, 1).
  const Case cases[] = {
      // Line through (0, 1), (1, 3), (2, 4), (3, 7): overdetermined.
      {"line fit", MatrixOf(4, 2, {0, 1, 1, 1, 2, 1, 3, 1}), MatrixOf(4, 1, {1, 3, 4, 7})},
      {"least norm", MatrixOf(2, 3, {1, 1, 0, 0, 1, 1}), MatrixOf(2, 1, {2, 3})},
      {"several right-hand sides", RandomMatrix(6, 4, 31), RandomMatrix(6, 3, 32)},
      // A singular 2 x 2 matrix goes through the decomposition, not the
      // closed form, and gives the finite least-norm solution.
      {"singular 2 x 2", MatrixOf(2, 2, {1, 1, 1, 1}), MatrixOf(2, 1, {2, 2})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QV_MATRIX x;
    x.SolveLeastSquares(c.a, c.b);
    // Each column of b is solved by itself: six rows, four unknowns and three right-hand sides
    // give a 4 x 3 result.
    const Dense expected = PseudoInverseReference(ToDense(c.a)) * ToDense(c.b);
    ASSERT_EQ(x.Rows(), expected.rows());
    ASSERT_EQ(x.Cols(), expected.cols());
    EXPECT_LT((ToDense(x) - expected).cwiseAbs().maxCoeff(), 1e-5);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Decomposition outputs that cannot be allocated

namespace {

void* RefuseEveryMalloc(size_t) { return nullptr; }
// Keeps freeing real while allocation is refused, so that blocks obtained earlier can still be
// released.
void RuntimeFreeForRefusal(void* p) { std::free(p); }
void* RuntimeMallocForRefusal(size_t size) { return std::malloc(size); }

}  // namespace

TEST(QvMatrixSvd, OutputsThatCannotBeAllocatedReportFailure) {
  // Large enough that w and v (12 x 12) leave the inline buffer and come
  // from a fresh allocation while every allocation is refused.
  QV_MATRIX m(14, 12);
  for (int i = 0; i < 14; ++i) {
    for (int j = 0; j < 12; ++j) m(i, j) = static_cast<float>((i * 7 + j * 3) % 11) - 5.0f;
  }
  // All four start without storage, so none has an old block to reuse when the allocator says no.
  QV_MATRIX u, w, v, inverse;
  SetAllocatorHooks(&RefuseEveryMalloc, &RuntimeFreeForRefusal);
  // Between the two hook changes results are only stored. A fatal check here would leave the test
  // early with the refusing hook still in place for the tests after it.
  const int result = m.SVD(u, w, v);
  inverse.Invert(m);
  SetAllocatorHooks(&RuntimeMallocForRefusal, &RuntimeFreeForRefusal);
  // Clears the failure recorded by the refused requests, so that it does not carry over into later
  // tests.
  ClearAllocationFailure();
  // Shows that the refusal took effect: had w reached its 12 rows, the returned 0 would say
  // nothing about a failed allocation.
  ASSERT_NE(w.Rows(), 12) << "the refusing hook did not reach the outputs";
  EXPECT_EQ(result, 0);
  EXPECT_NE(inverse.Rows(), 12);
}
