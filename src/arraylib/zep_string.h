// ZEPString: a 4-character tag ("FT  ", "EAR1", "JW12", ...) naming a
// feature point or curve.
//
// The text holds at most 4 characters followed by zero bytes; bytes 4 to 7
// are always zero. Two tags are equal when their first four bytes are, so
// "FT" (F, T, 0, 0) and "FT  " (F, T, blank, blank) differ.
#pragma once

#include "arraylib/mw_array.h"
#include "foundation/small_block_pool.h"

class ZEPString : public PoolObject {
 public:
  // The empty tag: 8 zero bytes.
  ZEPString();
  // From a character array: its first (up to 4) elements in linear order.
  explicit ZEPString(const _mwArray& array);
  // The copy ends before the first blank of the text (a text that starts
  // with a blank is copied whole).
  ZEPString(const ZEPString& other);
  ZEPString& operator=(const ZEPString& other) = default;
  virtual ~ZEPString();

  // The first min(length, 4) characters of text (length 0: its whole
  // length); a null text leaves the tag empty.
  void Set(const char* text, int length);
  // The first (up to 4) characters of a character row without its trailing
  // blanks; an all-blank row gives the empty tag.
  void SetFromCharRow(const _mwArray& array);
  // array = the 1 x n character row of the text (by the assignment rule).
  void AssignToCharArray(_mwArray& array) const;
  _mwArray ToCharArray() const;

  // Tag equality: the first four bytes compared as one word.
  bool Equals(const ZEPString& other) const;
  const char* Text() const { return text_; }

  // The 8 text bytes taken over as they are.
  void CopyBytesFrom(const ZEPString& other);

 private:
  char text_[8];
};
