// The float matrix product of the numeric routines, shared by QV_MATRIX and
// the array library: every element is one float accumulator that starts at
// 0 and takes the terms in ascending inner index, each step
// s = float(double(s) + double(a) * double(b)) (the product of two floats is
// exact in double, so one rounding a step).
#pragma once

// c = a b for row-major a (rows x inner) and b (inner x cols) into row-major c
// (rows x cols). c must not overlap a or b.
void MultiplyFloatRowMajor(const float* a, const float* b, float* c, int rows, int inner,
                           int cols);
