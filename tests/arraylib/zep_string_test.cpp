// Tag strings, tag lists and lists of tag lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "arraylib/mw_shape_builtins.h"
#include "arraylib/zep_string.h"
#include "arraylib/zep_string_array.h"
#include "support/array_builders.h"

using namespace qvzep_test;

namespace {

// Length 0 makes Set take the length from the text itself. Trailing blanks stay in the tag, which
// the comparisons of "FT" with "FT  " below depend on.
ZEPString Tag(const char* text) {
  ZEPString tag;
  tag.Set(text, 0);
  return tag;
}

// A copy made by the copy constructor (a prvalue argument would be elided).
ZEPString CopyOf(const ZEPString& tag) { return ZEPString(tag); }

// The explicit length takes in the bytes after the text too, so stale characters behind the first
// zero would show up in a comparison.
std::string Bytes(const ZEPString& tag) { return std::string(tag.Text(), 8); }

// The third constructor argument, 2, makes a cell array; its elements are numbered from 0.
_mwArray CellRow(std::initializer_list<const char*> texts) {
  _mwArray c(1, static_cast<int>(texts.size()), 2);
  int k = 0;
  for (const char* t : texts) c.SetCellElement(k++, _mwArray(t));
  return c;
}

// Each tag is read as a C string and ends at its first zero, so the padding is not compared here;
// Bytes does that.
std::vector<std::string> Tags(const ZEPStringArray& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.count; ++i) out.push_back(list[i].Text());
  return out;
}

TEST(ZEPStringTag, SetAndRowConversions) {
  struct Case {
    const char* name;
    ZEPString tag;
    std::string bytes;
  };
  // The tag starts out full of X, so a short row such as "S1" passes only if the conversion also
  // clears the positions it does not fill.
  auto fromRow = [](const char* row) {
    ZEPString t = Tag("XXXX");
    t.SetFromCharRow(_mwArray(row));
    return t;
  };
  auto set = [](const char* text, int length) {
    ZEPString t;
    t.Set(text, length);
    return t;
  };
  // At most four characters are kept and the rest of the eight bytes is zero. Rows and copies drop
  // trailing blanks but keep a leading one. The expected strings give their length because a plain
  // literal would end at its first zero.
  const Case cases[] = {
      {"Set 5 characters, length 0", set("ABCDE", 0), std::string("ABCD\0\0\0\0", 8)},
      {"Set FT", set("FT", 0), std::string("FT\0\0\0\0\0\0", 8)},
      {"Set with a length", set("EAR1", 2), std::string("EA\0\0\0\0\0\0", 8)},
      {"Set past the text's end", set("A", 4), std::string("A\0\0\0\0\0\0\0", 8)},
      {"Set null", set(nullptr, 3), std::string(8, '\0')},
      {"row FT__", fromRow("FT  "), std::string("FT\0\0\0\0\0\0", 8)},
      {"row _FT_", fromRow(" FT "), std::string(" FT\0\0\0\0\0", 8)},
      {"row of blanks", fromRow("    "), std::string(8, '\0')},
      {"row longer than 4", fromRow("JW12XYZ"), std::string("JW12\0\0\0\0", 8)},
      {"row of 2", fromRow("S1"), std::string("S1\0\0\0\0\0\0", 8)},
      {"from array", ZEPString(_mwArray("ABCDEF")), std::string("ABCD\0\0\0\0", 8)},
      {"from numeric array", ZEPString(Row({70, 84})), std::string("FT\0\0\0\0\0\0", 8)},
      {"copy of S12_", CopyOf(Tag("S12 ")), std::string("S12\0\0\0\0\0", 8)},
      {"copy of FT__", CopyOf(Tag("FT  ")), std::string("FT\0\0\0\0\0\0", 8)},
      {"copy of _FT starts with a blank", CopyOf(Tag(" FT")), std::string(" FT\0\0\0\0\0", 8)},
      {"copy of EAR1", CopyOf(Tag("EAR1")), std::string("EAR1\0\0\0\0", 8)},
  };
  for (const Case& c : cases) EXPECT_EQ(Bytes(c.tag), c.bytes) << c.name;

  EXPECT_FALSE(Tag("FT").Equals(Tag("FT  ")));
  EXPECT_TRUE(Tag("FT").Equals(Tag("FT")));

  const _mwArray text = Tag("EAR1").ToCharArray();
  EXPECT_EQ(text.type, mwTypeChar);
  EXPECT_EQ(CharRows(text), std::vector<std::string>{"EAR1"});
  // The width follows the text, so an empty tag gives no columns rather than four blank ones.
  EXPECT_EQ(Tag("").ToCharArray().cols, 0);
}

TEST(ZEPStringTag, FindAndAppend) {
  ZEPStringArray list;
  list.Append(Tag("FT"));
  EXPECT_EQ(list.capacity, 4);
  // Find compares exactly and so tells "FT" from "FT  "; FindTrimmed ignores the trailing blanks.
  EXPECT_EQ(list.Find(Tag("FT  ")), -1);
  EXPECT_EQ(list.FindTrimmed(Tag("FT  ")), 0);
  EXPECT_EQ(list.Find(Tag("FT")), 0);

  // These three bring the count to 4 and just fill the first allocation; the fifth tag is the one
  // that doubles the capacity to 8.
  for (const char* t : {"A", "B", "C"}) list.Append(Tag(t));
  EXPECT_EQ(list.capacity, 4);
  list.Append(Tag("E"));
  EXPECT_EQ(list.capacity, 8);
  EXPECT_EQ(Tags(list), (std::vector<std::string>{"FT", "A", "B", "C", "E"}));
  EXPECT_EQ(list.Find(Tag("C")), 3);

  ZEPStringArray empty;
  // With no items there is nothing to match, so even an empty tag is not found.
  EXPECT_EQ(empty.Find(Tag("")), -1);
}

TEST(ZEPStringTag, CharacterMatrixRoundTrip) {
  const ZEPStringArray list(chararray(_mwArray("FT  "), _mwArray("EAR1")));
  EXPECT_TRUE(list.fromCharMatrix);
  EXPECT_EQ(Tags(list), (std::vector<std::string>{"FT", "EAR1"}));
  // The width is that of the first tag.
  const _mwArray back = list.ToCharArray();
  EXPECT_EQ(back.type, mwTypeChar);
  // The round trip can lose text: "FT" sets a width of 2, so "EAR1" comes back as "EA".
  EXPECT_EQ(CharRows(back), (std::vector<std::string>{"FT", "EA"}));

  // A shorter later tag leaves zero codes.
  const ZEPStringArray uneven(chararray(_mwArray("EAR1"), _mwArray("FT")));
  const _mwArray wide = uneven.ToCharArray();
  ASSERT_EQ(wide.rows, 2);
  ASSERT_EQ(wide.cols, 4);
  // ElementAsInt counts rows and columns from 0, so (1, 1) is the second character of the second
  // tag.
  EXPECT_EQ(wide.ElementAsInt(1, 1), 'T');
  EXPECT_EQ(wide.ElementAsInt(1, 2), 0);

  // Rows wider than four and narrower than four.
  EXPECT_EQ(Tags(ZEPStringArray(chararray(_mwArray("JW12XY"), _mwArray("S")))),
            (std::vector<std::string>{"JW12", "S"}));
  EXPECT_EQ(Tags(ZEPStringArray(_mwArray("AB"))), std::vector<std::string>{"AB"});
}

TEST(ZEPStringTag, CellRowRoundTrip) {
  const ZEPStringArray list(CellRow({"FT", "EAR1  ", "JW12"}));
  // The flag records which form the tags came from, and ToCharArray uses it to return the same
  // form; in a cell row each tag keeps its own width.
  EXPECT_FALSE(list.fromCharMatrix);
  EXPECT_EQ(Tags(list), (std::vector<std::string>{"FT", "EAR1", "JW12"}));
  const _mwArray back = list.ToCharArray();
  ASSERT_EQ(back.type, mwTypeCell);
  EXPECT_EQ(back.rows, 1);
  ASSERT_EQ(back.cols, 3);
  EXPECT_EQ(CharRows(back.CellAt(0)), std::vector<std::string>{"FT"});
  EXPECT_EQ(CharRows(back.CellAt(2)), std::vector<std::string>{"JW12"});

  ZEPStringArray cleared(CellRow({"A"}));
  cleared.Assign(MakeEmptyArray());
  EXPECT_EQ(cleared.count, 0);
  EXPECT_EQ(cleared.items, nullptr);
  // A list assigned from a typeless empty array converts back to a typeless empty array, not to an
  // empty character matrix.
  EXPECT_EQ(cleared.ToCharArray().type, mwTypeEmpty);
}

TEST(ZEPStringTag, EmptyCharacterListConvertsToEmptyMatrix) {
  // Type 1 makes a character array. With no rows there are no tags, but the form is still
  // remembered, so the result keeps the character type.
  ZEPStringArray list(_mwArray(0, 4, 1));
  EXPECT_TRUE(list.fromCharMatrix);
  EXPECT_EQ(list.count, 0);
  const _mwArray back = list.ToCharArray();
  EXPECT_EQ(back.type, mwTypeChar);
  EXPECT_TRUE(back.IsEmpty());
}

TEST(ZEPStringTag, CopyKeepsTagsAndForm) {
  ZEPStringArray source(chararray(_mwArray("FT"), _mwArray("EAR1")));
  ZEPStringArray copy;
  copy = source;
  EXPECT_TRUE(copy.fromCharMatrix);
  EXPECT_EQ(Tags(copy), Tags(source));
  // The reference is an alias of copy, so the next line is a self-assignment; releasing the old
  // items before reading the source would lose the tags.
  const ZEPStringArray& same = copy;
  copy = same;
  EXPECT_EQ(Tags(copy), Tags(source));
  copy.Resize(0);
  EXPECT_EQ(copy.count, 0);
}

TEST(ZEPStringTag, ListOfLists) {
  // Each inner list keeps its own form, so a character matrix and a cell row can stand side by
  // side.
  _mwArray lists(1, 2, 2);
  lists.SetCellElement(0, chararray(_mwArray("FT"), _mwArray("EAR1")));
  lists.SetCellElement(1, CellRow({"JW12", "S1"}));
  ZEPStringArrayList all(lists);
  ASSERT_EQ(all.count, 2);
  EXPECT_TRUE(all.At(0).fromCharMatrix);
  EXPECT_EQ(Tags(all.At(0)), (std::vector<std::string>{"FT", "EAR1"}));
  EXPECT_FALSE(all.At(1).fromCharMatrix);
  EXPECT_EQ(Tags(all.At(1)), (std::vector<std::string>{"JW12", "S1"}));

  // The argument is an element of the list being extended, so its tags must still be readable if
  // the append moves the storage.
  all.Append(all.At(0));
  ASSERT_EQ(all.count, 3);
  EXPECT_EQ(Tags(all.At(2)), Tags(all.At(0)));
  all.SetAt(0, all.At(1));
  EXPECT_EQ(Tags(all.At(0)), (std::vector<std::string>{"JW12", "S1"}));

  ZEPStringArrayList copy;
  copy = all;
  EXPECT_EQ(copy.count, 3);
  // Element 0 has been overwritten since, yet element 2 still holds the tags appended from it, so
  // the append made a copy of its own.
  EXPECT_EQ(Tags(copy.At(2)), (std::vector<std::string>{"FT", "EAR1"}));

  all.Assign(MakeEmptyArray());
  EXPECT_EQ(all.count, 0);
  EXPECT_EQ(all.items, nullptr);
}

}  // namespace
