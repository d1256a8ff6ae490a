// Tables of builtin calls and their expected results.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/array_builders.h"

namespace qvzep_test {

inline const float kNaN = std::numeric_limits<float>::quiet_NaN();

// What a call gives: a numeric array of a shape and values (row by row; no
// values: only the shape is checked), the empty array [] (type 0, 0 x 0),
// or CoreException 29.
struct Expected {
  enum Kind { kNumeric, kEmptyTag, kRaises } kind;
  int rows = 0;
  int cols = 0;
  std::vector<float> values;
};

inline Expected Numeric(int rows, int cols, std::vector<float> values = {}) {
  return {Expected::kNumeric, rows, cols, std::move(values)};
}
inline Expected EmptyTag() { return {Expected::kEmptyTag, 0, 0, {}}; }
inline Expected Raises() { return {Expected::kRaises, 0, 0, {}}; }

struct ArrayCase {
  std::string name;
  std::function<_mwArray()> call;
  Expected expected;
};

inline void CheckCases(const std::vector<ArrayCase>& cases) {
  for (const ArrayCase& c : cases) {
    SCOPED_TRACE(c.name);
    switch (c.expected.kind) {
      case Expected::kRaises:
        EXPECT_TRUE(RaisesArrayError(c.call));
        break;
      case Expected::kEmptyTag: {
        const _mwArray got = c.call();
        EXPECT_EQ(got.type, mwTypeEmpty) << Describe(got);
        EXPECT_EQ(got.rows, 0);
        EXPECT_EQ(got.cols, 0);
        break;
      }
      case Expected::kNumeric:
        EXPECT_TRUE(IsNumeric(c.call(), c.expected.rows, c.expected.cols, c.expected.values));
        break;
    }
  }
}

}  // namespace qvzep_test
