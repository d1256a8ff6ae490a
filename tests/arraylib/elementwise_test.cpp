// Elementwise builtins and predicates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "arraylib/mw_elementwise.h"
#include "arraylib/mw_operators.h"
#include "support/array_cases.h"

using namespace qvzep_test;

namespace {

// Checks the predicates, find, nnz and the one- and two-operand elementwise functions against
// literal expected results. Most checks are table rows handed to CheckCases: a label, a lambda
// that builds the operands and makes the call, and the outcome, which is a numeric shape with
// values, the empty type or a raised error. Expected values of a matrix are listed row by row,
// while positions returned by find count down the columns. IsTrue, the near-two exponent and the
// argument counter are checked with direct expectations instead.
_mwArray TypeZeroWithShape() {
  _mwArray a;
  a.rows = 2;
  a.cols = 3;
  return a;
}

// Emptiness follows the type tag as well as the size: a type 0 array counts as empty even with 2 x
// 3 stored in it, while the colon marker does not. The two kinds of empty also differ in type,
// since a 0 x 0 numeric array is numeric and the result of MakeEmptyArray is not.
TEST(Elementwise, Predicates) {
  CheckCases({
      {"isempty(colon)", [] { return isempty(colon()); }, Numeric(1, 1, {0})},
      {"isempty(type 0, 2 x 3)", [] { return isempty(TypeZeroWithShape()); },
       Numeric(1, 1, {1})},
      {"isempty(0 x 3)", [] { return isempty(_mwArray(0, 3)); }, Numeric(1, 1, {1})},
      {"isempty([1])", [] { return isempty(_mwArray(1)); }, Numeric(1, 1, {0})},
      {"ischar(colon)", [] { return ischar(colon()); }, Numeric(1, 1, {1})},
      {"ischar('')", [] { return ischar(_mwArray("")); }, Numeric(1, 1, {1})},
      {"ischar([1])", [] { return ischar(_mwArray(1)); }, Numeric(1, 1, {0})},
      {"isnumeric(0 x 0 numeric)", [] { return isnumeric(_mwArray(0, 0)); },
       Numeric(1, 1, {1})},
      {"isnumeric([])", [] { return isnumeric(MakeEmptyArray()); }, Numeric(1, 1, {0})},
  });

  // IsTrue is compared with a plain bool rather than an array, so its cases have their own table
  // instead of going through CheckCases.
  struct TruthCase {
    const char* name;
    _mwArray a;
    bool expected;
  };
  // An array is true when it has elements and none of them is zero, so [1 0] is false and so is an
  // empty array. NaN differs from zero and counts as true; -0 equals zero and counts as false.
  const TruthCase truths[] = {
      {"[1 2 3]", Row({1, 2, 3}), true},
      {"[1 0]", Row({1, 0}), false},
      {"[]", MakeEmptyArray(), false},
      {"NaN", _mwArray(kNaN), true},
      {"-0", _mwArray(-0.0f), false},
      {"'a'", _mwArray("a"), true},
  };
  for (const TruthCase& t : truths) EXPECT_EQ(IsTrue(t.a), t.expected) << t.name;
  // A third constructor argument of 2 builds a cell array, which has no truth value and must
  // raise.
  EXPECT_TRUE(RaisesArrayError([] { IsTrue(_mwArray(1, 1, 2)); }));
}

// Positions are one-based and run down the columns: the ones in [1 0; 0 1] are elements 1 and 4. A
// row gives a row of positions, a matrix gives a column, and no hit gives the empty type. NaN is
// not a hit for find, although IsTrue accepts it. The nnz case shows a tolerance on magnitude:
// 1e-7 is not counted, 2e-6 and -3 are, which makes 2.
TEST(Elementwise, FindAndCount) {
  CheckCases({
      {"find([0 3 0 5])", [] { return find(Row({0, 3, 0, 5})); }, Numeric(1, 2, {2, 4})},
      {"find([0; 3; 5])", [] { return find(Col({0, 3, 5})); }, Numeric(2, 1, {2, 3})},
      {"find([1 0; 0 1])", [] { return find(Mat({{1, 0}, {0, 1}})); }, Numeric(2, 1, {1, 4})},
      {"find([0 0])", [] { return find(Row({0, 0})); }, EmptyTag()},
      {"find([])", [] { return find(MakeEmptyArray()); }, EmptyTag()},
      {"find(5)", [] { return find(_mwArray(5)); }, Numeric(1, 1, {1})},
      {"find([NaN 1])", [] { return find(Row({kNaN, 1})); }, Numeric(1, 1, {2})},
      {"find(cell)", [] { return find(_mwArray(1, 2, 2)); }, Raises()},
      {"nnz([0 1e-7 2e-6 -3])", [] { return nnz(Row({0, 1e-7f, 2e-6f, -3})); },
       Numeric(1, 1, {2})},
      {"nnz([])", [] { return nnz(MakeEmptyArray()); }, Numeric(1, 1, {0})},
      {"nnz(cell)", [] { return nnz(_mwArray(1, 1, 2)); }, Raises()},
  });
}

// Inputs outside the domain are treated differently per function: sqrt of a negative gives NaN,
// while log of zero or NaN raises. An empty operand passes through as empty, and a character is
// read as its code, so abs of 'a' is the number 97.
TEST(Elementwise, OneOperandFunctions) {
  CheckCases({
      {"sqrt([4 -1])", [] { return sqrt(Row({4, -1})); }, Numeric(1, 2, {2, kNaN})},
      {"sqrt([])", [] { return sqrt(MakeEmptyArray()); }, EmptyTag()},
      {"log([1 4])", [] { return log(Row({1, 4})); },
       Numeric(1, 2, {0, static_cast<float>(std::log(4.0))})},
      {"log([1 0])", [] { return log(Row({1, 0})); }, Raises()},
      {"log([NaN])", [] { return log(_mwArray(kNaN)); }, Raises()},
      {"log([])", [] { return log(MakeEmptyArray()); }, EmptyTag()},
      {"abs([-1 2; 3 -4])", [] { return abs(Mat({{-1, 2}, {3, -4}})); },
       Numeric(2, 2, {1, 2, 3, 4})},
      {"abs('a')", [] { return abs(_mwArray("a")); }, Numeric(1, 1, {97})},
      {"abs(cell)", [] { return abs(_mwArray(1, 1, 2)); }, Raises()},
      {"uminus([1 -2])", [] { return uminus(Row({1, -2})); }, Numeric(1, 2, {-1, 2})},
      {"uminus([])", [] { return uminus(MakeEmptyArray()); }, EmptyTag()},
  });
}

// A 1 x 1 operand is spread over the other one. Otherwise plus needs equal element counts and
// keeps the left shape, so [1 2] with [3; 4] gives a 1 x 2 result, whereas rdivide rejects that
// mix of shapes. An empty operand gives empty beside a scalar or another empty, but raises beside
// a longer array. A zero or NaN divisor raises in rdivide, yet power(0, -1) returns infinity.
TEST(Elementwise, TwoOperandFunctions) {
  CheckCases({
      {"plus(1, [1 2])", [] { return plus(1, Row({1, 2})); }, Numeric(1, 2, {2, 3})},
      {"plus([1 2], [3; 4]) pairs by position", [] { return plus(Row({1, 2}), Col({3, 4})); },
       Numeric(1, 2, {4, 6})},
      {"minus(10, [1 2])", [] { return minus(10, Row({1, 2})); }, Numeric(1, 2, {9, 8})},
      {"minus([1 2], 1)", [] { return minus(Row({1, 2}), 1); }, Numeric(1, 2, {0, 1})},
      {"times([1 2], [3 4])", [] { return times(Row({1, 2}), Row({3, 4})); },
       Numeric(1, 2, {3, 8})},
      {"plus([], 5)", [] { return plus(MakeEmptyArray(), 5); }, EmptyTag()},
      {"plus([], [])", [] { return plus(MakeEmptyArray(), MakeEmptyArray()); }, EmptyTag()},
      {"plus([], [1 2])", [] { return plus(MakeEmptyArray(), Row({1, 2})); }, Raises()},
      {"plus([1 2], [])", [] { return plus(Row({1, 2}), MakeEmptyArray()); }, Raises()},
      {"plus(5, [])", [] { return plus(5, MakeEmptyArray()); }, EmptyTag()},
      {"plus([1 2 3], [1 2])", [] { return plus(Row({1, 2, 3}), Row({1, 2})); }, Raises()},
      {"rdivide([2 4], 2)", [] { return rdivide(Row({2, 4}), 2); }, Numeric(1, 2, {1, 2})},
      {"rdivide(1, [2 4])", [] { return rdivide(1, Row({2, 4})); },
       Numeric(1, 2, {0.5f, 0.25f})},
      {"rdivide([6 8], [2 4])", [] { return rdivide(Row({6, 8}), Row({2, 4})); },
       Numeric(1, 2, {3, 2})},
      {"rdivide(1, [1 0])", [] { return rdivide(1, Row({1, 0})); }, Raises()},
      {"rdivide([1 2], 0)", [] { return rdivide(Row({1, 2}), 0); }, Raises()},
      {"rdivide([1 2], NaN)", [] { return rdivide(Row({1, 2}), kNaN); }, Raises()},
      {"rdivide([1 2], [1 2 3])", [] { return rdivide(Row({1, 2}), Row({1, 2, 3})); },
       Raises()},
      {"rdivide([1 2], [1; 2])", [] { return rdivide(Row({1, 2}), Col({1, 2})); }, Raises()},
      {"power([1 2 3], 2)", [] { return power(Row({1, 2, 3}), 2); }, Numeric(1, 3, {1, 4, 9})},
      {"power(2, [1 2 3])", [] { return power(2, Row({1, 2, 3})); }, Numeric(1, 3, {2, 4, 8})},
      {"power(-8, 1/3)", [] { return power(-8, 1.0f / 3.0f); }, Numeric(1, 1, {kNaN})},
      {"power([4 9], [0.5 2])", [] { return power(Row({4, 9}), Row({0.5f, 2})); },
       Numeric(1, 2, {2, 81})},
      {"power(0, -1)", [] { return power(0, -1); },
       Numeric(1, 1, {std::numeric_limits<float>::infinity()})},
      {"power([1 2; 3 4], [1 2]) too few rows",
       [] { return power(Mat({{1, 2}, {3, 4}}), Row({1, 2})); }, Raises()},
      {"mtimes([1 2], [])", [] { return mtimes(Row({1, 2}), MakeEmptyArray()); }, EmptyTag()},
      {"mtimes([1 2; 3 4], [1; 1])", [] { return mtimes(Mat({{1, 2}, {3, 4}}), Col({1, 1})); },
       Numeric(2, 1, {3, 7})},
      {"mtimes(3, [1 2])", [] { return mtimes(3, Row({1, 2})); }, Numeric(1, 2, {3, 6})},
  });
}

// An exponent within 1e-6 of 2 squares a base larger than 1 x 1 in double
// precision; a 1 x 1 base is always raised with pow.
TEST(Elementwise, PowerSquaresNearTwo) {
  // This rounds to a float about 4.8e-7 above 2: inside the 1e-6 window, yet distinct from 2.
  const float near2 = 2.0000005f;
  const _mwArray squared = power(Row({1000, 3}), _mwArray(near2));
  EXPECT_TRUE(IsNumeric(squared, 1, 2, {1e6f, 9}));
  // With the same exponent, a 1 x 1 base must not be squared: pow gives about 1000003.3 instead of
  // 1000000, a gap far wider than the float spacing there, so the two paths can be told apart.
  const _mwArray raised = power(_mwArray(1000), _mwArray(near2));
  EXPECT_EQ(raised.ElementAt(0), static_cast<float>(std::pow(1000.0, static_cast<double>(near2))));
  EXPECT_NE(raised.ElementAt(0), 1e6f);
}

// Counts the arguments that are not the mwNotSupplied placeholder, so passing nothing and passing
// fifteen placeholders both give 0.
TEST(Elementwise, CountSuppliedArguments) {
  EXPECT_EQ(CountSuppliedArguments(), 0);
  EXPECT_EQ(CountSuppliedArguments(mwNotSupplied, mwNotSupplied, mwNotSupplied, mwNotSupplied,
                                   mwNotSupplied, mwNotSupplied, mwNotSupplied, mwNotSupplied,
                                   mwNotSupplied, mwNotSupplied, mwNotSupplied, mwNotSupplied,
                                   mwNotSupplied, mwNotSupplied, mwNotSupplied),
            0);
  // An empty array is still a supplied argument; only the placeholder is left out.
  EXPECT_EQ(CountSuppliedArguments(MakeEmptyArray()), 1);
  // A placeholder in the middle does not end the count: the 1 and the 3 are both counted.
  EXPECT_EQ(CountSuppliedArguments(1, mwNotSupplied, 3), 2);
}

}  // namespace
