// Arc-length resampling of a polyline of distinct consecutive vertices by
// natural cubic splines, one per coordinate.
#pragma once

#include "arraylib/mw_array.h"

// vertices: n x c, n >= 2, consecutive rows distinct. Returns N x c samples
// at N = ceil(L / step) positions equally spaced from 0 to the length L
// (the last exactly L). A curve whose first and last vertices agree within
// 1e-6 and that has at least 4 vertices is continued across its seam by
// three vertices on each side before the splines are fitted.
_mwArray ResampleCurve(const _mwArray& vertices, float step);

// The rows of vertices that differ from their successor (the last row
// always kept).
_mwArray DropRepeatedVertices(const _mwArray& vertices);
