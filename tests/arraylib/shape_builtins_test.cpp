// Constructor and shape builtins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arraylib/mw_operators.h"
#include "arraylib/mw_shape_builtins.h"
#include "support/array_cases.h"

using namespace qvzep_test;

namespace {

// Arrays are built, measured, transposed, tiled and joined, and the resulting type, extents and
// contents are compared with worked values. Numeric results mostly go through tables of lambdas;
// cell and character results are checked field by field, since they need their type tag and
// elements read directly. Much of the coverage concerns emptiness, where an empty-tagged array, a
// numeric array with a zero extent and an argument not supplied lead to different outcomes. The
// type code tests at the end state which kinds of array may be joined, the rule the concatenation
// cases also show.
TEST(ShapeBuiltins, SizedArrays) {
  // A single 0 gives the empty tag from zeros and ones but a numeric 0 x 0 from eye, and so does
  // zeros(0, 0). A size row supplies its first two elements, truncated: 2.7 counts as 2 and the 4
  // in [2 3 4] is unused. A size column raises in zeros, while eye reads its lacking second
  // element as 0 and gives 2 x 0. linspace returns just the end point for a count of 1 or less,
  // and 100 points when no count is given.
  CheckCases({
      {"zeros(0)", [] { return zeros(0); }, EmptyTag()},
      {"zeros(2)", [] { return zeros(2); }, Numeric(2, 2, {0, 0, 0, 0})},
      {"zeros(0, 3)", [] { return zeros(0, 3); }, Numeric(0, 3)},
      {"zeros(0, 0)", [] { return zeros(0, 0); }, Numeric(0, 0)},
      {"zeros([2 3 4])", [] { return zeros(Row({2, 3, 4})); }, Numeric(2, 3)},
      {"zeros([2.7 1])", [] { return zeros(Row({2.7f, 1})); }, Numeric(2, 1, {0, 0})},
      {"zeros([2; 3])", [] { return zeros(Col({2, 3})); }, Raises()},
      {"zeros([])", [] { return zeros(MakeEmptyArray()); }, Raises()},
      {"zeros()", [] { return zeros(); }, Raises()},
      {"zeros(-1, 2)", [] { return zeros(-1, 2); }, Raises()},
      {"zeros(mwEmptyArray, 2)", [] { return zeros(mwEmptyArray, 2); }, Raises()},
      {"ones(2, 3)", [] { return ones(2, 3); }, Numeric(2, 3, {1, 1, 1, 1, 1, 1})},
      {"ones([1 2])", [] { return ones(Row({1, 2})); }, Numeric(1, 2, {1, 1})},
      {"ones(0)", [] { return ones(0); }, EmptyTag()},
      {"ones(2, 2, 2)", [] { return ones(2, 2, 2); }, Raises()},
      {"eye(3)", [] { return eye(3); }, Numeric(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1})},
      {"eye(2, 3)", [] { return eye(2, 3); }, Numeric(2, 3, {1, 0, 0, 0, 1, 0})},
      {"eye([3 2])", [] { return eye(Row({3, 2})); }, Numeric(3, 2, {1, 0, 0, 1, 0, 0})},
      {"eye([2; 5]) reads (1, 2) as 0", [] { return eye(Col({2, 5})); }, Numeric(2, 0)},
      {"eye(0)", [] { return eye(0); }, Numeric(0, 0)},
      {"eye()", [] { return eye(); }, Raises()},
      {"eye([])", [] { return eye(MakeEmptyArray()); }, Raises()},
      {"linspace(0, 1, 3)", [] { return linspace(0, 1, 3); }, Numeric(1, 3, {0, 0.5f, 1})},
      {"linspace(2, 5, 1)", [] { return linspace(2, 5, 1); }, Numeric(1, 1, {5})},
      {"linspace(2, 5, 0)", [] { return linspace(2, 5, 0); }, Numeric(1, 1, {5})},
      {"linspace(2, 5, -4)", [] { return linspace(2, 5, -4); }, Numeric(1, 1, {5})},
      {"linspace(0, 1)", [] { return linspace(0, 1); }, Numeric(1, 100)},
      {"linspace(0)", [] { return linspace(0, mwNotSupplied); }, Raises()},
      {"linspace([], 1)", [] { return linspace(MakeEmptyArray(), 1); }, Raises()},
  });
}

TEST(ShapeBuiltins, LinspaceArithmetic) {
  const _mwArray r = linspace(0, 1);
  // The last point is the end value itself, not a product with the step, so it is compared apart
  // from the loop.
  EXPECT_EQ(r.ElementAt(99), 1.0f);
  // The step is rounded to float before it is multiplied. The comparison below is exact, so a step
  // kept in double could differ in the last bit.
  const float step = static_cast<float>(1.0 / 99.0);
  for (int i = 0; i < 99; ++i) {
    // The product is formed in double and rounded to float once; the expected value repeats those
    // roundings in the same order.
    EXPECT_EQ(r.ElementAt(i), static_cast<float>(static_cast<double>(static_cast<float>(i)) * step))
        << i;
  }
  // Neither 0.1 nor 0.7 is exact in binary, so a last point computed from the step could miss
  // 0.7f.
  const _mwArray s = linspace(0.1f, 0.7f, 7);
  EXPECT_EQ(s.ElementAt(6), 0.7f);
}

TEST(ShapeBuiltins, Cells) {
  struct Case {
    const char* name;
    _mwArray result;
    int rows, cols;
  };
  // cell(0) is a cell array of 0 x 0, not the empty tag that zeros(0) gives. These calls run while
  // the table is built, so the ones that raise stand below in lambdas.
  const Case cases[] = {
      {"cell(2)", cell(2), 2, 2},
      {"cell([1 3])", cell(Row({1, 3})), 1, 3},
      {"cell(0)", cell(0), 0, 0},
      {"cell(2, 4)", cell(2, 4), 2, 4},
  };
  for (const Case& c : cases) {
    // Stops the test on another type, because the loop below reads the elements as cells.
    ASSERT_EQ(c.result.type, mwTypeCell) << c.name;
    EXPECT_EQ(c.result.rows, c.rows) << c.name;
    EXPECT_EQ(c.result.cols, c.cols) << c.name;
    // A new cell array holds the empty tag in each element, not a numeric 0.
    for (int k = 0; k < c.result.Numel(); ++k) EXPECT_EQ(c.result.Cells()[k].type, mwTypeEmpty);
  }
  EXPECT_TRUE(RaisesArrayError([] { cell(); }));
  EXPECT_TRUE(RaisesArrayError([] { cell(MakeEmptyArray()); }));
}

TEST(ShapeBuiltins, SizeLengthDiag) {
  // length is the larger extent, except that a zero extent makes it 0: 0 x 4 gives 0, not 4. diag
  // turns a vector into a square matrix but reads the diagonal out of a matrix, as a column of
  // min(2, 3) = 2 values for 2 x 3. An offset raises for [1 2], yet an empty input returns the
  // empty tag even with one.
  CheckCases({
      {"size(0 x 3)", [] { return size(_mwArray(0, 3)); }, Numeric(1, 2, {0, 3})},
      {"size([])", [] { return size(MakeEmptyArray()); }, Numeric(1, 2, {0, 0})},
      {"size(A, 1)", [] { return size(_mwArray(2, 5), 1); }, Numeric(1, 1, {2})},
      {"size(A, 2)", [] { return size(_mwArray(2, 5), 2); }, Numeric(1, 1, {5})},
      {"size(A, 3)", [] { return size(_mwArray(2, 5), 3); }, Raises()},
      {"size()", [] { return size(); }, Raises()},
      {"length(3 x 5)", [] { return length(_mwArray(3, 5)); }, Numeric(1, 1, {5})},
      {"length([])", [] { return length(MakeEmptyArray()); }, Numeric(1, 1, {0})},
      {"length(0 x 4)", [] { return length(_mwArray(0, 4)); }, Numeric(1, 1, {0})},
      {"diag([1 2 3])", [] { return diag(Row({1, 2, 3})); },
       Numeric(3, 3, {1, 0, 0, 0, 2, 0, 0, 0, 3})},
      {"diag([4; 5])", [] { return diag(Col({4, 5})); }, Numeric(2, 2, {4, 0, 0, 5})},
      {"diag(7)", [] { return diag(7); }, Numeric(1, 1, {7})},
      {"diag(2 x 3)", [] { return diag(Mat({{1, 2, 3}, {4, 5, 6}})); }, Numeric(2, 1, {1, 5})},
      {"diag([])", [] { return diag(MakeEmptyArray()); }, EmptyTag()},
      {"diag([], 1)", [] { return diag(MakeEmptyArray(), 1); }, EmptyTag()},
      {"diag(A, 1)", [] { return diag(Row({1, 2}), 1); }, Raises()},
      {"diag('ab')", [] { return diag(_mwArray("ab")); }, Numeric(2, 2, {97, 0, 0, 98})},
  });
}

TEST(ShapeBuiltins, Transpose) {
  EXPECT_TRUE(IsNumeric(transpose(Mat({{1, 2, 3}, {4, 5, 6}})), 3, 2, {1, 4, 2, 5, 3, 6}));

  // The third constructor argument, 2, makes this a cell array of 2 x 3.
  _mwArray c(2, 3, 2);
  // Cell indices count from 0, so the element at (0, 2) must turn up at (2, 0). Its row and column
  // differ, which shows that the element moved and not just the extents.
  c.SetCellElement(0, 2, _mwArray("x"));
  const _mwArray ct = transpose(c);
  ASSERT_EQ(ct.type, mwTypeCell);
  EXPECT_EQ(ct.rows, 3);
  EXPECT_EQ(ct.cols, 2);
  EXPECT_EQ(CharRows(ct.CellAt(2, 0)), std::vector<std::string>{"x"});

  // Text stays text: one row of two characters becomes two rows of one.
  const _mwArray text = transpose(_mwArray("ab"));
  EXPECT_EQ(text.type, mwTypeChar);
  EXPECT_EQ(CharRows(text), (std::vector<std::string>{"a", "b"}));

  // An array with a zero extent keeps its extents: the result is 0 x 3, not 3 x 0.
  EXPECT_TRUE(IsNumeric(transpose(_mwArray(0, 3)), 0, 3));
  // The tag is set by hand on a 1 x 1 array, so the error comes from the type and not from a zero
  // extent.
  _mwArray reserved;
  reserved.type = mwTypeReserved6;
  reserved.rows = 1;
  reserved.cols = 1;
  EXPECT_TRUE(RaisesArrayError([&] { transpose(reserved); }));
}

TEST(ShapeBuiltins, Repmat) {
  // A lone scalar count gives the empty tag, not a 2 x 2 tiling; both counts are needed, as two
  // arguments or as one row. A zero count also gives the empty tag, but an input of 0 x 3 comes
  // back as 0 x 3 whatever the counts. The case with == yields a 4 x 6 array of comparisons, and
  // 24 ones mean that the two forms agree throughout.
  CheckCases({
      {"repmat([1 2], 2, 2)", [] { return repmat(Row({1, 2}), 2, 2); },
       Numeric(2, 4, {1, 2, 1, 2, 1, 2, 1, 2})},
      {"repmat([1; 2], [1 3])", [] { return repmat(Col({1, 2}), Row({1, 3})); },
       Numeric(2, 3, {1, 1, 1, 2, 2, 2})},
      {"repmat(A, [2 3]) equals repmat(A, 2, 3)",
       [] { return repmat(Mat({{1, 2}, {3, 4}}), Row({2, 3})) == repmat(Mat({{1, 2}, {3, 4}}), 2, 3); },
       Numeric(4, 6, std::vector<float>(24, 1.0f))},
      {"repmat(A, 2)", [] { return repmat(Row({1, 2}), 2); }, EmptyTag()},
      {"repmat(A, 0, 3)", [] { return repmat(Row({1, 2}), 0, 3); }, EmptyTag()},
      {"repmat([], 2, 2)", [] { return repmat(_mwArray(0, 3), 2, 2); }, Numeric(0, 3)},
      {"repmat(A)", [] { return repmat(Row({1})); }, Raises()},
      {"repmat(A, [])", [] { return repmat(Row({1}), MakeEmptyArray()); }, Raises()},
  });
  const _mwArray text = repmat(_mwArray("ab"), 2, 1);
  EXPECT_EQ(CharRows(text), (std::vector<std::string>{"ab", "ab"}));
}

TEST(ShapeBuiltins, Concatenation) {
  const _mwArray A = Mat({{1, 2}, {3, 4}});
  // An empty-tagged operand is skipped, but two of them raise, whereas numeric 0 x 0 and 1 x 0
  // give 0 x 0. The first array sets the shared extent and the second must reach it: a single row
  // beside the two rows of A raises. A surplus is cut off, so [3 4 5] under [1 2] loses its 5.
  // Numbers and text do not mix.
  CheckCases({
      {"horzcat(A, [])", [&] { return horzcat(A, MakeEmptyArray()); },
       Numeric(2, 2, {1, 2, 3, 4})},
      {"horzcat([], A)", [&] { return horzcat(MakeEmptyArray(), A); },
       Numeric(2, 2, {1, 2, 3, 4})},
      {"horzcat([], [])", [] { return horzcat(mwEmptyArray, mwEmptyArray); }, Raises()},
      {"horzcat(0 x 0 numeric, 1 x 0 numeric)", [] { return horzcat(_mwArray(0, 0), _mwArray(1, 0)); },
       Numeric(0, 0)},
      {"horzcat([1 2], 'a')", [] { return horzcat(Row({1, 2}), _mwArray("a")); }, Raises()},
      {"horzcat of three rows", [] { return horzcat(Row({1}), Row({2, 3}), Row({4})); },
       Numeric(1, 4, {1, 2, 3, 4})},
      {"horzcat with an empty in the middle",
       [] { return horzcat(Row({1}), MakeEmptyArray(), Row({4})); }, Numeric(1, 2, {1, 4})},
      {"horzcat(A, [5; 6])", [&] { return horzcat(A, Col({5, 6})); },
       Numeric(2, 3, {1, 2, 5, 3, 4, 6})},
      {"horzcat(A, [5]) too few rows", [&] { return horzcat(A, Row({5})); }, Raises()},
      {"horzcat(one)", [] { return horzcat(Row({7, 8})); }, Numeric(1, 2, {7, 8})},
      {"vertcat(A, [5 6])", [&] { return vertcat(A, Row({5, 6})); },
       Numeric(3, 2, {1, 2, 3, 4, 5, 6})},
      {"vertcat([1 2], [3 4 5]) takes A's columns", [] { return vertcat(Row({1, 2}), Row({3, 4, 5})); },
       Numeric(2, 2, {1, 2, 3, 4})},
      {"vertcat([1 2], [3]) too few columns", [] { return vertcat(Row({1, 2}), Row({3})); },
       Raises()},
  });
  EXPECT_EQ(CharRows(vertcat(_mwArray("ab"), _mwArray("cd"))),
            (std::vector<std::string>{"ab", "cd"}));
  // Joining cell arrays lines up their elements, which keep their own types: a number and a text
  // side by side.
  const _mwArray cells = horzcat(CellRow({_mwArray(1)}), CellRow({_mwArray("z")}));
  ASSERT_EQ(cells.type, mwTypeCell);
  EXPECT_EQ(cells.cols, 2);
  EXPECT_EQ(CharRows(cells.CellAt(1)), std::vector<std::string>{"z"});
  // A plain number is not wrapped on its own; it has to be in a cell before it can join a cell
  // array.
  EXPECT_TRUE(RaisesArrayError([] { horzcat(CellRow({_mwArray(1)}), Row({1})); }));
}

TEST(ShapeBuiltins, MakeCellRow) {
  // Each argument fills one cell, so [1 2] stays together and the row has 2 columns, not 3.
  const _mwArray r = MakeCellRow(Row({1, 2}), _mwArray("b"));
  ASSERT_EQ(r.type, mwTypeCell);
  EXPECT_EQ(r.rows, 1);
  EXPECT_EQ(r.cols, 2);
  EXPECT_TRUE(IsNumeric(r.CellAt(0), 1, 2, {1, 2}));
  EXPECT_EQ(CharRows(r.CellAt(1)), std::vector<std::string>{"b"});

  // A cell argument is nested, not spliced in: the fourth element is itself a cell array, and the
  // 4 lies one level further down.
  const _mwArray four = MakeCellRow(1, 2, 3, CellRow({_mwArray(4)}));
  EXPECT_EQ(four.cols, 4);
  ASSERT_EQ(four.CellAt(3).type, mwTypeCell);
  EXPECT_TRUE(IsNumeric(four.CellAt(3).CellAt(0), 1, 1, {4}));
}

TEST(ShapeBuiltins, CharacterMatrices) {
  struct Case {
    const char* name;
    _mwArray result;
    std::vector<std::string> rows;
  };
  // Shorter rows are padded with blanks to the longest, and an empty text still yields one blank.
  // Numbers become characters modulo 256: 328 - 256 = 72, which is "H". An argument not supplied
  // adds no row, not even a blank one. PadCharRows sets an exact width, so it cuts "abc" to "ab"
  // as well as padding "a" to three characters.
  const Case cases[] = {
      {"chararray('a', 'bcd')", chararray(_mwArray("a"), _mwArray("bcd")), {"a  ", "bcd"}},
      {"chararray([72 105])", chararray(Row({72, 105})), {"Hi"}},
      {"chararray([328])", chararray(Row({328})), {"H"}},
      {"chararray('')", chararray(_mwArray("")), {" "}},
      {"chararray({'ab', 'c'})", chararray(CellRow({_mwArray("ab"), _mwArray("c")})), {"ab", "c "}},
      {"chararray('x', not supplied, 'yz')", chararray(_mwArray("x"), mwNotSupplied, _mwArray("yz")),
       {"x ", "yz"}},
      {"chararray('ab', [67 68 69])", chararray(_mwArray("ab"), Row({67, 68, 69})), {"ab ", "CDE"}},
      {"PadCharRows('abc', 2)", PadCharRows(_mwArray("abc"), 2), {"ab"}},
      {"PadCharRows('a', 3)", PadCharRows(_mwArray("a"), 3), {"a  "}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result.type, mwTypeChar) << c.name;
    EXPECT_EQ(CharRows(c.result), c.rows) << c.name;
  }
  // The empty tag raises, although the empty text above is accepted.
  EXPECT_TRUE(RaisesArrayError([] { chararray(MakeEmptyArray()); }));
}

TEST(ShapeBuiltins, TypeCodes) {
  // The value of colon() has the same code as text, so the two may be joined below.
  const _mwArray numeric(1), text("a"), cellArray(1, 1, 2), colonArray = colon();
  EXPECT_EQ(TypeCode(numeric), 0);
  EXPECT_EQ(TypeCode(text), 1);
  EXPECT_EQ(TypeCode(colonArray), 1);
  EXPECT_EQ(TypeCode(cellArray), 2);
  EXPECT_TRUE(RaisesArrayError([] { TypeCode(MakeEmptyArray()); }));
  EXPECT_EQ(ConcatTypeCode(text, colonArray), 1);
  EXPECT_EQ(ConcatTypeCode(numeric, numeric), 0);
  EXPECT_EQ(ConcatTypeCode(cellArray, cellArray), 2);
  // Joining needs equal codes, whichever kinds they are. The empty tag has no code and raises
  // here, so a concatenation that skips empties has to do so before it asks for the code.
  EXPECT_TRUE(RaisesArrayError([&] { ConcatTypeCode(text, numeric); }));
  EXPECT_TRUE(RaisesArrayError([&] { ConcatTypeCode(cellArray, numeric); }));
  EXPECT_TRUE(RaisesArrayError([&] { ConcatTypeCode(numeric, MakeEmptyArray()); }));
}

}  // namespace
