// Where a test program finds the sample data set of the build tree. A test
// program whose extra.cmake depends on the sample-data target defines
// QVZEP_SAMPLE_DATA_DIR (ending in '/') and QVZEP_SAMPLE_DATA_PACKAGE; without
// them (tools not built) the tests that need the data skip.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/build_paths.h"

namespace qvzep_test {

inline bool HaveSampleData() {
#ifdef QVZEP_SAMPLE_DATA_DIR
  return true;
#else
  return false;
#endif
}

// The data directory, ending in '/'.
inline std::string SampleDataDir() {
#ifdef QVZEP_SAMPLE_DATA_DIR
  return QVZEP_SAMPLE_DATA_DIR;
#else
  return std::string();
#endif
}

// The package holding the same files.
inline std::string SampleDataPackage() {
#ifdef QVZEP_SAMPLE_DATA_PACKAGE
  return QVZEP_SAMPLE_DATA_PACKAGE;
#else
  return std::string();
#endif
}

// The directory a job takes as its data directory for the package: the
// package path up to and including its last '/'.
inline std::string SampleDataPackageDir() {
  const std::string package = SampleDataPackage();
  return package.substr(0, package.find_last_of('/') + 1);
}

}  // namespace qvzep_test

#define QVZEP_REQUIRE_SAMPLE_DATA()                                         \
  do {                                                                      \
    if (!qvzep_test::HaveSampleData()) GTEST_SKIP() << "no sample data set"; \
  } while (0)
