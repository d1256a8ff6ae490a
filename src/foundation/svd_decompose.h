// Singular value decomposition of a general float matrix (Golub-Reinsch:
// Householder bidiagonalisation followed by implicit-shift QR sweeps), in
// single precision with every step widened to double and rounded back to
// float where stored.
//
// Storage is 0-based throughout: a[0..m-1] are row pointers to rows of n
// floats, w has n floats, v[0..n-1] are row pointers to rows of n floats.
#pragma once

// On return a holds U (m x n), w the n singular values (not sorted) and v the
// n x n matrix V (not transposed), so that the input equals U diag(w) V^T.
// m < n is allowed. A value that has not converged after 30 sweeps keeps the
// value of its last sweep (it may be negative); nothing is reported.
// Returns false, leaving a, w and v untouched, only when the work vectors
// cannot be allocated.
bool DecomposeSVD(float** a, int m, int n, float* w, float** v);

// The same decomposition, with the same arithmetic, on column-major storage:
// element (i, j) of a at a[j * m + i], of v at v[j * n + i]. The column
// operations of the method then run over contiguous memory.
bool DecomposeSVDColumnMajor(float* a, int m, int n, float* w, float* v);

// The same for a 3 x 3 matrix given as nine floats, row-major: a (in: the
// matrix, out: U), w three values, v nine floats. Needs no allocation.
void DecomposeSVD3x3(float* a, float* w, float* v);
