// Tag lists and lists of tag lists.
#include "arraylib/zep_string_array.h"

#include <cstring>

#include "arraylib/mw_operators.h"

// --- ZEPStringArray -------------------------------------------------------------------
ZEPStringArray::ZEPStringArray() = default;

ZEPStringArray::ZEPStringArray(const _mwArray& array) { Assign(array); }

ZEPStringArray::ZEPStringArray(const ZEPStringArray& other) : PoolObject() { Copy(other); }

ZEPStringArray::~ZEPStringArray() { delete[] items; }

// fromCharMatrix is left as it was; Assign and Copy set it themselves.
void ZEPStringArray::Clear() {
  delete[] items;
  items = nullptr;
  count = 0;
  capacity = 0;
}

// The old tags are discarded, not carried over. If the allocation fails, the list stays empty with
// count 0.
void ZEPStringArray::Resize(int32_t n) {
  Clear();
  if (n <= 0) return;
  items = new ZEPString[static_cast<size_t>(n)];
  if (!items) return;
  count = n;
  capacity = n;
}

void ZEPStringArray::Copy(const ZEPStringArray& other) {
  // Resize would free the very tags to be copied if both were the same list.
  if (&other == this) return;
  Resize(other.count);
  // The bytes are copied as they are, since the copy constructor of ZEPString would cut a tag at
  // its first blank.
  for (int32_t i = 0; i < count; ++i) items[i].CopyBytesFrom(other.items[i]);
  fromCharMatrix = other.fromCharMatrix;
}

void ZEPStringArray::Append(const ZEPString& tag) {
  if (capacity <= 0) {
    delete[] items;
    items = new ZEPString[4];
    if (!items) return;
    capacity = 4;
    count = 0;
  }
  // Capacity doubles, 4 to 8 to 16, or from 3 to 6 after Resize(3). A failed allocation leaves the
  // list unchanged.
  if (count >= capacity) {
    ZEPString* grown = new ZEPString[static_cast<size_t>(capacity) * 2];
    if (!grown) return;
    for (int32_t i = 0; i < count; ++i) grown[i].CopyBytesFrom(items[i]);
    delete[] items;
    items = grown;
    capacity *= 2;
  }
  items[count++].CopyBytesFrom(tag);
}

int32_t ZEPStringArray::Find(const ZEPString& tag) const {
  for (int32_t i = 0; i < count; ++i) {
    if (items[i].Equals(tag)) return i;
  }
  return -1;
}

// Only the sought tag is trimmed: "FT  " finds a stored "FT", but not a stored "FT  ".
int32_t ZEPStringArray::FindTrimmed(const ZEPString& tag) const {
  const ZEPString trimmed(tag);
  return Find(trimmed);
}

void ZEPStringArray::Assign(const _mwArray& array) {
  if (array.IsChar()) {
    // Remembered so that AssignToCharArray writes the same form back, a character matrix or a cell
    // row.
    fromCharMatrix = true;
    Resize(array.rows);
    // One row buffer serves all rows; it starts as four blanks.
    _mwArray row("    ");
    for (int32_t i = 1; i <= count; ++i) {
      // Each row overwrites the same columns, so nothing of the previous row remains. With 2
      // columns, places 3 and 4 stay blank and are trimmed; with 6, the buffer grows but only four
      // characters are used.
      for (int32_t j = 1; j <= array.cols; ++j) row.Subscript(j) = array.Extract(i, j);
      items[i - 1].SetFromCharRow(row);
    }
    return;
  }
  fromCharMatrix = false;
  if (array.rows == 0 && array.cols == 0) {
    Clear();
    return;
  }
  // One tag is taken for each column of the cell array, by linear index.
  Resize(array.cols);
  for (int32_t i = 1; i <= count; ++i) items[i - 1].SetFromCharRow(array.ExtractContents(i));
}

void ZEPStringArray::AssignToCharArray(_mwArray& array) const {
  array = MakeEmptyArray();
  if (!fromCharMatrix) {
    // Starting from an empty array, each write to column cols + 1 adds one cell, giving a 1 x
    // count row.
    for (int32_t i = 0; i < count; ++i) array.CellSubscript(array.cols + 1) = items[i].ToCharArray();
    return;
  }
  // The first tag sets the width of every row: "FT" followed by "EAR1" gives the rows "FT" and
  // "EA".
  const int32_t width = count > 0 ? static_cast<int32_t>(std::strlen(items[0].Text())) : 0;
  if (width == 0) {
    // Nothing to write: a count x 0 character array.
    array = _mwArray(count, 0, 1);
    return;
  }
  // Writing the last element first sizes the whole matrix at once, so the loop below needs no
  // growth.
  array.Subscript(count, width) = _mwArray(" ");
  for (int32_t r = 0; r < count; ++r) {
    for (int32_t c = 0; c < width; ++c) {
      // Past the end of a shorter tag its zero bytes are stored as code 0.
      _mwArray character(1, 1, 1);
      // The unsigned cast keeps codes above 127 from turning negative.
      character.SetCharElement(0, 0, static_cast<unsigned char>(items[r].Text()[c]));
      array.Subscript(r + 1, c + 1) = character;
    }
  }
}

_mwArray ZEPStringArray::ToCharArray() const {
  _mwArray array;
  AssignToCharArray(array);
  return array;
}

// --- ZEPStringArrayList -----------------------------------------------------------------
ZEPStringArrayList::ZEPStringArrayList() = default;

ZEPStringArrayList::ZEPStringArrayList(const _mwArray& array) { Assign(array); }

ZEPStringArrayList::ZEPStringArrayList(const ZEPStringArrayList& other) : PoolObject() {
  Copy(other);
}

ZEPStringArrayList::~ZEPStringArrayList() { Clear(); }

void ZEPStringArrayList::Clear() {
  // The list owns its tag lists, so each is deleted before the table that points to them.
  for (int32_t i = 0; i < count; ++i) delete items[i];
  PoolDeleteArray(items);
  items = nullptr;
  count = 0;
}

void ZEPStringArrayList::Resize(int32_t n) {
  Clear();
  if (n <= 0) return;
  items = PoolNewArray<ZEPStringArray*>(static_cast<size_t>(n));
  if (!items) return;
  for (int32_t i = 0; i < n; ++i) {
    items[i] = new ZEPStringArray;
    if (!items[i]) {
      // Only the lists made so far are counted, so Clear never touches the unset entries behind
      // them.
      count = i;
      return;
    }
  }
  count = n;
}

// i must lie in 0 to count - 1; the existing list is overwritten in place.
void ZEPStringArrayList::SetAt(int32_t i, const ZEPStringArray& list) { items[i]->Copy(list); }

void ZEPStringArrayList::Append(const ZEPStringArray& list) {
  ZEPStringArray** table = PoolNewArray<ZEPStringArray*>(static_cast<size_t>(count) + 1);
  if (!table) return;
  // Both allocations come before the old table is released, so a failure leaves the list as it
  // was. Existing tag lists move over by pointer; only the new one is copied.
  ZEPStringArray* copy = new ZEPStringArray(list);
  if (!copy) {
    PoolDeleteArray(table);
    return;
  }
  for (int32_t i = 0; i < count; ++i) table[i] = items[i];
  PoolDeleteArray(items);
  items = table;
  items[count++] = copy;
}

void ZEPStringArrayList::Copy(const ZEPStringArrayList& other) {
  if (&other == this) return;
  Resize(other.count);
  for (int32_t i = 0; i < count; ++i) items[i]->Copy(*other.items[i]);
}

void ZEPStringArrayList::Assign(const _mwArray& array) {
  if (array.rows == 0 && array.cols == 0) {
    Clear();
    return;
  }
  Resize(array.cols);
  // Each cell's content goes to ZEPStringArray's Assign, so character matrices and cells of tags
  // may be mixed in one list.
  for (int32_t i = 1; i <= count; ++i) items[i - 1]->Assign(array.ExtractContents(i));
}
