// A table of key/value text pairs read from an identifier-map file, and the
// parser of that file's text form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/small_block_pool.h"

constexpr int kMaxIdentifierPairs = 1000;
constexpr size_t kMaxIdentifierMapBytes = 1048576;
constexpr size_t kMaxIdentifierLineChars = 1023;

// Pairs in file order; a key may appear more than once and the first one
// wins in lookups. Keys and values are owned, zero-terminated texts of at
// most kMaxIdentifierLineChars characters.
class IdentifierTable : public PoolObject {
 public:
  IdentifierTable();
  ~IdentifierTable();
  IdentifierTable(const IdentifierTable&) = delete;
  IdentifierTable& operator=(const IdentifierTable&) = delete;

  int32_t Count() const { return count_; }
  const char* Key(int32_t index) const;
  const char* Value(int32_t index) const;

  // The value of the first pair whose key equals key exactly; null when
  // there is none.
  const char* Find(const char* key) const;

  // Appends a pair, copying both texts (lengths given, no terminator
  // needed). False when the table is full, a text is too long or memory
  // runs out; the table is then unchanged.
  bool Append(const char* key, size_t keyLength, const char* value, size_t valueLength);

  // Releases every text; the table is empty afterwards.
  void Clear();

 private:
  int32_t count_ = 0;
  char* keys_[kMaxIdentifierPairs];
  char* values_[kMaxIdentifierPairs];
};

// Parses the text of an identifier-map file and appends its pairs to table:
//  - the text has 1 to kMaxIdentifierMapBytes bytes;
//  - lines end at a line feed, a zero byte or the end of the text; carriage
//    returns are dropped wherever they stand; a line holds at most 1,023
//    characters;
//  - a line of 3 characters or fewer is skipped, and so is a comment line
//    (first character '#', ';' or a single quote);
//  - in any other line commas count as blanks; the first two words are the
//    key and the value (a line with one word has an empty value, a line
//    without words is skipped); anything after them is ignored.
// A progress checkpoint is passed at the start of every line. Returns false
// when the text is empty or too large, a line is too long, there are more
// than kMaxIdentifierPairs pairs, or memory runs out; pairs appended before
// the failure stay in the table.
bool ParseIdentifierMap(const char* text, size_t size, IdentifierTable& table);
