// Linear-algebra builtins of the matrix language, computed through the
// small matrix QV_MATRIX: inverse, pseudo-inverse, singular value
// decomposition, rank, null space and 2-norm.
//
// Singular values below 1e-7 of the largest count as zero (rank, null,
// and the pseudo-inverse of QV_MATRIX::Invert). Singular arguments are not
// errors.
#pragma once

#include "arraylib/mw_array.h"

// Inverse of a square A (closed form for 2 x 2, else the pseudo-inverse);
// a non-square A raises.
_mwArray inv(const _mwArray& A);
// Pseudo-inverse, cols x rows.
_mwArray pinv(const _mwArray& A);
// X = U S V': returns U (rows x cols); S (cols x cols, the singular values
// descending on its diagonal) and V (cols x cols) are assigned.
_mwArray svd(_mwArray& S, _mwArray& V, const _mwArray& X);
// 1 x 1 count of singular values above 1e-7 of the largest.
_mwArray rank(const _mwArray& A);
// The columns of V beyond the rank: a basis of the null space.
_mwArray null(const _mwArray& A);
// 1 x 1: the largest singular value (0 for an empty A).
_mwArray norm(const _mwArray& A);
