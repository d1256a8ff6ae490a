// Set and sort builtins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "arraylib/mw_set_builtins.h"
#include "arraylib/mw_shape_builtins.h"
#include "support/array_cases.h"

using namespace qvzep_test;

namespace {

// Set operations are run on short arrays whose members, order and shape can be worked out by hand.
// Sorted results without repeats are the usual outcome, and the cases concentrate on the
// exceptions: empty inputs, values equal within a tolerance, NaN and very large negative values.
// intersectWithIndex also reports where the members were found, through its first argument. The
// last test covers the two comparison functions, whose -1, 0 or 1 defines the order of strings and
// floats.
TEST(SetBuiltins, Unique) {
  struct Case {
    const char* name;
    _mwArray A;
    std::vector<std::string> rows;
  };
  // Numbers become characters modulo 256: 353 - 256 = 97, so the row {97, 353} reads "aa" and
  // sorts before "bb". Bytes decide the order, which puts "Bz" ahead of "ab".
  const Case cases[] = {
      {"ab cd ab", chararray(_mwArray("ab"), _mwArray("cd"), _mwArray("ab")), {"ab", "cd"}},
      {"byte order: upper case first", chararray(_mwArray("ba"), _mwArray("Bz"), _mwArray("ab")),
       {"Bz", "ab", "ba"}},
      {"numeric rows become characters", Mat({{98, 98}, {97, 353}, {98, 98}}), {"aa", "bb"}},
      {"one row", _mwArray("xy"), {"xy"}},
  };
  for (const Case& c : cases) {
    const _mwArray u = unique(c.A, _mwArray("rows"));
    EXPECT_EQ(u.type, mwTypeChar) << c.name;
    EXPECT_EQ(CharRows(u), c.rows) << c.name;
  }
  // Without rows there is nothing to convert: the result stays numeric and keeps its 3 columns.
  const _mwArray empty = unique(_mwArray(0, 3));
  EXPECT_TRUE(IsNumeric(empty, 0, 3));
}

TEST(SetBuiltins, Intersect) {
  // Members are returned as the first array holds them, so 1.0000004 matches 1 but comes back as
  // 1.0000004. The result is a column when both inputs are columns, and a row when one of them is
  // a row. Without a common member it is the empty tag, not a 1 x 0 array.
  CheckCases({
      {"intersect([3 1 2 2], [2 3 5])", [] { return intersect(Row({3, 1, 2, 2}), Row({2, 3, 5})); },
       Numeric(1, 2, {2, 3})},
      {"intersect([1; 2], [2; 4])", [] { return intersect(Col({1, 2}), Col({2, 4})); },
       Numeric(1, 1, {2})},
      {"intersect([1; 2], [2 4]) is a row", [] { return intersect(Col({1, 2, 4}), Row({2, 4})); },
       Numeric(1, 2, {2, 4})},
      {"intersect([1; 2; 4], [2; 4]) is a column",
       [] { return intersect(Col({1, 2, 4}), Col({2, 4})); }, Numeric(2, 1, {2, 4})},
      {"intersect([1 2], [3 4])", [] { return intersect(Row({1, 2}), Row({3, 4})); }, EmptyTag()},
      {"within tolerance", [] { return intersect(Row({1.0000004f, 5}), Row({1, 6})); },
       Numeric(1, 1, {1.0000004f})},
      {"sentinel and NaN never members",
       [] { return intersect(Row({-2e30f, kNaN, 7}), Row({-2e30f, kNaN, 7})); },
       Numeric(1, 1, {7})},
      {"matrix contributes its first column",
       [] { return intersect(Mat({{1, 9}, {2, 9}}), Row({9, 2})); }, Numeric(1, 1, {2})},
      {"intersect([], [1])", [] { return intersect(MakeEmptyArray(), Row({1})); }, EmptyTag()},
      {"intersect([1], [])", [] { return intersect(Row({1}), MakeEmptyArray()); }, EmptyTag()},
  });
}

TEST(SetBuiltins, IntersectWithIndex) {
  _mwArray ia;
  // Positions count from 1 in the first array, and a repeated value reports its last place: 5
  // stands at 1 and 3, and 3 is returned.
  EXPECT_TRUE(IsNumeric(intersectWithIndex(ia, Row({5, 7, 5}), Row({5})), 1, 1, {5}));
  EXPECT_TRUE(IsNumeric(ia, 1, 1, {3}));

  // Positions follow the sorted members, not the input order: 3 stands third and 4 first.
  EXPECT_TRUE(IsNumeric(intersectWithIndex(ia, Col({4, 2, 3}), Col({3, 4})), 2, 1, {3, 4}));
  EXPECT_TRUE(IsNumeric(ia, 2, 1, {3, 1}));

  EXPECT_EQ(intersectWithIndex(ia, Row({1, 2}), Row({3})).type, mwTypeEmpty);
  EXPECT_EQ(ia.type, mwTypeEmpty);

  // An empty first array leaves ia as it was, whereas a search without matches resets it. A caller
  // must look at the result before using the positions.
  ia = Row({8, 8});
  EXPECT_EQ(intersectWithIndex(ia, MakeEmptyArray(), Row({3})).type, mwTypeEmpty);
  EXPECT_TRUE(IsNumeric(ia, 1, 2, {8, 8}));
}

TEST(SetBuiltins, SetdiffAndIsmember) {
  // setdiff sorts and drops repeats, so [4 1 4 2] without 2 gives [1 4], but an empty second array
  // returns the first one untouched, repeats included. It keeps -2e30, which intersect leaves out.
  // ismember has the shape of its first array and answers 0 throughout when the second is empty.
  CheckCases({
      {"setdiff([4 1 4 2], [2])", [] { return setdiff(Row({4, 1, 4, 2}), Row({2})); },
       Numeric(1, 2, {1, 4})},
      {"setdiff([4 1 4], [])", [] { return setdiff(Row({4, 1, 4}), MakeEmptyArray()); },
       Numeric(1, 3, {4, 1, 4})},
      {"setdiff([], [1])", [] { return setdiff(MakeEmptyArray(), Row({1})); }, EmptyTag()},
      {"setdiff([1 2], [1 2])", [] { return setdiff(Row({1, 2}), Row({2, 1})); }, EmptyTag()},
      {"setdiff keeps the sentinel", [] { return setdiff(Row({-2e30f, 3}), Row({3})); },
       Numeric(1, 1, {-2e30f})},
      {"setdiff of columns", [] { return setdiff(Col({3, 1, 2}), Col({2})); },
       Numeric(2, 1, {1, 3})},
      {"ismember([1 2; 3 4], [4 1])", [] { return ismember(Mat({{1, 2}, {3, 4}}), Row({4, 1})); },
       Numeric(2, 2, {1, 0, 0, 1})},
      {"ismember reads all of b", [] { return ismember(Row({3, 5}), Mat({{1, 2}, {3, 9}})); },
       Numeric(1, 2, {1, 0})},
      {"ismember([1 2], [])", [] { return ismember(Row({1, 2}), MakeEmptyArray()); },
       Numeric(1, 2, {0, 0})},
      {"ismember([], [1])", [] { return ismember(MakeEmptyArray(), Row({1})); }, EmptyTag()},
      {"ismember within tolerance", [] { return ismember(Row({2.0000005f}), Row({2})); },
       Numeric(1, 1, {1})},
  });
}

TEST(SetBuiltins, Comparators) {
  struct StringCase {
    const char* a;
    const char* b;
    int expected;
  };
  // Bytes compare as unsigned: \xC8 is 200 and ranks above 'a' at 97, while as a signed char it
  // would be -56 and rank below. A string that is a prefix of the other is the smaller.
  const StringCase strings[] = {
      {"ab", "ab", 0}, {"ab", "ac", -1}, {"b", "a", 1}, {"a", "ab", -1}, {"Z", "a", -1},
      {"\xC8", "a", 1},
  };
  for (const StringCase& c : strings) EXPECT_EQ(CompareStrings(c.a, c.b), c.expected) << c.a;

  // Values go in by address, as qsort hands over elements. NaN is neither less nor greater than 1,
  // so the result is 0, the same as for equal values.
  const float one = 1, two = 2, nan = kNaN;
  EXPECT_EQ(CompareFloats(&one, &two), -1);
  EXPECT_EQ(CompareFloats(&two, &one), 1);
  EXPECT_EQ(CompareFloats(&one, &one), 0);
  EXPECT_EQ(CompareFloats(&nan, &one), 0);
}

}  // namespace
