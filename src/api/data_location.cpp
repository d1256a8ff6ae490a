/*
 * Splits a job's data path into a directory, separator included, and an optional package.
 */
#include "api/data_location.h"

#include <cstring>

bool ResolveDataLocation(const char* dataPath, DataLocation& location) {
  location = DataLocation();
  if (dataPath == nullptr) return false;
  const size_t length = strnlen(dataPath, kDataPathBufferSize);
  if (length >= kDataPathBufferSize) return false;
  const char* separator = std::strrchr(dataPath, '/');
  if (separator == nullptr) separator = std::strrchr(dataPath, '\\');
  if (separator == nullptr) return false;
  const size_t directoryLength = static_cast<size_t>(separator - dataPath) + 1;
  std::memcpy(location.directory, dataPath, directoryLength);
  location.directory[directoryLength] = '\0';
  // For "data/p.zip" the directory takes 5 of 10 characters, so a package is named. The pointer
  // borrows the caller's string, which must outlive the location.
  if (directoryLength < length) location.packagePath = dataPath;
  return true;
}
