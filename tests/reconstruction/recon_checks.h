// Shared checks of the reconstruction tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "arraylib/mw_array.h"
#include "foundation/error_model.h"
#include "support/job_reset.h"

namespace recon_test {

// True when f raises CoreException 44 with "EXCEPTION" in the message
// buffer. The job state is cleared first.
template <typename F>
::testing::AssertionResult RaisesMismatch(F f) {
  qvzep_test::ResetJobState();
  try {
    f();
  } catch (CoreException e) {
    const bool ok = e == ZEP_ERR_FP_MISMATCH && InternalErrorCode == ZEP_ERR_FP_MISMATCH &&
                    std::memcmp(ErrorMessageBuffer, "EXCEPTION", 10) == 0;
    qvzep_test::ResetJobState();
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "raised " << e;
  }
  return ::testing::AssertionFailure() << "nothing raised";
}

// A numeric array of the given shape whose elements, read row by row, lie
// within tol of the expected ones.
inline ::testing::AssertionResult Near(const _mwArray& a, int rows, int cols,
                                       std::initializer_list<float> rowMajor, float tol = 1e-5f) {
  if (a.type != mwTypeNumeric || a.rows != rows || a.cols != cols) {
    return ::testing::AssertionFailure() << "shape " << a.rows << " x " << a.cols << ", type "
                                         << a.type;
  }
  int k = 0;
  for (float v : rowMajor) {
    const int i = k / cols, j = k % cols;
    if (!(std::fabs(a.ElementAt(i, j) - v) <= tol)) {
      return ::testing::AssertionFailure()
             << "(" << i + 1 << ", " << j + 1 << ") = " << a.ElementAt(i, j) << ", expected " << v;
    }
    ++k;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace recon_test
