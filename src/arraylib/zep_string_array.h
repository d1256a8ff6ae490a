// ZEPStringArray: an ordered list of tags, and ZEPStringArrayList: a list of
// tag lists.
//
// A tag list converts to and from arrays in two forms: a character matrix
// with one tag per row, or a cell row with one character row per tag. The
// list remembers the form it was last filled from and converts back into it.
#pragma once

#include <cstdint>

#include "arraylib/mw_array.h"
#include "arraylib/zep_string.h"
#include "foundation/small_block_pool.h"

class ZEPStringArray : public PoolObject {
 public:
  ZEPStringArray();
  explicit ZEPStringArray(const _mwArray& array);
  ZEPStringArray(const ZEPStringArray& other);
  ZEPStringArray& operator=(const ZEPStringArray& other) {
    Copy(other);
    return *this;
  }
  virtual ~ZEPStringArray();

  // Releases the tags; the form flag stays.
  void Clear();
  // n empty tags (none for n <= 0).
  void Resize(int32_t n);
  // The tags and the form flag of other.
  void Copy(const ZEPStringArray& other);
  // Adds a tag at the end, growing the storage 4, 8, 16, ...
  void Append(const ZEPString& tag);
  // Index of the first equal tag, -1 when there is none.
  int32_t Find(const ZEPString& tag) const;
  // Find with the tag cut at its first blank.
  int32_t FindTrimmed(const ZEPString& tag) const;

  // From a character matrix (one tag a row, trailing blanks dropped) or from
  // any other array taken as a cell row of character rows.
  void Assign(const _mwArray& array);
  // Back into the form the list came from: a character matrix as wide as
  // the first tag, or a 1 x count cell row.
  void AssignToCharArray(_mwArray& array) const;
  _mwArray ToCharArray() const;

  ZEPString& operator[](int32_t i) { return items[i]; }
  const ZEPString& operator[](int32_t i) const { return items[i]; }

  ZEPString* items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  bool fromCharMatrix = false;
};

class ZEPStringArrayList : public PoolObject {
 public:
  ZEPStringArrayList();
  explicit ZEPStringArrayList(const _mwArray& array);
  ZEPStringArrayList(const ZEPStringArrayList& other);
  ZEPStringArrayList& operator=(const ZEPStringArrayList& other) {
    Copy(other);
    return *this;
  }
  ~ZEPStringArrayList();

  // Destroys every list.
  void Clear();
  // n new empty lists.
  void Resize(int32_t n);
  ZEPStringArray& At(int32_t i) { return *items[i]; }
  const ZEPStringArray& At(int32_t i) const { return *items[i]; }
  void SetAt(int32_t i, const ZEPStringArray& list);
  // Adds a copy of list at the end.
  void Append(const ZEPStringArray& list);
  void Copy(const ZEPStringArrayList& other);
  // A 0 x 0 array empties the list; otherwise one list per column, each
  // from the content of that element.
  void Assign(const _mwArray& array);

  ZEPStringArray** items = nullptr;
  int32_t count = 0;
};
