// Base of the test suites of trained model files: the files are trained
// once for the suite, and every test gets a fresh data folder to write them
// into.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/file_access.h"
#include "foundation/file_test_util.h"

template <typename Files>
class TrainedFilesTest : public ::testing::Test {
 protected:
  // Runs train(files, error) once; a suite calls it from its SetUpTestSuite.
  template <typename Train>
  static void TrainOnce(Train train) {
    files_ = new Files;
    error_ = new std::string;
    trained_ = train(files_, error_);
  }
  static void TearDownTestSuite() {
    delete files_;
    delete error_;
    files_ = nullptr;
    error_ = nullptr;
  }
  // Fails the test when the training failed; otherwise makes the data
  // folder the library reads.
  void SetUp() override {
    ASSERT_TRUE(trained_) << *error_;
    SetDataDirectory(dir_.path().c_str());
  }

  static Files* files_;
  static bool trained_;
  static std::string* error_;
  qvzep_test::TempDir dir_;
};

template <typename Files>
Files* TrainedFilesTest<Files>::files_ = nullptr;
template <typename Files>
bool TrainedFilesTest<Files>::trained_ = false;
template <typename Files>
std::string* TrainedFilesTest<Files>::error_ = nullptr;
