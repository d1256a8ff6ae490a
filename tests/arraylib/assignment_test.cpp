// Assignment: write-back through references, growth, deletion and the
// reference life cycle.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "arraylib/mw_array.h"
#include "arraylib/mw_operators.h"
#include "support/array_builders.h"

using namespace qvzep_test;

namespace {

// A(subscripts) = value on numeric arrays.
TEST(Assignment, WriteBackIntoNumericArrays) {
  // Each case owns its starting array, which assign changes in place. The expected shape is
  // checked along with the values because growth can change the orientation.
  struct Case {
    const char* name;
    _mwArray start;
    std::function<void(_mwArray&)> assign;
    int rows, cols;
    std::vector<float> values;  // row by row; empty: not checked
  };
  std::vector<Case> cases;
  cases.push_back({"A(2) = 9", Row({1, 2, 3}), [](_mwArray& a) { a.Subscript(2) = 9; }, 1, 3,
                   {1, 9, 3}});
  // Position 4 was not assigned, so growth fills it with zero.
  cases.push_back({"A(5) = 7 grows a row", Row({1, 9, 3}),
                   [](_mwArray& a) { a.Subscript(5) = 7; }, 1, 5, {1, 9, 3, 0, 7}});
  // A single subscript past the end extends a column downwards.
  cases.push_back({"column A(5) = 8", Col({1, 2, 3}), [](_mwArray& a) { a.Subscript(5) = 8; },
                   5, 1, {1, 2, 3, 0, 8}});
  // With a list of subscripts instead of one, the grown column turns into a row: 3 x 1 becomes 1 x
  // 5. Compare the case before.
  cases.push_back({"column A([4 5]) = [8 9]", Col({1, 2, 3}),
                   [](_mwArray& a) { a.Subscript(Row({4, 5})) = Row({8, 9}); }, 1, 5,
                   {1, 2, 3, 8, 9}});
  // Each dimension grows to the larger of its old size and its subscript, and old elements keep
  // their row and column. In column-major storage they therefore have to move, since a column now
  // has three entries instead of two.
  cases.push_back({"2 x 2 A(3, 4) = 1", Mat({{1, 2}, {3, 4}}),
                   [](_mwArray& a) { a.Subscript(3, 4) = 1; }, 3, 4,
                   {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 1}});
  // Only the row count is exceeded, so the five columns stay. The value list is left empty because
  // this case checks the shape alone.
  cases.push_back({"5 x 5 A(7, 2) = 1", _mwArray(5, 5),
                   [](_mwArray& a) { a.Subscript(7, 2) = 1; }, 7, 5, {}});
  cases.push_back({"2 x 10 A(5, 5) = 1", _mwArray(2, 10),
                   [](_mwArray& a) { a.Subscript(5, 5) = 1; }, 5, 10, {}});
  cases.push_back({"A(:, 2) = [7; 8]", _mwArray(2, 3),
                   [](_mwArray& a) { a.Subscript(colon(), 2) = Col({7, 8}); }, 2, 3,
                   {0, 7, 0, 0, 8, 0}});
  cases.push_back({"A(1, :) = 5", _mwArray(2, 3),
                   [](_mwArray& a) { a.Subscript(1, colon()) = 5; }, 2, 3, {5, 5, 5, 0, 0, 0}});
  cases.push_back({"A([1 2], [2 3]) = [a b; c d]", _mwArray(2, 3),
                   [](_mwArray& a) { a.Subscript(Row({1, 2}), Row({2, 3})) = Mat({{1, 2}, {3, 4}}); },
                   2, 3, {0, 1, 2, 0, 3, 4}});
  cases.push_back({"A(:) = 4", _mwArray(2, 2), [](_mwArray& a) { a.Subscript(colon()) = 4; }, 2,
                   2, {4, 4, 4, 4}});
  cases.push_back({"empty A(2, 3) = 4", _mwArray(),
                   [](_mwArray& a) { a.Subscript(2, 3) = 4; }, 2, 3, {0, 0, 0, 0, 0, 4}});
  // An empty owner addressed by one subscript grows into a row, not a column.
  cases.push_back({"empty A(4) = 1", _mwArray(), [](_mwArray& a) { a.Subscript(4) = 1; }, 1, 4,
                   {0, 0, 0, 1}});
  // The colon has no extent in an empty owner, so the row count comes from the two elements of the
  // value.
  cases.push_back({"empty A(:, 1) = [1; 2]", _mwArray(),
                   [](_mwArray& a) { a.Subscript(colon(), 1) = Col({1, 2}); }, 2, 1, {1, 2}});
  cases.push_back({"character value stored as its code", Row({0, 0}),
                   [](_mwArray& a) { a.Subscript(2) = _mwArray("A"); }, 1, 2, {0, 65}});
  for (Case& c : cases) {
    c.assign(c.start);
    EXPECT_TRUE(IsNumeric(c.start, c.rows, c.cols, c.values)) << c.name;
    // namedBy is set while a reference to the array is alive. The temporary made by Subscript has
    // to clear it when the statement ends.
    EXPECT_EQ(c.start.namedBy, nullptr) << c.name << ": a reference outlived its statement";
  }
}

// A colon on an empty owner takes its length from the value, and a scalar gives none, so nothing
// is stored. Assigning an empty value at (2, 3) does set the shape, but the type stays empty and
// IsEmpty still holds.
TEST(Assignment, EmptyOwnerStaysEmptyForScalarThroughColonOrEmptyValue) {
  _mwArray a;
  a.Subscript(colon(), 1) = 5;
  EXPECT_EQ(a.type, mwTypeEmpty);
  EXPECT_EQ(a.rows, 0);

  _mwArray b;
  b.Subscript(2, 3) = MakeEmptyArray();
  EXPECT_EQ(b.type, mwTypeEmpty);
  EXPECT_EQ(b.Size(1), 2);
  EXPECT_EQ(b.Size(2), 3);
  EXPECT_TRUE(b.IsEmpty());
}

TEST(Assignment, CharacterOwner) {
  _mwArray s("abc");
  s.Subscript(2) = _mwArray("x");
  EXPECT_EQ(CharRows(s), std::vector<std::string>{"axc"});
  // A number stored into text becomes a character code without its fraction: 66.9 gives 66, which
  // is B.
  s.Subscript(3) = 66.9f;
  EXPECT_EQ(CharRows(s), std::vector<std::string>{"axB"});
  // Growth skips position 4, which gets code 0 rather than a space.
  s.Subscript(5) = _mwArray("z");
  EXPECT_EQ(s.type, mwTypeChar);
  ASSERT_EQ(s.cols, 5);
  EXPECT_EQ(s.ElementAsInt(3), 0);
  EXPECT_EQ(s.ElementAsInt(4), 'z');
}

// Whole rows or columns can be removed, but scattered elements of a matrix keep its shape. In
// column order the matrix is 1 4 7 2 5 8 3 6 9. Deleting positions 1 and 5 leaves 4 7 2 8 3 6 9,
// which is packed into the 3 x 3 array from the start, with zeros in the two places left over.
TEST(Assignment, Deletion) {
  struct Case {
    const char* name;
    std::function<void(_mwArray&)> remove;
    int rows, cols;
    std::vector<float> values;
  };
  const Case cases[] = {
      {"A(2, :) = []", [](_mwArray& a) { a.Subscript(2, colon()) = MakeEmptyArray(); }, 2, 3,
       {1, 2, 3, 7, 8, 9}},
      {"A(:, [1 3]) = []",
       [](_mwArray& a) { a.Subscript(colon(), Row({1, 3})) = MakeEmptyArray(); }, 3, 1,
       {2, 5, 8}},
      {"A([1 5]) = [] packs column-major",
       [](_mwArray& a) { a.Subscript(Row({1, 5})) = MakeEmptyArray(); }, 3, 3,
       {4, 8, 9, 7, 3, 0, 2, 6, 0}},
      {"A(:) = []", [](_mwArray& a) { a.Subscript(colon()) = MakeEmptyArray(); }, 0, 0, {}},
  };
  for (const Case& c : cases) {
    _mwArray a = Mat({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    c.remove(a);
    EXPECT_TRUE(IsNumeric(a, c.rows, c.cols, c.values)) << c.name;
  }

  // A vector does get shorter when elements are deleted by a single subscript, unlike the matrix
  // above.
  _mwArray v = Row({1, 2, 3, 4});
  v.Subscript(Row({2, 3})) = MakeEmptyArray();
  EXPECT_TRUE(IsNumeric(v, 1, 2, {1, 4}));
}

TEST(Assignment, CellDeletionOnlyWhenAListedElementHoldsSomething) {
  _mwArray c = CellRow({_mwArray(1.0f), _mwArray("x"), _mwArray()});
  // Element 3 is already empty, so this is a plain store and the size stays 3. Element 2 holds
  // text, so the same statement then removes it and the empty element moves up.
  c.Subscript(3) = MakeEmptyArray();
  EXPECT_EQ(c.cols, 3);
  c.Subscript(2) = MakeEmptyArray();
  ASSERT_EQ(c.type, mwTypeCell);
  EXPECT_EQ(c.cols, 2);
  EXPECT_TRUE(IsNumeric(c.CellAt(0), 1, 1, {1}));
  EXPECT_EQ(c.CellAt(1).type, mwTypeEmpty);
}

TEST(Assignment, CellAssignmentRules) {
  _mwArray c;
  // Brace assignment turns an empty array into a cell and grows it to reach position 2, leaving
  // position 1 empty.
  c.CellSubscript(2) = _mwArray("abc");
  ASSERT_EQ(c.type, mwTypeCell);
  EXPECT_EQ(c.rows, 1);
  EXPECT_EQ(c.cols, 2);
  EXPECT_EQ(c.CellAt(0).type, mwTypeEmpty);
  EXPECT_EQ(CharRows(c.CellAt(1)), std::vector<std::string>{"abc"});

  // ExtractContents counts from 1 while CellAt counts from 0, so both address the same element
  // here.
  const _mwArray d = c.ExtractContents(2);
  EXPECT_EQ(CharRows(d), std::vector<std::string>{"abc"});

  const _mwArray wrapped = CellRow({Row({4, 5})});
  c.Subscript(1) = wrapped;  // C(1) = D stores D's element
  EXPECT_TRUE(IsNumeric(c.CellAt(0), 1, 2, {4, 5}));
  c.CellSubscript(1) = wrapped;  // C{1} = D stores D itself
  ASSERT_EQ(c.CellAt(0).type, mwTypeCell);
  EXPECT_TRUE(IsNumeric(c.CellAt(0).CellAt(0), 1, 2, {4, 5}));

  // A plain number into plain cell positions is stored as it is.
  c.Subscript(2) = 7;
  EXPECT_TRUE(IsNumeric(c.CellAt(1), 1, 1, {7}));
}

// The value's elements are paired with the listed positions in order: the text goes to 1 and the
// number to 3. Position 2 is not listed and stays empty.
TEST(Assignment, CellValueIntoSeveralPositionsStoresEachElement) {
  _mwArray c(1, 3, 2);
  c.Subscript(Row({1, 3})) = CellRow({_mwArray("a"), _mwArray(2.0f)});
  EXPECT_EQ(CharRows(c.CellAt(0)), std::vector<std::string>{"a"});
  EXPECT_EQ(c.CellAt(1).type, mwTypeEmpty);
  EXPECT_TRUE(IsNumeric(c.CellAt(2), 1, 1, {2}));
}

// An array that took over a brace reference and was then grown or had
// elements deleted is a plain array: assigned into a cell position it is
// stored there.
TEST(Assignment, GrownOrShortenedBraceAliasIsStoredInCells) {
  struct Case {
    const char* name;
    std::function<void(_mwArray&)> change;
    // Expected text after the change; an empty string skips the check, as x then has two rows. The
    // growing case gives an explicit length of 5 so that the two zero codes are not cut off.
    std::string after;
  };
  const std::vector<Case> cases = {
      {"x(1) = []", [](_mwArray& x) { x.Subscript(1) = MakeEmptyArray(); }, "bc"},
      {"x([2 3]) = []", [](_mwArray& x) { x.Subscript(Row({2, 3})) = MakeEmptyArray(); }, "a"},
      {"y = x(5) grows x", [](_mwArray& x) { _mwArray y; y = x.Subscript(5); },
       std::string("abc\0\0", 5)},
      {"y = x(2, 1) grows x", [](_mwArray& x) { _mwArray y; y = x.Subscript(2, 1); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _mwArray cells;
    cells.CellSubscript(2) = _mwArray("abc");
    _mwArray x;
    x = cells.CellSubscript(2);
    // Confirms that x really took over the brace reference; without it the later check for 0 would
    // prove nothing.
    ASSERT_EQ(x.braced, 1);
    c.change(x);
    EXPECT_EQ(x.braced, 0);
    if (!c.after.empty()) {
      EXPECT_EQ(CharRows(x), std::vector<std::string>{c.after});
    }

    // Storing x with parentheses shows what the flag is for: the character array must arrive as
    // the element itself, with its shape unchanged.
    _mwArray d(1, 2, 2);
    d.Subscript(1) = x;
    ASSERT_EQ(d.CellAt(0).type, mwTypeChar);
    EXPECT_EQ(d.CellAt(0).rows, x.rows);
    EXPECT_EQ(d.CellAt(0).cols, x.cols);
  }
}

// A cell owner stores a whole value in every listed position, whatever the
// value's element count; only a plain cell into plain positions is spread
// element by element and must have an element for each position.
TEST(Assignment, WholeValueIntoSeveralCellPositions) {
  struct Case {
    const char* name;
    std::function<void(_mwArray&)> assign;
    std::function<bool(const _mwArray&)> stored;  // holds for each of C{1..3}
  };
  // Two elements against three positions, in a numeric and a cell form. The mismatch is
  // deliberate: it separates storing the whole value from spreading it.
  const _mwArray pair = Row({1, 2});
  const _mwArray cellPair = CellRow({Row({1}), Row({2})});
  const std::vector<Case> cases = {
      {"C(1:3) = [1 2]", [&](_mwArray& c) { c.Subscript(Row({1, 2, 3})) = pair; },
       [](const _mwArray& e) { return static_cast<bool>(IsNumeric(e, 1, 2, {1, 2})); }},
      {"C{1:3} = [1 2]", [&](_mwArray& c) { c.CellSubscript(Row({1, 2, 3})) = pair; },
       [](const _mwArray& e) { return static_cast<bool>(IsNumeric(e, 1, 2, {1, 2})); }},
      {"C(1:3) = 'ab'", [](_mwArray& c) { c.Subscript(Row({1, 2, 3})) = _mwArray("ab"); },
       [](const _mwArray& e) { return CharRows(e) == std::vector<std::string>{"ab"}; }},
      {"C{1:3} = {1, 2}", [&](_mwArray& c) { c.CellSubscript(Row({1, 2, 3})) = cellPair; },
       [](const _mwArray& e) {
         return e.type == mwTypeCell && e.Numel() == 2 &&
                static_cast<bool>(IsNumeric(e.CellAt(1), 1, 1, {2}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _mwArray cells(1, 3, 2);
    c.assign(cells);
    ASSERT_EQ(cells.type, mwTypeCell);
    ASSERT_EQ(cells.Numel(), 3);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(c.stored(cells.CellAt(k))) << "element " << k + 1;
  }

  // Spread element by element, a plain cell needs one element per position.
  _mwArray cells(1, 3, 2);
  // Two elements cannot fill three positions. The error comes before the first store, so element 0
  // is still empty afterwards.
  EXPECT_TRUE(RaisesArrayError([&] { cells.Subscript(Row({1, 2, 3})) = cellPair; }));
  EXPECT_EQ(cells.CellAt(0).type, mwTypeEmpty);
}

// The old numbers are not carried over into the new cell. Only the assigned position is filled,
// and the others become empty elements.
TEST(Assignment, NumericOwnerBecomesCellForCellValue) {
  _mwArray a = Row({1, 2, 3});
  a.Subscript(2) = CellRow({_mwArray("v")});
  ASSERT_EQ(a.type, mwTypeCell);
  EXPECT_EQ(a.cols, 3);
  EXPECT_EQ(a.CellAt(0).type, mwTypeEmpty);
  EXPECT_EQ(CharRows(a.CellAt(1)), std::vector<std::string>{"v"});
  EXPECT_EQ(a.CellAt(2).type, mwTypeEmpty);
}

// Assigning a subscript to a plain array makes it an alias that holds both a gathered value and a
// link to the owner. The next whole assignment goes through the link into the owner and uses it
// up; the one after that changes only the variable.
TEST(Assignment, AliasWriteBack) {
  _mwArray a = Mat({{1, 2}, {3, 4}});
  _mwArray x;
  x = a.Subscript(1, 2);
  EXPECT_TRUE(IsNumeric(x, 1, 1, {2}));
  ASSERT_NE(x.link, nullptr);
  // The temporary returned by Subscript has dropped its share, leaving x as the only holder.
  EXPECT_EQ(x.link->refCount, 1);

  x = 5;
  EXPECT_TRUE(IsNumeric(a, 2, 2, {1, 5, 3, 4}));
  EXPECT_TRUE(IsNumeric(x, 1, 1, {2}));  // x keeps the value it gathered
  EXPECT_EQ(x.link, nullptr);
  ASSERT_NE(x.indexList, nullptr);
  // The index list object remains after the write-back, but it is emptied. A non-null indexList
  // therefore does not mean that x is still an alias.
  EXPECT_EQ(x.indexList->count, 0);

  x = 6;  // now plain
  EXPECT_TRUE(IsNumeric(a, 2, 2, {1, 5, 3, 4}));
  EXPECT_TRUE(IsNumeric(x, 1, 1, {6}));
}

TEST(Assignment, SubscriptingAnAliasChangesOnlyTheAlias) {
  _mwArray a = Mat({{1, 2}, {3, 4}});
  _mwArray x;
  x = a.Subscript(1, 2);
  // The new reference names x as its owner, not a, so the write stops at x.
  x.Subscript(1) = 5;
  EXPECT_TRUE(IsNumeric(x, 1, 1, {5}));
  EXPECT_TRUE(IsNumeric(a, 2, 2, {1, 2, 3, 4}));
}

TEST(Assignment, LaterChangesOfTheOwnerDoNotShowThroughAnAlias) {
  _mwArray a = Row({1, 2, 3});
  _mwArray x;
  x = a.Subscript(Row({1, 2}));
  // x gathered 1 and 2 when it was assigned, so this 10 is not seen through it. The link still
  // works in the other direction: assigning to x overwrites both positions in a, including the 10.
  a.Subscript(1) = 10;
  EXPECT_TRUE(IsNumeric(x, 1, 2, {1, 2}));
  x = Row({7, 8});
  EXPECT_TRUE(IsNumeric(a, 1, 3, {7, 8, 3}));
}

// A reference may outlive the array it refers to: a whole assignment
// through it must then not reach the freed owner.
_mwArray SubscriptOfLocal() {
  // Six elements put the storage in a heap block that is gone once the function returns.
  _mwArray local = Row({1, 2, 3, 4, 5, 6});
  return local.Subscript(2);
}

TEST(Assignment, ReferenceOutlivingItsOwnerBecomesPlain) {
  _mwArray x;
  x = SubscriptOfLocal();
  ASSERT_NE(x.link, nullptr);
  // The link outlives the array, but its owner pointer has been cleared. The assignment that
  // follows finds no owner and stores the value in x itself.
  EXPECT_EQ(x.link->owner, nullptr);
  x = Row({9, 9});
  EXPECT_TRUE(IsNumeric(x, 1, 2, {9, 9}));

  // Here y is initialised from the returned reference rather than assigned, so the path without
  // the earlier copy is covered too.
  _mwArray y = SubscriptOfLocal();
  y = MakeEmptyArray();
  EXPECT_TRUE(y.IsEmpty());

  // The same through an owner that goes out of scope after the copy.
  _mwArray z;
  {
    _mwArray owner = Row({1, 2, 3});
    z = owner.Subscript(3);
  }
  z = 4;
  EXPECT_TRUE(IsNumeric(z, 1, 1, {4}));
}

TEST(Assignment, ReferenceToACellElementThatIsReplaced) {
  _mwArray c(1, 2, 2);
  c.SetCellElement(0, Row({1, 2, 3}));
  _mwArray x;
  // The owner of this reference is the element inside c, not c itself, so replacing that element
  // has to clear the link as well.
  x = c.Cells()[0].Subscript(2);
  c.Subscript(3) = 1;  // grows c: its old elements are destroyed
  x = 7;
  EXPECT_TRUE(IsNumeric(x, 1, 1, {7}));
  EXPECT_TRUE(IsNumeric(c.CellAt(0), 1, 3, {1, 2, 3}));
}

// The value on the right is itself a fresh reference. Writing it into a copies the 6 and also
// hands a the link to b, although a was assigned through a subscript.
TEST(Assignment, OwnerTakesOverAFreshLinkOfTheValue) {
  _mwArray a = Row({1, 2, 3});
  _mwArray b = Row({4, 5, 6});
  a.Subscript(1) = b.Subscript(3);
  EXPECT_TRUE(IsNumeric(a, 1, 3, {6, 2, 3}));
  ASSERT_NE(a.link, nullptr);
  EXPECT_EQ(a.link->owner, &b);
}

TEST(Assignment, InvalidWriteBacksRaise) {
  // Subscripts below 1.
  _mwArray a = Row({1, 2, 3});
  // A subscript below 1 has no element to map to. The check comes before anything is stored, so a
  // is unchanged after both failures.
  EXPECT_TRUE(RaisesArrayError([&] { a.Subscript(0) = 5; }));
  EXPECT_TRUE(RaisesArrayError([&] { a.Subscript(1, -1) = 5; }));
  EXPECT_TRUE(IsNumeric(a, 1, 3, {1, 2, 3}));
  // A value with fewer elements than the positions.
  EXPECT_TRUE(RaisesArrayError([&] { a.Subscript(Row({1, 2, 3})) = Row({8, 9}); }));
  EXPECT_TRUE(IsNumeric(a, 1, 3, {1, 2, 3}));
  // An owner replaced by a smaller array after the reference was made.
  _mwArray x;
  // x remembers position 3, but a then shrinks to one element. Writing back through x raises
  // instead of growing a, unlike a direct a.Subscript(3) assignment.
  x = a.Subscript(3);
  a = Row({1});
  EXPECT_TRUE(RaisesArrayError([&] { x = 4; }));
  EXPECT_TRUE(IsNumeric(a, 1, 1, {1}));
  // A colon as owner cannot grow.
  _mwArray c = colon();
  EXPECT_TRUE(RaisesArrayError([&] { c.Subscript(2) = 1; }));
}

TEST(Assignment, ReferenceStoredInsideItsOwnerDoesNotRecurse) {
  _mwArray c(1, 2, 2);
  // Puts a reference to c into an element of c. A write to that position must not follow the
  // stored link back into c, or the assignment would call itself without end.
  c.CellSubscript(1) = c.Subscript(1);
  c.Subscript(1) = 7;
  ASSERT_EQ(c.type, mwTypeCell);
  EXPECT_TRUE(IsNumeric(c.CellAt(0), 1, 1, {7}));
}

// The source and the owner are the same array. For the reversed list, copying in place would first
// put 1 into position 3 and later read that 1 for position 1, giving 1 2 1. The expected 3 2 1
// needs the values as they were before the write.
TEST(Assignment, SelfAssignmentThroughReference) {
  _mwArray a = Row({1, 2, 3});
  _mwArray x;
  x = a.Subscript(Row({1, 2, 3}));
  x = a;
  EXPECT_TRUE(IsNumeric(a, 1, 3, {1, 2, 3}));
  a.Subscript(Row({3, 2, 1})) = a;
  EXPECT_TRUE(IsNumeric(a, 1, 3, {3, 2, 1}));
}

// Both overloads count from 0, so index 1 and the pair (0, 1) mean the same element of a 1 x 2
// cell. The second call replaces the first value together with its type.
TEST(Assignment, SetCellElementUsesTheAssignmentRule) {
  _mwArray c(1, 2, 2);
  c.SetCellElement(1, Row({1, 2}));
  EXPECT_TRUE(IsNumeric(c.CellAt(1), 1, 2, {1, 2}));
  c.SetCellElement(0, 1, _mwArray("q"));
  EXPECT_EQ(CharRows(c.CellAt(1)), std::vector<std::string>{"q"});
}

}  // namespace
