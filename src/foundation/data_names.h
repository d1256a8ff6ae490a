// Names that come from data (identifier maps, templates, package entries).
#pragma once

#include <cstddef>

// True for a relative name of a file: not empty, not absolute, no drive
// letter, no ".." component, not ending in a separator. Both '/' and '\\'
// count as separators.
bool IsAcceptableDataName(const char* name, size_t length);

// The text after the last '/' or '\\' (the whole name when it has none).
const char* BaseName(const char* name);

// Maps 'A'..'Z' to 'a'..'z' in place, as the C library does in its default
// locale.
void LowerCaseAscii(char* text);
