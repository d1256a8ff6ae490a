/*
 * Checks, splits and lower-cases names one byte at a time. The check takes an explicit length,
 * while the other two functions rely on a terminating null.
 */
#include "foundation/data_names.h"

namespace {
bool IsSeparator(char c) { return c == '/' || c == '\\'; }
}  // namespace

bool IsAcceptableDataName(const char* name, size_t length) {
  if (name == nullptr || length == 0 || IsSeparator(name[0])) return false;
  if (length >= 2 && name[1] == ':') return false;  // a drive letter
  if (IsSeparator(name[length - 1])) return false;
  size_t start = 0;
  // Running to i == length also tests the last component. In "a/../b" the separator at 4 ends a
  // component begun at 2, which is refused; "..b" passes.
  for (size_t i = 0; i <= length; ++i) {
    if (i == length || IsSeparator(name[i])) {
      if (i - start == 2 && name[start] == '.' && name[start + 1] == '.') return false;
      start = i + 1;
    }
  }
  return true;
}

const char* BaseName(const char* name) {
  const char* base = name;
  for (const char* p = name; *p != '\0'; ++p) {
    if (IsSeparator(*p)) base = p + 1;
  }
  return base;
}

void LowerCaseAscii(char* text) {
  for (char* p = text; *p != '\0'; ++p) {
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  }
}
