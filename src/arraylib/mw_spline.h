// The spline builtin: natural cubic splines through tabulated curves.
#pragma once

#include "arraylib/mw_array.h"

// Row i of the m x q result holds the natural cubic spline through
// (x(k), Y(i, k)), k = 1 .. n, evaluated at xx(1, j) (extrapolated with the
// end interval's cubic outside [x(1), x(n)]). x is a 1 x n row of at least
// two increasing abscissae and Y has n columns; other shapes raise. Equal
// abscissae give values that are not numbers.
_mwArray spline(const _mwArray& x, const _mwArray& Y, const _mwArray& xx);
