// Arc-length resampling of a polyline of distinct consecutive vertices by
// natural cubic splines, one per coordinate.
#pragma once

#include "arraylib/mw_array.h"

// vertices: n x c, n >= 2, consecutive rows distinct. Returns N x c samples
// at N = ceil(L / step) positions equally spaced from 0 to the length L
// (the last exactly L). A curve whose first and last vertices agree within
// 1e-6 and that has at least 4 vertices is continued across its seam by
// three vertices on each side before the splines are fitted.
// Fails with ZEP_ERR_FP_MISMATCH when N is not a count of at most
// kMaxCurveSamples (CurveSampleCount).
_mwArray ResampleCurve(const _mwArray& vertices, float step);

// Beyond this many samples a float arc-length parameter no longer tells
// neighbouring samples apart.
constexpr int kMaxCurveSamples = 1 << 24;

// Length of the polyline; with s given (1 x n), the arc-length parameter of
// every vertex from s(1) on (s(0) is left as it is).
float ArcLengths(const _mwArray& vertices, _mwArray* s);

// N = ceil(length / step), or -1 when that is not a number from 0 to
// kMaxCurveSamples (an overflowing length, a zero or negative step).
int CurveSampleCount(float length, float step);

// The rows of vertices that differ from their successor (the last row
// always kept).
_mwArray DropRepeatedVertices(const _mwArray& vertices);
