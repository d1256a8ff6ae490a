// The data location of a job: the host's data path names either a data
// directory (a path ending in '/' or '\') or a ZIP package, whose directory
// part is then the data directory. Data files are looked for in the
// directory on disk first and then in the package.
#pragma once

#include <cstddef>

constexpr size_t kDataPathBufferSize = 4096;  // a data path has at most 4,095 characters

struct DataLocation {
  char directory[kDataPathBufferSize] = {};  // ends in the path's separator
  const char* packagePath = nullptr;         // the whole data path, or null for none
};

// Splits the data path at its last '/' (or, when it has none, its last '\').
// False for a null path, a path longer than 4,095 characters or a path
// without a separator.
bool ResolveDataLocation(const char* dataPath, DataLocation& location);
