// Resampling of a polyline (one point a row of a QV_MATRIX, 2-D or 3-D) at
// equal arc-length steps along a natural cubic spline through its points,
// written on the array library. Arc length is measured along the chords. A
// polyline of at least four points whose last point repeats its first is a
// loop: it is extended by three points around the loop at each end so that
// it closes smoothly.
//
// They sit with the array library they are written on; the small matrix of
// the foundation, below it, has no resampling members.
#pragma once

#include "foundation/qv_matrix.h"

// n = ceil(total length / spacing) samples, both end points included, into
// out (n x cols). Returns 1. A polyline without rows or columns gives a
// 0 x 0 out; a single point gives that point. Array-library failures raise
// ZEP_ERR_ARRAY_DIMENSION, also for a sample count that is not finite.
int ResampleBySpacing(const QV_MATRIX& polyline, float spacing, QV_MATRIX& out);
// The same with count samples.
int ResampleByCount(const QV_MATRIX& polyline, float count, QV_MATRIX& out);
