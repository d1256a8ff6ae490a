// 3 x 3 decompositions and pseudo-inverse. Every 3 x 3 matrix here is nine
// floats, row-major: element (i, j) at 3 i + j.
#pragma once

// A = U W V^T with non-negative values sorted in descending order. A is left
// unchanged; U and V receive the columns permuted to the sorted order; only
// the diagonal of W is written. Equal values keep the decomposition's order.
void SVD3x3(const float* A, float* U, float* W, float* V);

// out = pseudo-inverse of A; singular values below 1e-7 of the largest
// contribute 0. The zero matrix gives elements that are not finite.
void PseudoInverse3x3(float* out, const float* A);

// C = A B^T. C may be one of the operands.
void MultiplyTransposed3x3(float* C, const float* A, const float* B);
