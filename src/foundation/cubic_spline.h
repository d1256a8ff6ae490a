// Cubic splines through tabulated points. Arrays are 0-based: x[0..n-1],
// y[0..n-1], y2[0..n-1]; the abscissae are ascending.
#pragma once

// Second derivatives y2 of the cubic spline through (x[i], y[i]). yp1 and ypn
// are the first derivatives at the two ends; a value above 0.99e30 selects
// the natural condition (second derivative 0) at that end. Fewer than two
// points give y2 = 0.
void SplineSecondDerivatives(const float* x, const float* y, int n, float yp1, float ypn,
                             float* y2);

// The spline value at x, stored through y. The bracketing interval is found
// by bisection; an x outside [xa[0], xa[n-1]] uses the first or last
// interval. Equal abscissae at the bracketing pair give a value that is not a
// number (and are reported through ReportNumericError); so does n < 1.
void splint(const float* xa, const float* ya, const float* y2a, int n, float x, float* y);
