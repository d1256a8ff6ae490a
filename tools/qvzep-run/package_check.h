// What qvzep-run tells about a data package when a job fails for want of a
// data file: the library reads only stored (uncompressed) package entries.
#pragma once

#include <string>

struct PackageEntryCounts {
  bool readable = false;  // a ZIP directory was found and read whole
  int entries = 0;
  int compressed = 0;     // entries whose method is not "stored"
};

// Reads the central directory of the ZIP file at path. Every count, offset
// and size is checked against the file before use.
PackageEntryCounts CountPackageEntries(const std::string& path);
