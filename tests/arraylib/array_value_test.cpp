// The array value: construction, storage, deep copies and link sharing,
// element access, predicates and the constants.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "arraylib/mw_array.h"
#include "arraylib/mw_operators.h"
#include "support/array_builders.h"

using namespace qvzep_test;

namespace {

// Four numeric elements still fit in the array object itself, while a fifth moves them to a
// separate block. Code that changes an element count must therefore expect data to switch between
// the two places.
TEST(ArrayValue, ConstructorsChooseStorageByElementCount) {
  const _mwArray small(2, 2);
  EXPECT_TRUE(IsNumeric(small, 2, 2, {0, 0, 0, 0}));
  EXPECT_EQ(small.data, small.inlineBuffer);
  EXPECT_EQ(small.isInline, 1);

  const _mwArray wide(1, 5);
  EXPECT_TRUE(IsNumeric(wide, 1, 5, {0, 0, 0, 0, 0}));
  EXPECT_NE(wide.data, wide.inlineBuffer);
  EXPECT_EQ(wide.isInline, 0);

  // A zero dimension leaves no storage at all, yet the type stays numeric. Check for emptiness
  // before using data.
  const _mwArray none(0, 3);
  EXPECT_EQ(none.data, nullptr);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(none.type, mwTypeNumeric);
}

// Text goes to the heap even when it is short enough for the inline buffer, as the three
// characters here show. An empty string becomes a 1 x 0 character array, not an array of the empty
// type.
TEST(ArrayValue, TextConstructorUsesHeapWithTerminator) {
  const _mwArray empty("");
  EXPECT_EQ(empty.type, mwTypeChar);
  EXPECT_EQ(empty.rows, 1);
  EXPECT_EQ(empty.cols, 0);
  EXPECT_TRUE(empty.IsEmpty());

  const _mwArray abc("abc");
  EXPECT_EQ(abc.type, mwTypeChar);
  EXPECT_EQ(abc.isInline, 0);
  ASSERT_EQ(abc.cols, 3);
  EXPECT_EQ(abc.ElementAsInt(0), 97);
  EXPECT_EQ(abc.ElementAsInt(2), 99);
  // Index 3 lies one past the last character. The terminator is stored but not counted in cols.
  EXPECT_EQ(abc.Chars()[3], 0);

  // Copies carry the byte after the last code.
  const _mwArray copy(abc);
  EXPECT_EQ(copy.Chars()[3], 0);
  EXPECT_EQ(CharRows(copy), std::vector<std::string>{"abc"});
}

// Input arrays are read down the columns, while IsNumeric lists its expected values row by row.
// For 2 x 3 the input 1 to 6 therefore gives the rows 1 3 5 and 2 4 6.
TEST(ArrayValue, ValueConstructorsAreColumnMajor) {
  const float f[] = {1, 2, 3, 4, 5, 6};
  EXPECT_TRUE(IsNumeric(_mwArray(2, 3, f), 2, 3, {1, 3, 5, 2, 4, 6}));
  const int n[] = {7, 8, 9};
  EXPECT_TRUE(IsNumeric(_mwArray(3, 1, n), 3, 1, {7, 8, 9}));
  EXPECT_TRUE(IsNumeric(_mwArray(2.5f), 1, 1, {2.5f}));
  EXPECT_TRUE(IsNumeric(_mwArray(-4), 1, 1, {-4}));
}

// The third argument selects numeric (0), character (1) or cell (2), and elements start as zeros
// or as empty cells. Other codes raise an error instead of building an array.
TEST(ArrayValue, TypeCodeConstructor) {
  const _mwArray numeric(2, 3, 0);
  EXPECT_TRUE(IsNumeric(numeric, 2, 3, {0, 0, 0, 0, 0, 0}));
  const _mwArray chars(1, 2, 1);
  EXPECT_EQ(chars.type, mwTypeChar);
  EXPECT_EQ(chars.ElementAsInt(1), 0);
  const _mwArray cell(2, 2, 2);
  ASSERT_EQ(cell.type, mwTypeCell);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(cell.Cells()[k].type, mwTypeEmpty);

  for (int code : {-1, 3, 7}) {
    EXPECT_TRUE(RaisesArrayError([&] { _mwArray bad(2, 2, code); }))
        << "type code " << code;
  }
}

TEST(ArrayValue, ElementReads) {
  _mwArray chars(1, 2, 1);
  chars.SetCharElement(0, 0, 200);
  chars.SetCharElement(0, 1, 'A');
  // The same stored byte reads differently through the two accessors: code 200 is -56 as a signed
  // value (200 - 256), but 200 through ElementAsInt.
  EXPECT_EQ(chars.ElementAt(0), -56.0f);
  EXPECT_EQ(chars.ElementAsInt(0), 200);
  EXPECT_EQ(chars.ElementAt(0, 1), 65.0f);

  const _mwArray numbers = Row({300.7f, -1.0f, 65.9f});
  // The fraction is dropped first and then only the low eight bits are kept: 300.7 becomes 300,
  // then 44. In the same way -1 becomes 255.
  EXPECT_EQ(numbers.ElementAsInt(0), 300 & 0xFF);
  EXPECT_EQ(numbers.ElementAsInt(1), 255);
  EXPECT_EQ(numbers.ElementAsInt(2), 65);

  // ScalarValue accepts larger arrays and returns their first element. An empty numeric array
  // gives 0 rather than an error, but cells, the not-supplied marker and a colon raise.
  EXPECT_EQ(Mat({{7, 8, 9}, {1, 2, 3}}).ScalarValue(), 7.0f);
  EXPECT_EQ(_mwArray(0, 0).ScalarValue(), 0.0f);

  _mwArray colonArray = colon();
  const _mwArray cell(1, 1, 2);
  const _mwArray* bads[] = {&cell, &mwNotSupplied, &colonArray};
  for (const _mwArray* bad : bads) {
    EXPECT_TRUE(RaisesArrayError([&] { bad->ScalarValue(); })) << "type " << bad->type;
  }
  // Size takes a dimension number counted from 1, and only two dimensions exist.
  EXPECT_TRUE(RaisesArrayError([&] { numbers.Size(3); }));
  EXPECT_EQ(numbers.Size(1), 1);
  EXPECT_EQ(numbers.Size(2), 3);
  EXPECT_EQ(numbers.Numel(), 3);
}

// Comparisons with NaN are false, so a NaN after the first element is skipped. A NaN in first
// place stays the maximum, because 5 > NaN is false too.
TEST(ArrayValue, MaxElementReplacesOnlyOnStrictlyGreater) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Row({1, nan, 3}).MaxElement(), 3.0f);
  EXPECT_TRUE(std::isnan(Row({nan, 5}).MaxElement()));
  EXPECT_EQ(Row({-2, -7}).MaxElement(), -2.0f);
}

TEST(ArrayValue, PredicatesFollowTheEmptinessRule) {
  // A default array has the empty type. Giving it a 3 x 2 shape must not make it count as filled,
  // so the predicates cannot rely on the dimensions alone.
  _mwArray typeZeroWithShape;
  typeZeroWithShape.rows = 3;
  typeZeroWithShape.cols = 2;
  // The colon is a character array to these predicates and counts as non-scalar, so code that
  // treats it as a subscript has to tell it apart from ordinary text.
  const _mwArray colonArray = colon();
  const _mwArray cell(1, 1, 2);

  struct Case {
    const char* name;
    const _mwArray* a;
    bool empty, scalar, nonScalar, isChar;
  };
  const _mwArray numeric(2, 2);
  const _mwArray zeroRows(0, 4);
  const _mwArray text("ab");
  const Case cases[] = {
      {"colon", &colonArray, false, false, true, true},
      {"type 0 with shape", &typeZeroWithShape, true, false, false, false},
      {"1 x 1 cell", &cell, false, true, false, false},
      {"2 x 2 numeric", &numeric, false, false, true, false},
      {"0 x 4 numeric", &zeroRows, true, false, false, false},
      {"text", &text, false, false, true, true},
      {"not supplied", &mwNotSupplied, true, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a->IsEmpty(), c.empty) << c.name;
    EXPECT_EQ(c.a->IsScalar(), c.scalar) << c.name;
    EXPECT_EQ(c.a->IsNonScalar(), c.nonScalar) << c.name;
    EXPECT_EQ(c.a->IsChar(), c.isChar) << c.name;
  }
  EXPECT_TRUE(mwNotSupplied.IsNotSupplied());
  EXPECT_TRUE(cell.IsCell());
  EXPECT_TRUE(numeric.IsNumeric());
}

TEST(ArrayValue, Constants) {
  EXPECT_EQ(mwNotSupplied.type, mwTypeNotSupplied);
  EXPECT_EQ(mwReserved5.type, mwTypeReserved5);
  EXPECT_EQ(mwReserved6.type, mwTypeReserved6);
  EXPECT_EQ(mwEmptyArray.type, mwTypeEmpty);
  EXPECT_EQ(mwZero.ScalarValue(), 0.0f);
  EXPECT_EQ(mwOne.ScalarValue(), 1.0f);
  // These constants carry only a type. They report inline storage although data is null, so
  // isInline alone does not mean that there are elements to read.
  const _mwArray* tagOnly[] = {&mwNotSupplied, &mwReserved5, &mwReserved6, &mwEmptyArray};
  for (const _mwArray* c : tagOnly) {
    EXPECT_EQ(c->rows, 0);
    EXPECT_EQ(c->cols, 0);
    EXPECT_EQ(c->data, nullptr);
    EXPECT_EQ(c->link, nullptr);
    EXPECT_EQ(c->isInline, 1);
  }
  EXPECT_EQ(mwOne.data, mwOne.inlineBuffer);
}

// Covers a scalar, text, an unset element and a cell inside a cell, since the copy has to recurse
// through each level.
TEST(ArrayValue, CellCopyIsDeepAndIndependent) {
  _mwArray source(2, 2, 2);
  source.SetCellElement(0, _mwArray(3.0f));
  source.SetCellElement(1, _mwArray("text"));
  _mwArray nested(1, 2, 2);
  nested.SetCellElement(1, Row({1, 2, 3, 4, 5}));
  source.SetCellElement(3, nested);

  _mwArray copy(source);
  ASSERT_EQ(copy.type, mwTypeCell);
  EXPECT_TRUE(IsNumeric(copy.CellAt(0), 1, 1, {3}));
  EXPECT_EQ(CharRows(copy.CellAt(1)), std::vector<std::string>{"text"});
  EXPECT_EQ(copy.CellAt(2).type, mwTypeEmpty);
  EXPECT_TRUE(IsNumeric(copy.CellAt(3).CellAt(1), 1, 5, {1, 2, 3, 4, 5}));

  // Writes two levels down in the copy. If the nested cells were shared, the 99 would show up in
  // source as well.
  copy.Cells()[3].Cells()[1].SetFloatElement(0, 99.0f);
  copy.SetCellElement(0, _mwArray(-1.0f));
  EXPECT_TRUE(IsNumeric(source.CellAt(0), 1, 1, {3}));
  EXPECT_TRUE(IsNumeric(source.CellAt(3).CellAt(1), 1, 5, {1, 2, 3, 4, 5}));
}

// The not-supplied marker is copied as a bare type and replaces the old value of dst. A reserved
// type that claims a 1 x 1 shape has no elements to copy, so it raises.
TEST(ArrayValue, CopyOfTypesWithoutStorage) {
  _mwArray dst(3.0f);
  CopyArray(dst, mwNotSupplied);
  EXPECT_EQ(dst.type, mwTypeNotSupplied);

  _mwArray reserved;
  reserved.type = mwTypeReserved5;
  reserved.rows = 1;
  reserved.cols = 1;
  EXPECT_TRUE(RaisesArrayError([&] { CopyArray(dst, reserved); }));
}

// The fresh flag lives in the shared link, so the first copy clears it for the original reference
// too. The second copy then sees a link that is no longer fresh and becomes a plain value. This is
// how a variable assigned from a subscript becomes an alias while later copies of it do not.
TEST(ArrayValue, FirstCopyOfFreshReferenceTakesTheLink) {
  _mwArray owner = Row({1, 2, 3});
  {
    _mwArray reference = owner.Subscript(_mwArray(2));
    ASSERT_NE(reference.link, nullptr);
    EXPECT_TRUE(reference.link->fresh);

    _mwArray first(reference);
    EXPECT_EQ(first.link, reference.link);
    EXPECT_EQ(first.link->refCount, 2);
    EXPECT_FALSE(first.link->fresh);
    ASSERT_NE(first.indexList, nullptr);
    EXPECT_EQ(first.indexList->count, 1);
    // Subscript 2 is kept as the zero-based index 1.
    EXPECT_EQ(first.indexList->indices[0], 1);

    _mwArray second(reference);
    EXPECT_EQ(second.link, nullptr);
    EXPECT_EQ(second.braced, 0);
  }
  // The owner never holds the reference's link.
  EXPECT_EQ(owner.link, nullptr);
  EXPECT_EQ(owner.namedBy, nullptr);
}

// Five elements live in a heap block. Releasing the destination before reading the source would
// lose them, because both are the same array.
TEST(ArrayValue, CopyIntoItselfKeepsTheValue) {
  _mwArray a = Row({1, 2, 3, 4, 5});
  const _mwArray& same = a;
  a = same;
  EXPECT_TRUE(IsNumeric(a, 1, 5, {1, 2, 3, 4, 5}));
}

TEST(ArrayValue, CopyFromAnElementOfTheDestination) {
  _mwArray cell(1, 2, 2);
  cell.SetCellElement(1, Row({4, 5, 6, 7, 8}));
  // The source is owned by the destination, so the old cells must outlive the copy. Destroying
  // them first would leave nothing valid to read.
  CopyArray(cell, cell.Cells()[1]);
  EXPECT_TRUE(IsNumeric(cell, 1, 5, {4, 5, 6, 7, 8}));
}

TEST(ArrayValue, ReleaseKeepsNothing) {
  _mwArray a = Row({1, 2, 3, 4, 5, 6});
  a.Release();
  EXPECT_EQ(a.type, mwTypeEmpty);
  EXPECT_EQ(a.rows, 0);
  EXPECT_EQ(a.cols, 0);
  EXPECT_EQ(a.data, nullptr);
}

#ifdef QVZEP_POOL_POISONING
// Under the sanitizer the inline bytes past a small array's elements are out
// of bounds, as the bytes past a block are, whichever way the array got them.
TEST(ArrayValueDeathTest, BytePastTheElementsOfASmallArrayIsReported) {
  struct Case {
    const char* what;
    std::function<_mwArray()> make;
    // Two characters need 3 bytes with their terminator, while two floats need 8 and have none.
    size_t usedBytes;  // elements, and a character array's terminator
  };
  const Case cases[] = {
      {"a scalar", [] { return _mwArray(2.0f); }, 4},
      {"a copy of a 1 x 3", [] { return _mwArray(Row({1, 2, 3})); }, 12},
      {"two characters", [] { return _mwArray(1, 2, 1); }, 3},
      {"grown from 1 to 3 by a reference", [] {
         _mwArray a(1.0f);
         a.Subscript(3) = 7;
         return a;
       },
       12},
      {"shortened from 6 to 2 by a deletion", [] {
         // The six elements start in a heap block. Deleting columns 1 to 4 leaves two, which must
         // move back inline with only 8 bytes usable.
         _mwArray a = Row({1, 2, 3, 4, 5, 6});
         a.Subscript(colon(), Row({1, 2, 3, 4})) = MakeEmptyArray();
         return a;
       },
       8},
      {"made again small after a block", [] {
         _mwArray a = Row({1, 2, 3, 4, 5, 6});
         a.Init(1, 1, mwTypeNumeric);
         return a;
       },
       4},
  };
  // The storage checks run inside the death statement. A case with the wrong layout ends in a
  // plain abort, not in a reported write, so it does not pass as the expected sanitizer error.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DEATH(
        {
          const _mwArray a = c.make();
          if (a.data != a.inlineBuffer || a.InlineBytesInUse() != c.usedBytes) std::abort();
          volatile unsigned char* bytes = static_cast<unsigned char*>(a.data);
          bytes[c.usedBytes - 1] = bytes[0];  // the last byte in use is usable
          bytes[c.usedBytes] = 1;
        },
        // A byte in the granule of the last element is reported as an
        // unknown crash, one in a later granule as a use after poison.
        "ERROR: AddressSanitizer");
  }
}

// A scalar has only 4 of its inline bytes open. Growing to four elements must open the rest, or
// the writes to the slots and the copy below would be reported. The assertion on data makes sure
// that the array really stayed inline.
TEST(ArrayValueDeathTest, InlineBytesAreUsableAgainWhenTheArrayGrows) {
  _mwArray a(1.0f);
  a.Subscript(4) = 7;
  ASSERT_EQ(a.data, a.inlineBuffer);
  volatile float* slots = a.Floats();
  for (int k = 0; k < 4; ++k) slots[k] = 2.0f;
  const _mwArray copy(a);
  EXPECT_TRUE(IsNumeric(copy, 1, 4, {2, 2, 2, 2}));
}
#endif

}  // namespace
