/*
 * Turns the text of a map file into owned key/value pairs and looks them up by key.
 * ParseIdentifierMap gathers one line at a time in a stack buffer, ParseLine finds the two words
 * in it, and Append stores pool copies, so the table keeps no pointer into the caller's text.
 * Lookups scan in insertion order, which is why the first of several equal keys wins.
 */
#include "api/identifier_table.h"

#include <cstring>

#include "foundation/job_state.h"

namespace {

char* CopyText(const char* text, size_t length) {
  // Even a text of length 0 gets a one-byte block, so null means only that allocation failed.
  char* copy = PoolNewArray<char>(length + 1);
  if (copy == nullptr) return nullptr;
  if (length > 0) std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

bool IsBlank(char c) {
  return c == ' ' || c == ',' || c == '\t' || c == '\v' || c == '\f';
}

bool IsCommentStart(char c) { return c == '#' || c == ';' || c == '\''; }

// Splits one line (carriage returns already removed) into its pair and
// appends it. False only when the table refuses the pair.
bool ParseLine(const char* line, size_t length, IdentifierTable& table) {
  // The comment mark counts only in the first column; after leading blanks it would start a key.
  if (length <= 3 || IsCommentStart(line[0])) return true;
  size_t i = 0;
  while (i < length && IsBlank(line[i])) ++i;
  const size_t keyStart = i;
  while (i < length && !IsBlank(line[i])) ++i;
  const size_t keyLength = i - keyStart;
  if (keyLength == 0) return true;  // nothing but blanks
  while (i < length && IsBlank(line[i])) ++i;
  const size_t valueStart = i;
  while (i < length && !IsBlank(line[i])) ++i;
  // For "12,,abc x" the key is 2 characters from offset 0 and the value 3 from offset 4; "x" is
  // ignored.
  return table.Append(line + keyStart, keyLength, line + valueStart, i - valueStart);
}

}  // namespace

IdentifierTable::IdentifierTable() {
  for (int i = 0; i < kMaxIdentifierPairs; ++i) keys_[i] = values_[i] = nullptr;
}

IdentifierTable::~IdentifierTable() { Clear(); }

const char* IdentifierTable::Key(int32_t index) const {
  return index >= 0 && index < count_ ? keys_[index] : nullptr;
}

const char* IdentifierTable::Value(int32_t index) const {
  return index >= 0 && index < count_ ? values_[index] : nullptr;
}

const char* IdentifierTable::Find(const char* key) const {
  if (key == nullptr) return nullptr;
  for (int32_t i = 0; i < count_; ++i) {
    if (std::strcmp(keys_[i], key) == 0) return values_[i];
  }
  return nullptr;
}

bool IdentifierTable::Append(const char* key, size_t keyLength, const char* value,
                             size_t valueLength) {
  if (count_ >= kMaxIdentifierPairs) return false;
  if (keyLength > kMaxIdentifierLineChars || valueLength > kMaxIdentifierLineChars) return false;
  char* keyCopy = CopyText(key, keyLength);
  char* valueCopy = CopyText(value, valueLength);
  if (keyCopy == nullptr || valueCopy == nullptr) {
    PoolDeleteArray(keyCopy);
    PoolDeleteArray(valueCopy);
    return false;
  }
  // Slots below count_ hold two non-null texts, which Find relies on; count_ therefore rises last.
  keys_[count_] = keyCopy;
  values_[count_] = valueCopy;
  ++count_;
  return true;
}

void IdentifierTable::Clear() {
  for (int32_t i = 0; i < count_; ++i) {
    PoolDeleteArray(keys_[i]);
    PoolDeleteArray(values_[i]);
    keys_[i] = values_[i] = nullptr;
  }
  count_ = 0;
}

bool ParseIdentifierMap(const char* text, size_t size, IdentifierTable& table) {
  if (text == nullptr || size == 0 || size > kMaxIdentifierMapBytes) return false;
  char line[kMaxIdentifierLineChars + 1];
  size_t pos = 0;
  while (pos < size) {
    TickProgress(1);
    size_t length = 0;
    for (; pos < size && text[pos] != '\n' && text[pos] != '\0'; ++pos) {
      if (text[pos] == '\r') continue;
      // Checked before the store and after the carriage-return skip: 1,023 characters plus a
      // carriage return still pass.
      if (length == kMaxIdentifierLineChars) return false;
      line[length++] = text[pos];
    }
    if (pos < size) ++pos;  // the line feed or zero byte
    if (!ParseLine(line, length, table)) return false;
  }
  return true;
}
