// The spline builtin.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "arraylib/mw_spline.h"
#include "support/array_cases.h"

using namespace qvzep_test;

namespace {

// Cubic splines are evaluated at query points and compared with values worked out by hand. Each
// row of the second argument is a curve over the shared abscissae, and gives one row of results
// with a column for each query. Further cases cover empty inputs, shapes that raise, and knots
// evaluated at their own abscissae.
TEST(Spline, NaturalCubicThroughTabulatedPoints) {
  const _mwArray x = Row({0, 1, 2});
  // The curve through 0, 1, 0 has second derivatives 0, -3, 0. At 0.5 that gives 0.5 + 0.375 * 3 /
  // 6 = 0.6875, and the first cubic, 1.5x - 0.5x^3, continues to -1 at x = -1. Two extra ordinates
  // are not taken as end slopes but raise.
  CheckCases({
      {"the natural spline through (0 0) (1 1) (2 0)",
       [&] { return spline(x, Row({0, 1, 0}), Row({0, 0.5f, 1, 1.5f, 2})); },
       Numeric(1, 5, {0, 0.6875f, 1, 0.6875f, 0})},
      {"two rows share the abscissae",
       [&] { return spline(x, Mat({{0, 1, 0}, {2, 4, 6}}), Row({0.5f, 2})); },
       Numeric(2, 2, {0.6875f, 0, 3, 6})},
      {"extrapolated with the end cubics", [&] { return spline(x, Row({0, 1, 0}), Row({-1, 3})); },
       Numeric(1, 2, {-1, -1})},
      {"no query points", [&] { return spline(x, Row({0, 1, 0}), _mwArray(1, 0)); },
       Numeric(1, 0)},
      {"no curves", [&] { return spline(x, _mwArray(0, 3), Row({1})); }, Numeric(0, 1)},
      {"equal abscissae give NaN", [] { return spline(Row({0, 1, 1}), Row({0, 1, 2}), Row({1})); },
       Numeric(1, 1, {kNaN})},
      {"a single abscissa", [] { return spline(Row({0}), Row({1}), Row({0})); }, Raises()},
      {"x given as a column", [] { return spline(Col({0, 1}), Col({1, 2}), Row({0})); },
       Raises()},
      {"Y with another column count", [&] { return spline(x, Row({0, 1}), Row({0})); }, Raises()},
      {"Y with n + 2 columns", [&] { return spline(x, Row({0, 0, 1, 0, 0}), Row({0})); },
       Raises()},
      {"empty-tag query points", [&] { return spline(x, Row({0, 1, 0}), mwEmptyArray); },
       Numeric(1, 0)},
  });
}

TEST(Spline, KnotsReturnTheirOrdinates) {
  // Uneven gaps of 0.5 and 1.5 make the result depend on each interval's own width.
  const _mwArray x = Row({0, 0.5f, 2, 3.5f, 4});
  const _mwArray y = Row({1, -2, 0.25f, 7, 3});
  const _mwArray r = spline(x, y, x);
  ASSERT_TRUE(IsNumeric(r, 1, 5));
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(r.ElementAt(k), y.ElementAt(k), 1e-6f) << k;
}

}  // namespace
