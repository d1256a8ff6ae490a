// Operators: arithmetic, products, comparisons, ranges and new cells.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "arraylib/mw_operators.h"
#include "support/array_cases.h"

using namespace qvzep_test;

namespace {

// Runs the overloaded operators, colon and NewCellArray through tables of small cases, then checks
// the rounding of the matrix product and that operands survive use. Operand order matters
// throughout, since the left operand often decides the shape or type of the result. Operands that
// do not fit lead to zeros, an empty result or an error depending on the operator, and the tables
// pin down which.
const float kInf = std::numeric_limits<float>::infinity();

// A scalar on the right is spread over the left operand. Addition can exchange its operands, so
// [1] + [1 2 3] has three elements; subtraction cannot, so [5] - [1 2 3] keeps the 1 x 1 left
// shape and gives 5 - 1 = 4. A plain C++ number on the left is spread over the whole row instead.
// Shapes that differ, even a row and a column of equal length, give zeros in the left shape
// without raising.
TEST(Operators, Arithmetic) {
  CheckCases({
      {"[1 2 3] + [10 20 30]", [] { return Row({1, 2, 3}) + Row({10, 20, 30}); },
       Numeric(1, 3, {11, 22, 33})},
      {"[1 2 3] + 1", [] { return Row({1, 2, 3}) + 1; }, Numeric(1, 3, {2, 3, 4})},
      {"1 + [1 2 3]", [] { return 1.0f + Row({1, 2, 3}); }, Numeric(1, 3, {2, 3, 4})},
      {"[1] + [1 2 3] exchanges", [] { return _mwArray(1) + Row({1, 2, 3}); },
       Numeric(1, 3, {2, 3, 4})},
      {"10 - [1 2 3] (int)", [] { return 10 - Row({1, 2, 3}); }, Numeric(1, 3, {9, 8, 7})},
      {"10 - [1 2 3] (float)", [] { return 10.0f - Row({1, 2, 3}); }, Numeric(1, 3, {9, 8, 7})},
      {"[5] - [1 2 3] is 1 x 1", [] { return _mwArray(5) - Row({1, 2, 3}); }, Numeric(1, 1, {4})},
      {"[1 2 3] - 0.5", [] { return Row({1, 2, 3}) - 0.5f; }, Numeric(1, 3, {0.5f, 1.5f, 2.5f})},
      {"[1 2 3] + [1 2] gives zeros", [] { return Row({1, 2, 3}) + Row({1, 2}); },
       Numeric(1, 3, {0, 0, 0})},
      {"[1 2 3] + [1; 2; 3] gives zeros", [] { return Row({1, 2, 3}) + Col({1, 2, 3}); },
       Numeric(1, 3, {0, 0, 0})},
      {"[1 2 3] + []", [] { return Row({1, 2, 3}) + MakeEmptyArray(); }, EmptyTag()},
      {"[] + 5", [] { return MakeEmptyArray() + 5; }, EmptyTag()},
      {"-[1 -2]", [] { return -Row({1, -2}); }, Numeric(1, 2, {-1, 2})},
      {"-'a'", [] { return -_mwArray("a"); }, Numeric(1, 1, {-97})},
      {"-[]", [] { return -MakeEmptyArray(); }, EmptyTag()},
      {"[1 2] + 'ab' reads codes", [] { return Row({1, 2}) + _mwArray("ab"); },
       Numeric(1, 2, {98, 100})},
      {"[1 2] + {cell}", [] { return Row({1, 2}) + _mwArray(1, 1, 2); }, Raises()},
  });
}

// The result keeps the character type and length, but its codes are 0 rather than 98 and 99. This
// also holds with the number written first. With a numeric array on the left, as in [1 2] + 'ab',
// the codes are read and added.
TEST(Operators, CharacterLeftOperandGivesZeroCodes) {
  for (const _mwArray& r : {_mwArray("ab") + 1, 1.0f + _mwArray("ab")}) {
    EXPECT_EQ(r.type, mwTypeChar);
    ASSERT_EQ(r.cols, 2);
    EXPECT_EQ(r.ElementAsInt(0), 0);
    EXPECT_EQ(r.ElementAsInt(1), 0);
  }
}

// The product with an empty operand is empty when the other is 1 x 1 or also empty, and raises
// when it is larger. Division takes a 1 x 1 divisor, so [2 4] / [2 4] raises, and a zero divisor
// follows float rules, giving infinity or NaN. An empty divisor raises under a 1 x 1 dividend but
// gives empty under [1 2].
TEST(Operators, ProductAndDivision) {
  CheckCases({
      {"[1 2; 3 4] * [5; 6]", [] { return Mat({{1, 2}, {3, 4}}) * Col({5, 6}); },
       Numeric(2, 1, {17, 39})},
      {"2 * [1 2; 3 4]", [] { return 2.0f * Mat({{1, 2}, {3, 4}}); },
       Numeric(2, 2, {2, 4, 6, 8})},
      {"[1 2; 3 4] * [2]", [] { return Mat({{1, 2}, {3, 4}}) * _mwArray(2); },
       Numeric(2, 2, {2, 4, 6, 8})},
      {"[1 2] * []", [] { return Row({1, 2}) * MakeEmptyArray(); }, Raises()},
      {"[] * [1 2]", [] { return MakeEmptyArray() * Row({1, 2}); }, Raises()},
      {"5 * []", [] { return _mwArray(5) * MakeEmptyArray(); }, EmptyTag()},
      {"[] * []", [] { return MakeEmptyArray() * MakeEmptyArray(); }, EmptyTag()},
      {"inner dimensions differ", [] { return Mat({{1, 2}, {3, 4}}) * Row({1, 2}); }, Raises()},
      {"[2 4] / 2", [] { return Row({2, 4}) / 2; }, Numeric(1, 2, {1, 2})},
      {"[2 4] / [2]", [] { return Row({2, 4}) / _mwArray(2); }, Numeric(1, 2, {1, 2})},
      {"[2 4] / [2 4]", [] { return Row({2, 4}) / Row({2, 4}); }, Raises()},
      {"1 / 0", [] { return _mwArray(1) / _mwArray(0); }, Numeric(1, 1, {kInf})},
      {"0 / 0", [] { return _mwArray(0) / 0; }, Numeric(1, 1, {kNaN})},
      {"1 / []", [] { return _mwArray(1) / MakeEmptyArray(); }, Raises()},
      {"[] / 5", [] { return MakeEmptyArray() / _mwArray(5); }, EmptyTag()},
      {"[] / []", [] { return MakeEmptyArray() / MakeEmptyArray(); }, EmptyTag()},
      {"[] / [1 2]", [] { return MakeEmptyArray() / Row({1, 2}); }, EmptyTag()},
      {"[1 2] / []", [] { return Row({1, 2}) / MakeEmptyArray(); }, EmptyTag()},
      {"[] / 3 (int)", [] { return MakeEmptyArray() / 3; }, EmptyTag()},
  });
}

// The product rounds to float once per multiply-add, in ascending inner
// index order, whatever the loop order of the implementation.
TEST(Operators, MatrixProductRoundsOncePerMultiplyAdd) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  // Three different sizes, so that a swapped dimension or stride cannot go unnoticed.
  const int m = 7, inner = 13, n = 5;
  _mwArray A(m, inner), B(inner, n);
  for (int k = 0; k < m * inner; ++k) A.Floats()[k] = dist(rng);
  for (int k = 0; k < inner * n; ++k) B.Floats()[k] = dist(rng) * 1000.0f;
  const _mwArray R = A * B;
  ASSERT_TRUE(IsNumeric(R, m, n));
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < n; ++j) {
      float sum = 0.0f;
      for (int l = 0; l < inner; ++l) {
        // Narrowing inside the loop is the point: keeping the sum in double and rounding once at
        // the end could give different last bits, and the comparison below is exact.
        sum = static_cast<float>(static_cast<double>(sum) +
                                 static_cast<double>(B.ElementAt(l, j)) * A.ElementAt(i, l));
      }
      EXPECT_EQ(R.ElementAt(i, j), sum) << i << "," << j;
    }
  }
}

// Ordering against an empty operand gives empty, while == and ~= still answer with a single 0 or
// 1. A 0 x 3 left operand has nothing to compare and keeps its shape. A right operand that is too
// short raises here, where addition gives zeros. NaN compares false except under ~=.
TEST(Operators, Comparisons) {
  CheckCases({
      {"[1 5 3] > 2", [] { return Row({1, 5, 3}) > 2; }, Numeric(1, 3, {0, 1, 1})},
      {"[1 5] < [2 2]", [] { return Row({1, 5}) < Row({2, 2}); }, Numeric(1, 2, {1, 0})},
      {"[3] < [2 4]", [] { return _mwArray(3) < Row({2, 4}); }, Numeric(1, 2, {0, 1})},
      {"[] > 1", [] { return MakeEmptyArray() > 1; }, EmptyTag()},
      {"1 > []", [] { return _mwArray(1).GreaterThan(MakeEmptyArray()); }, EmptyTag()},
      {"0 x 3 < [1 2]", [] { return _mwArray(0, 3) < Row({1, 2}); }, Numeric(0, 3)},
      {"[1 2 3] < [1 2] reads past", [] { return Row({1, 2, 3}) < Row({1, 2}); }, Raises()},
      {"NaN > 0", [] { return _mwArray(kNaN) > 0; }, Numeric(1, 1, {0})},
      {"[] == []", [] { return MakeEmptyArray() == MakeEmptyArray(); }, Numeric(1, 1, {1})},
      {"[] == 5", [] { return MakeEmptyArray() == 5; }, Numeric(1, 1, {0})},
      {"[1 2] == [1 3]", [] { return Row({1, 2}) == Row({1, 3}); }, Numeric(1, 2, {1, 0})},
      {"NaN == NaN", [] { return _mwArray(kNaN) == _mwArray(kNaN); }, Numeric(1, 1, {0})},
      {"[] ~= []", [] { return MakeEmptyArray() != MakeEmptyArray(); }, Numeric(1, 1, {0})},
      {"[1 2] ~= []", [] { return Row({1, 2}) != MakeEmptyArray(); }, Numeric(1, 1, {1})},
      {"[1 2] ~= 2", [] { return Row({1, 2}) != _mwArray(2); }, Numeric(1, 2, {1, 0})},
      {"NaN ~= NaN", [] { return _mwArray(kNaN) != _mwArray(kNaN); }, Numeric(1, 1, {1})},
      {"'ab' == 98", [] { return _mwArray("ab") == 98; }, Numeric(1, 2, {0, 1})},
  });
}

// Bounds are cut toward zero before counting: 0.5:3.7 runs from 0 to 3, and -2.5:0 starts at -2,
// not -3. The stop value is included only when a step lands on it, so 1:2:6 ends at 5. A zero
// step, or one pointing away from the stop, gives the empty type.
TEST(Operators, Colon) {
  CheckCases({
      {"1:5", [] { return colon(1, 5); }, Numeric(1, 5, {1, 2, 3, 4, 5})},
      {"5:1", [] { return colon(5, 1); }, EmptyTag()},
      {"3:3", [] { return colon(3, 3); }, Numeric(1, 1, {3})},
      {"5:-2:1", [] { return colon(5, -2, 1); }, Numeric(1, 3, {5, 3, 1})},
      {"1:2:6", [] { return colon(1, 2, 6); }, Numeric(1, 3, {1, 3, 5})},
      {"1:-1:3", [] { return colon(1, -1, 3); }, EmptyTag()},
      {"0.5:3.7", [] { return colon(0.5f, 3.7f); }, Numeric(1, 4, {0, 1, 2, 3})},
      {"-2.5:0", [] { return colon(-2.5f, 0); }, Numeric(1, 3, {-2, -1, 0})},
      {"1:0:5", [] { return colon(1, 0, 5); }, EmptyTag()},
      {"colon(1)", [] { return colon(1); }, Raises()},
      {"colon(cell, 2)", [] { return colon(_mwArray(1, 1, 2), 2); }, Raises()},
  });
  // Without arguments colon returns a marker with its own type. It is 0 x 0 yet not empty, so size
  // alone cannot be used to recognise an empty array.
  const _mwArray magic = colon();
  EXPECT_EQ(magic.type, mwTypeColon);
  EXPECT_EQ(magic.rows, 0);
  EXPECT_EQ(magic.cols, 0);
  EXPECT_FALSE(magic.IsEmpty());
}

TEST(Operators, NewCellArray) {
  // Each size is read from the first element and cut to an integer: 2.9 gives 2 rows, and [3 7]
  // gives 3 columns with the 7 ignored.
  const _mwArray c = NewCellArray(_mwArray(2.9f), Row({3, 7}));
  ASSERT_EQ(c.type, mwTypeCell);
  EXPECT_EQ(c.rows, 2);
  EXPECT_EQ(c.cols, 3);
  // All 2 * 3 = 6 cells must start as the empty type, not as numeric arrays.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(c.Cells()[k].type, mwTypeEmpty);
  // A size must exist and must not be negative; an empty array or -1 raises.
  EXPECT_TRUE(RaisesArrayError([] { NewCellArray(MakeEmptyArray(), 2); }));
  EXPECT_TRUE(RaisesArrayError([] { NewCellArray(-1, 2); }));
}

// Both operands are read again after the operators have run, so an operator that worked in place
// on its input would be caught. The product of the row and a column of ones is 1 + 2 + 3 = 6.
TEST(Operators, OperandsAreUnchanged) {
  const _mwArray a = Row({1, 2, 3});
  const _mwArray b = Row({4, 5, 6});
  const _mwArray sum = a + b;
  const _mwArray product = a * Col({1, 1, 1});
  EXPECT_TRUE(IsNumeric(a, 1, 3, {1, 2, 3}));
  EXPECT_TRUE(IsNumeric(b, 1, 3, {4, 5, 6}));
  EXPECT_TRUE(IsNumeric(product, 1, 1, {6}));
}

}  // namespace
