// Subscripts: read-only extraction, references and the growth of owners.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "arraylib/mw_array.h"
#include "arraylib/mw_operators.h"
#include "support/array_builders.h"

using namespace qvzep_test;

namespace {

// Reference growth: making the reference grows the owner to fit, and the
// reference holds what was read before (or after, for 1 x 1 pairs) growth.
TEST(Subscript, ReferencesGrowTheOwner) {
  // Each case holds its owner by value, so a case grows its own array and no other.
  struct Case {
    const char* name;
    _mwArray owner;
    // The parameter is a non-const reference, so the growth lands in the case's owner and not in a
    // copy.
    std::function<_mwArray(_mwArray&)> subscript;
    int rows, cols;
    std::vector<float> ownerAfter;  // row by row; empty: not checked
  };
  std::vector<Case> cases;
  // A linear index past the end lengthens a vector along its own direction: 1 x 3 with index 5
  // becomes 1 x 5, and the column below becomes 5 x 1.
  cases.push_back({"row, index 5", Row({1, 2, 3}),
                   [](_mwArray& a) { return a.Subscript(5); }, 1, 5, {1, 2, 3, 0, 0}});
  cases.push_back({"column, index 5", Col({1, 2, 3}),
                   [](_mwArray& a) { return a.Subscript(5); }, 5, 1, {1, 2, 3, 0, 0}});
  // A row of indices turns the column into a row: the largest index, 5, gives 1 x 5, where the
  // scalar index 5 above kept it upright.
  cases.push_back({"column, index [4 5]", Col({1, 2, 3}),
                   [](_mwArray& a) { return a.Subscript(Row({4, 5})); }, 1, 5, {1, 2, 3, 0, 0}});
  // Elements keep their row and column, not their linear position: 2 stays at (1, 2), which is
  // linear index 3 in two rows but 4 in three.
  cases.push_back({"2 x 2, (3, 4)", Mat({{1, 2}, {3, 4}}),
                   [](_mwArray& a) { return a.Subscript(3, 4); }, 3, 4,
                   {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0}});
  // Each dimension becomes the larger of its old size and the index, so only the rows grow here:
  // max(5, 7) = 7 and max(5, 2) = 5.
  cases.push_back({"5 x 5, (7, 2)", _mwArray(5, 5),
                   [](_mwArray& a) { return a.Subscript(7, 2); }, 7, 5, {}});
  cases.push_back({"2 x 10, (5, 5)", _mwArray(2, 10),
                   [](_mwArray& a) { return a.Subscript(5, 5); }, 5, 10, {}});
  cases.push_back({"3 x 3 read (4, 2)", _mwArray(3, 3),
                   [](_mwArray& a) { return a.Subscript(4, 2); }, 4, 3, {}});
  // The column count becomes the index itself, 10, although four columns of three rows would
  // already reach element 10.
  cases.push_back({"3 x 3, linear 10 grows columns", _mwArray(3, 3),
                   [](_mwArray& a) { return a.Subscript(10); }, 3, 10, {}});
  cases.push_back({"0 x 0 numeric grows zero-filled", _mwArray(0, 0),
                   [](_mwArray& a) { return a.Subscript(2, 2); }, 2, 2, {0, 0, 0, 0}});
  for (Case& c : cases) {
    const _mwArray reference = c.subscript(c.owner);
    EXPECT_TRUE(IsNumeric(c.owner, c.rows, c.cols, c.ownerAfter)) << c.name;
    // The link stores the owner's address, so an owner must not move while a reference to it is in
    // use; the vector is complete before this loop starts.
    EXPECT_EQ(reference.link->owner, &c.owner) << c.name;
  }
}

TEST(Subscript, ReadingPastTheEndGivesZero) {
  _mwArray a = Row({1, 2, 3});
  const _mwArray y = a.Subscript(5);
  EXPECT_TRUE(IsNumeric(y, 1, 1, {0}));
  // A block read skips pairs outside the owner before it grows.
  _mwArray b = Row({1, 2, 3});
  // Pair (1, 2) reads 2, while (1, 5) lies outside the 1 x 3 owner and leaves its zero.
  EXPECT_TRUE(IsNumeric(b.Subscript(1, Row({2, 5})), 1, 2, {2, 0}));
  EXPECT_TRUE(IsNumeric(b, 1, 5, {1, 2, 3, 0, 0}));
}

TEST(Subscript, EmptyOwnerTakesTheShapeButStaysEmpty) {
  _mwArray a;
  const _mwArray reference = a.Subscript(2, 3);
  // A typeless owner records the new size but gets no elements, unlike the numeric 0 x 0 case
  // above, so its size alone does not tell whether it is empty.
  EXPECT_EQ(a.type, mwTypeEmpty);
  EXPECT_EQ(a.Size(1), 2);
  EXPECT_EQ(a.Size(2), 3);
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_TRUE(reference.IsEmpty());
  ASSERT_NE(reference.indexList, nullptr);
  ASSERT_EQ(reference.indexList->count, 1);
  // Stored indices are zero-based, run down the columns and use the grown row count: (2, 3) in two
  // rows gives (3 - 1) * 2 + (2 - 1) = 5.
  EXPECT_EQ(reference.indexList->indices[0], 5);

  _mwArray linear;
  // With linear indices the typeless owner becomes a row as long as the largest index, here 4.
  const _mwArray r2 = linear.Subscript(Row({2, 4}));
  EXPECT_EQ(linear.Size(1), 1);
  EXPECT_EQ(linear.Size(2), 4);
}

TEST(Subscript, CellSubscriptPresizesAnEmptyOwnerAsCell) {
  _mwArray c;
  const _mwArray reference = c.CellSubscript(2);
  ASSERT_EQ(c.type, mwTypeCell);
  EXPECT_EQ(c.rows, 1);
  EXPECT_EQ(c.cols, 2);
  EXPECT_EQ(c.Cells()[0].type, mwTypeEmpty);
  EXPECT_EQ(c.Cells()[1].type, mwTypeEmpty);
  EXPECT_EQ(reference.braced, 1);

  _mwArray d;
  const _mwArray r2 = d.CellSubscript(2, 3);
  EXPECT_EQ(d.type, mwTypeCell);
  EXPECT_EQ(d.rows, 2);
  EXPECT_EQ(d.cols, 3);
}

TEST(Subscript, ExtractBlockLeavesSourceUnchanged) {
  const _mwArray a = Mat({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  EXPECT_TRUE(IsNumeric(a.Extract(Row({1, 4}), Row({3, 1})), 2, 2, {3, 1, 0, 0}));
  EXPECT_TRUE(IsNumeric(a, 3, 3));
  EXPECT_TRUE(IsNumeric(a.Extract(colon(), 2), 3, 1, {2, 5, 8}));
  EXPECT_TRUE(IsNumeric(a.Extract(2, colon()), 1, 3, {4, 5, 6}));

  const _mwArray row = Row({10, 20, 30});
  // Index 4 is out of range and is skipped without keeping its place, so 20 comes first and the
  // zero is left at the end.
  EXPECT_TRUE(IsNumeric(row.Extract(1, Row({4, 2})), 1, 2, {20, 0}));
  EXPECT_TRUE(row.Extract(MakeEmptyArray(), 1).IsEmpty());
}

TEST(Subscript, ExtractLinearOrientation) {
  const _mwArray square = Mat({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  const _mwArray wide = Row({1, 2, 3, 4, 5});
  const _mwArray one = Row({7});
  struct Case {
    const char* name;
    const _mwArray* source;
    _mwArray index;
    int rows, cols;
    std::vector<float> values;
  };
  // A matrix source gives the result the shape of the index, but a row vector source stays a row
  // even for a column index, and a 1 x 1 source turns a row index into a column. Linear indices
  // run down the columns, so 2 and 3 of the square read 4 and 7.
  const Case cases[] = {
      {"matrix, row index", &square, Row({2, 3}), 1, 2, {4, 7}},
      {"matrix, column index", &square, Col({2, 3}), 2, 1, {4, 7}},
      {"row vector, column index", &wide, Col({5, 1}), 1, 2, {5, 1}},
      {"1 x 1, row index", &one, Row({1, 1}), 2, 1, {7, 7}},
      {"colon", &square, colon(), 9, 1, {1, 4, 7, 2, 5, 8, 3, 6, 9}},
      {"out of range skipped", &wide, Row({9, 2, 0}), 1, 3, {2, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(IsNumeric(c.source->Extract(c.index), c.rows, c.cols, c.values)) << c.name;
  }
}

TEST(Subscript, ExtractFromArraysWithoutElements) {
  // A numeric 0 x 0 array reads as zero like any pair out of range; an array without a type raises
  // an error instead.
  EXPECT_TRUE(IsNumeric(_mwArray(0, 0).Extract(1, 1), 1, 1, {0}));
  const _mwArray typeZero;
  EXPECT_TRUE(RaisesArrayError([&] { typeZero.Extract(1, 1); }));
  EXPECT_TRUE(RaisesArrayError([&] { mwNotSupplied.Extract(1, 1); }));
  EXPECT_TRUE(RaisesArrayError([&] { mwNotSupplied.Extract(1); }));
}

TEST(Subscript, ExtractContentsOfCells) {
  _mwArray cell(1, 3, 2);
  // SetCellElement counts from 0 and ExtractContents from 1, so the element set here is read back
  // with index 2.
  cell.SetCellElement(1, _mwArray("abc"));
  cell.SetCellElement(2, Row({1, 2}));
  const _mwArray text = cell.ExtractContents(2);
  EXPECT_EQ(text.type, mwTypeChar);
  EXPECT_EQ(CharRows(text), std::vector<std::string>{"abc"});
  EXPECT_EQ(cell.ExtractContents(1).type, mwTypeEmpty);
  EXPECT_TRUE(IsNumeric(cell.ExtractContents(3), 1, 2, {1, 2}));
  // Without braces the element is a 1 x 1 cell holding a copy.
  const _mwArray wrapped = cell.Extract(2);
  ASSERT_EQ(wrapped.type, mwTypeCell);
  EXPECT_EQ(CharRows(wrapped.CellAt(0)), std::vector<std::string>{"abc"});
  // On a non-cell ExtractContents reads as Extract.
  EXPECT_TRUE(IsNumeric(Row({5, 6}).ExtractContents(2), 1, 1, {6}));
}

TEST(Subscript, OwnerGivesUpItsLinkWhenSubscripted) {
  _mwArray a = Row({1, 2, 3});
  _mwArray x;
  x = a.Subscript(2);
  ASSERT_NE(x.link, nullptr);
  const _mwArray r = x.Subscript(1);
  // Once subscripted, x is an owner in its own right and no longer refers to element 2 of a.
  EXPECT_EQ(x.link, nullptr);
  EXPECT_NE(x.indexList, nullptr);  // inert without a link
}

TEST(Subscript, ColonOnEmptyOwnerGivesNoIndexList) {
  _mwArray a;
  const _mwArray r = a.Subscript(colon(), 1);
  EXPECT_TRUE(r.IsEmpty());
  // The colon has no rows to cover in a typeless owner, so no indices are stored, yet the link to
  // the owner is still made.
  EXPECT_EQ(r.indexList, nullptr);
  EXPECT_EQ(r.link->owner, &a);
}

}  // namespace
