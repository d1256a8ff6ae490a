// Reductions: sum, mean, min, max, minWithIndex and diff.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "arraylib/mw_reductions.h"
#include "support/array_cases.h"

using namespace qvzep_test;

namespace {

// Sums, averages, extremes and differences are taken over small arrays and compared with worked
// results. Tables pair a name and a lambda with the expected outcome; the lambda delays the call,
// so an error can itself be the outcome. Numeric lists its values row by row, so {4, 6} as 1 x 2
// holds the two column sums. An empty-tagged result is a different outcome from a numeric array
// with a zero extent, such as 1 x 0, and the tables keep the two apart. minWithIndex also writes
// positions through its first argument, so it has its own loop.
TEST(Reductions, Sum) {
  const _mwArray A = Mat({{1, 2}, {3, 4}});
  // Zero extents do not behave alike: 1 x 0 and 0 x 1 count as vectors and sum to 0, 0 x 3 gives a
  // zero for each column, while 0 x 0 and 3 x 0 have no columns and give 1 x 0. Text sums its
  // character codes: 97 + 98 = 195.
  CheckCases({
      {"sum([1 2; 3 4])", [&] { return sum(A); }, Numeric(1, 2, {4, 6})},
      {"sum([1 2; 3 4], 2)", [&] { return sum(A, 2); }, Numeric(2, 1, {3, 7})},
      {"sum([1 2; 3 4], 1)", [&] { return sum(A, 1); }, Numeric(1, 2, {4, 6})},
      {"sum([1 2 3])", [] { return sum(Row({1, 2, 3})); }, Numeric(1, 1, {6})},
      {"sum([1; 2; 3])", [] { return sum(Col({1, 2, 3})); }, Numeric(1, 1, {6})},
      {"sum([1 2 3], 1) is the row", [] { return sum(Row({1, 2, 3}), 1); },
       Numeric(1, 3, {1, 2, 3})},
      {"sum(A, 3)", [&] { return sum(A, 3); }, EmptyTag()},
      {"sum()", [] { return sum(); }, EmptyTag()},
      {"sum(1 x 0)", [] { return sum(_mwArray(1, 0)); }, Numeric(1, 1, {0})},
      {"sum(0 x 1)", [] { return sum(_mwArray(0, 1)); }, Numeric(1, 1, {0})},
      {"sum(0 x 0)", [] { return sum(_mwArray(0, 0)); }, Numeric(1, 0)},
      {"sum([])", [] { return sum(MakeEmptyArray()); }, Numeric(1, 0)},
      {"sum(0 x 3)", [] { return sum(_mwArray(0, 3)); }, Numeric(1, 3, {0, 0, 0})},
      {"sum(3 x 0)", [] { return sum(_mwArray(3, 0)); }, Numeric(1, 0)},
      {"sum('ab')", [] { return sum(_mwArray("ab")); }, Numeric(1, 1, {195})},
      {"sum(cell)", [] { return sum(_mwArray(1, 2, 2)); }, Raises()},
  });
}

TEST(Reductions, SumAccumulatesInFloatInIndexOrder) {
  // The spacing of floats near 1e8 is 8: 1e8 + 4 rounds back to 1e8.
  EXPECT_EQ(sum(Row({1e8f, 4, 4})).ScalarValue(), 1e8f);
  // Here 4 + 4 makes 8 first, and 1e8 + 8 is a float, so nothing is lost. The same numbers in the
  // other order stay at 1e8. Summing in double or in another order would change one of the two
  // results.
  EXPECT_EQ(sum(Row({4, 4, 1e8f})).ScalarValue(), 100000008.0f);
  EXPECT_EQ(sum(Col({1e8f, 4, 4})).ScalarValue(), 1e8f);
}

TEST(Reductions, Mean) {
  // The divisor is the extent being reduced, so a zero extent with a column to report gives 0 / 0,
  // which is NaN; 0 x 0 has no column and gives 1 x 0. Unlike sum, mean raises for dimension 3 and
  // for a call without arguments.
  CheckCases({
      {"mean([1 2 3])", [] { return mean(Row({1, 2, 3})); }, Numeric(1, 1, {2})},
      {"mean([1 2; 3 5])", [] { return mean(Mat({{1, 2}, {3, 5}})); }, Numeric(1, 2, {2, 3.5f})},
      {"mean([1 2; 3 5], 2)", [] { return mean(Mat({{1, 2}, {3, 5}}), 2); },
       Numeric(2, 1, {1.5f, 4})},
      {"mean(1 x 0)", [] { return mean(_mwArray(1, 0)); }, Numeric(1, 1, {kNaN})},
      {"mean(0 x 1)", [] { return mean(_mwArray(0, 1)); }, Numeric(1, 1, {kNaN})},
      {"mean(0 x 3)", [] { return mean(_mwArray(0, 3)); }, Numeric(1, 3, {kNaN, kNaN, kNaN})},
      {"mean(0 x 0)", [] { return mean(_mwArray(0, 0)); }, Numeric(1, 0)},
      {"mean(A, 3)", [] { return mean(Row({1, 2}), 3); }, Raises()},
      {"mean()", [] { return mean(); }, Raises()},
  });
}

TEST(Reductions, MinAndMax) {
  // Columns give minima 2, 1, 3 and maxima 4, 5, 6; rows give maxima 6 and 5.
  const _mwArray M = Mat({{4, 1, 6}, {2, 5, 3}});
  // The second argument is an operand, not a dimension: min([1 5], 2) compares each element with 2
  // and gives [1 2]. The dimension comes third, after an empty second argument. Results are
  // bounded by 1e30 for min and -1e30 for max, so 2e30 and 3e30 give 1e30. With two arrays min
  // raises on unequal sizes, whereas max takes its size from the first: it drops the surplus 9,
  // and reads a lacking element as 0, so -3 becomes 0.
  CheckCases({
      {"min([3 1 1])", [] { return min(Row({3, 1, 1})); }, Numeric(1, 1, {1})},
      {"min(2 x 3)", [&] { return min(M); }, Numeric(1, 3, {2, 1, 3})},
      {"min(2, [1 5])", [] { return min(2, Row({1, 5})); }, Numeric(1, 2, {1, 2})},
      {"min([1 5], 2)", [] { return min(Row({1, 5}), 2); }, Numeric(1, 2, {1, 2})},
      {"min([1 4], [3 2])", [] { return min(Row({1, 4}), Row({3, 2})); }, Numeric(1, 2, {1, 2})},
      {"min([1 2], [1 2 3])", [] { return min(Row({1, 2}), Row({1, 2, 3})); }, Raises()},
      {"min([], 5)", [] { return min(MakeEmptyArray(), 5); }, EmptyTag()},
      {"min(5, [])", [] { return min(5, MakeEmptyArray()); }, EmptyTag()},
      {"min([], [1 2])", [] { return min(MakeEmptyArray(), Row({1, 2})); }, Raises()},
      {"min([1 2], [])", [] { return min(Row({1, 2}), MakeEmptyArray()); }, Raises()},
      {"min([])", [] { return min(MakeEmptyArray()); }, EmptyTag()},
      {"min()", [] { return min(); }, Raises()},
      {"min of values at or above 1e30", [] { return min(Row({2e30f, 3e30f})); },
       Numeric(1, 1, {1e30f})},
      {"min skips NaN", [] { return min(Row({kNaN, 3, 2})); }, Numeric(1, 1, {2})},
      {"min(NaN, 1) takes b", [] { return min(kNaN, 1); }, Numeric(1, 1, {1})},
      {"max(2 x 3)", [&] { return max(M); }, Numeric(1, 3, {4, 5, 6})},
      {"max([1 2], [0 5 9])", [] { return max(Row({1, 2}), Row({0, 5, 9})); },
       Numeric(1, 2, {1, 5})},
      {"max([1 2 3], [0 5]) reads 0 outside B", [] { return max(Row({-1, 2, -3}), Row({0, 5})); },
       Numeric(1, 3, {0, 5, 0})},
      {"max([1; 2], [], 1)", [] { return max(Col({1, 2}), MakeEmptyArray(), 1); },
       Numeric(1, 1, {2})},
      {"max(A, [], 2)", [&] { return max(M, MakeEmptyArray(), 2); }, Numeric(2, 1, {6, 5})},
      {"max(A, [], 3)", [&] { return max(M, MakeEmptyArray(), 3); }, Raises()},
      {"max([], [], 1)", [] { return max(MakeEmptyArray(), MakeEmptyArray(), 1); }, EmptyTag()},
      {"max of values at or below -1e30", [] { return max(Row({-2e30f})); },
       Numeric(1, 1, {-1e30f})},
      {"max()", [] { return max(); }, Raises()},
  });
}

TEST(Reductions, MinWithIndex) {
  struct Case {
    const char* name;
    _mwArray A;
    _mwArray dim;
    // Chooses the call with an empty second operand and a dimension; when false, dim is not passed
    // on.
    bool withB;
    int rows, cols;
    // Both lists are laid out row by row and share the extents rows x cols.
    std::vector<float> minima, positions;
  };
  const _mwArray M = Mat({{4, 1}, {2, 1}, {3, 0}});
  // Positions count from 1 along the reduced dimension, and a tie keeps the first: [4 2 2 7] gives
  // 2, not 3. In M the column minima 2 and 0 sit in rows 2 and 3. When no value is below 1e30, the
  // position is 1.
  const Case cases[] = {
      {"[4 2 2 7]", Row({4, 2, 2, 7}), mwNotSupplied, false, 1, 1, {2}, {2}},
      {"3 x 2 columns", M, mwNotSupplied, false, 1, 2, {2, 0}, {2, 3}},
      {"3 x 2, dim 1", M, _mwArray(1), true, 1, 2, {2, 0}, {2, 3}},
      {"3 x 2, dim 2", M, _mwArray(2), true, 3, 1, {1, 1, 0}, {2, 2, 2}},
      {"all at 1e30", Row({1e30f, 5e30f}), mwNotSupplied, false, 1, 1, {1e30f}, {1}},
  };
  for (const Case& c : cases) {
    // Starts with a size and values that no case expects, so the check on idx fails unless the
    // call replaces the array as a whole.
    _mwArray idx = Row({9, 9, 9, 9, 9, 9});
    const _mwArray m = c.withB ? minWithIndex(idx, c.A, MakeEmptyArray(), c.dim)
                               : minWithIndex(idx, c.A);
    EXPECT_TRUE(IsNumeric(m, c.rows, c.cols, c.minima)) << c.name;
    EXPECT_TRUE(IsNumeric(idx, c.rows, c.cols, c.positions)) << c.name;
  }

  _mwArray idx = Row({5, 6});
  // An empty second operand without a dimension is an error here, and so is dimension 3.
  EXPECT_TRUE(RaisesArrayError([&] { minWithIndex(idx, Row({1, 2}), MakeEmptyArray()); }));
  EXPECT_TRUE(RaisesArrayError([&] { minWithIndex(idx, M, MakeEmptyArray(), 3); }));
  // An empty input must also reset the positions to the empty tag, so that idx does not keep
  // numbers from an earlier array.
  const _mwArray none = minWithIndex(idx, MakeEmptyArray());
  EXPECT_EQ(none.type, mwTypeEmpty);
  EXPECT_EQ(idx.type, mwTypeEmpty);
}

TEST(Reductions, Diff) {
  // A vector is differenced along its length, a matrix down its columns: 4 - 1 = 3 and 8 - 2 = 6
  // form the first row, 9 - 4 = 5 and 18 - 8 = 10 the second. A scalar leaves no pair and gives 0
  // x 1. The order and dimension arguments have no effect: second differences of 1, 4, 9 would be
  // the single value 2.
  CheckCases({
      {"diff([1 4 9])", [] { return diff(Row({1, 4, 9})); }, Numeric(1, 2, {3, 5})},
      {"diff([1; 4; 9])", [] { return diff(Col({1, 4, 9})); }, Numeric(2, 1, {3, 5})},
      {"diff(5)", [] { return diff(5); }, Numeric(0, 1)},
      {"diff([])", [] { return diff(MakeEmptyArray()); }, EmptyTag()},
      {"diff(3 x 2)", [] { return diff(Mat({{1, 2}, {4, 8}, {9, 18}})); },
       Numeric(2, 2, {3, 6, 5, 10})},
      {"diff(A, 2, 2) ignores the rest", [] { return diff(Col({1, 4, 9}), 2, 2); },
       Numeric(2, 1, {3, 5})},
  });
}

}  // namespace
