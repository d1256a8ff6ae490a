// 4-character tags.
#include "arraylib/zep_string.h"

#include <cstring>

namespace {

// Element linearIndex (1-based) read through the read-only Extract, as an
// 8-bit code (a number truncated toward zero).
char CharacterAt(const _mwArray& array, int linearIndex) {
  return static_cast<char>(array.Extract(_mwArray(linearIndex)).ElementAsInt(0));
}

// Columns are counted, not elements, so a 3 x 1 array supplies one character.
int LeadingCharacters(const _mwArray& array) { return array.cols < 4 ? array.cols : 4; }

}  // namespace

ZEPString::ZEPString() { std::memset(text_, 0, sizeof(text_)); }

ZEPString::ZEPString(const _mwArray& array) : ZEPString() {
  const int n = LeadingCharacters(array);
  for (int i = 1; i <= n; ++i) text_[i - 1] = CharacterAt(array, i);
}

// A copy can differ from its source: "FT  " becomes "FT". Assignment and CopyBytesFrom keep the
// blanks. With a leading blank the length passed to Set is 0, which means the whole text.
ZEPString::ZEPString(const ZEPString& other) : ZEPString() {
  const char* blank = std::strchr(other.text_, ' ');
  if (blank) {
    Set(other.text_, static_cast<int>(blank - other.text_));
  } else {
    CopyBytesFrom(other);
  }
}

ZEPString::~ZEPString() = default;

void ZEPString::Set(const char* text, int length) {
  // Cleared before text is read, so text must not point into this tag.
  std::memset(text_, 0, sizeof(text_));
  if (!text) return;
  if (length == 0) length = static_cast<int>(std::strlen(text));
  const int n = length < 4 ? length : 4;
  // Never past the end of the text.
  for (int i = 0; i < n && text[i] != '\0'; ++i) text_[i] = text[i];
}

void ZEPString::SetFromCharRow(const _mwArray& array) {
  std::memset(text_, 0, sizeof(text_));
  bool skipping = true;
  // Walking backward drops blanks only until the first other character, so "A B " keeps its inner
  // blank. Characters after the fourth are not looked at.
  for (int k = LeadingCharacters(array); k >= 1; --k) {
    const char c = CharacterAt(array, k);
    if (skipping && c == ' ') continue;
    skipping = false;
    text_[k - 1] = c;
  }
}

void ZEPString::AssignToCharArray(_mwArray& array) const { array = _mwArray(text_); }

_mwArray ZEPString::ToCharArray() const {
  _mwArray array;
  AssignToCharArray(array);
  return array;
}

bool ZEPString::Equals(const ZEPString& other) const {
  return std::memcmp(text_, other.text_, 4) == 0;
}

void ZEPString::CopyBytesFrom(const ZEPString& other) {
  std::memcpy(text_, other.text_, sizeof(text_));
}
