// Reductions of the matrix language: sum, mean, min, max (with the index
// form of min) and diff.
//
// A vector is an array with one row or one column (1 x 1 included); any
// other shape is a matrix, reduced column by column. Sums run in float from
// the first element to the last. The running minimum starts at 1e30 and the
// running maximum at -1e30; only a strictly smaller (larger) element
// replaces it, so the first of equal extremes wins and NaNs are never taken.
#pragma once

#include "arraylib/mw_array.h"

// Sum of a vector, column sums of a matrix; dim 1 column sums, dim 2 row
// sums, any other dim an empty array.
_mwArray sum(const _mwArray& A = mwNotSupplied, const _mwArray& dim = mwNotSupplied);
// Sums divided by the count (0 / 0 gives NaN); dim other than 1 or 2 raises.
_mwArray mean(const _mwArray& A = mwNotSupplied, const _mwArray& dim = mwNotSupplied);
// Smallest element of a vector, column minima of a matrix, or the
// elementwise minimum of A and B.
_mwArray min(const _mwArray& A = mwNotSupplied, const _mwArray& B = mwNotSupplied);
// As min; with dim (B not read) the maxima along that dimension.
_mwArray max(const _mwArray& A = mwNotSupplied, const _mwArray& B = mwNotSupplied,
             const _mwArray& dim = mwNotSupplied);
// As min along a vector, the columns, or dim (1 or 2; B is not read); idx
// receives the 1-based position of each minimum.
_mwArray minWithIndex(_mwArray& idx, const _mwArray& A, const _mwArray& B = mwNotSupplied,
                      const _mwArray& dim = mwNotSupplied);
// First differences down the rows (along a row vector); the two further
// arguments are accepted and ignored.
_mwArray diff(const _mwArray& A, const _mwArray& n = mwNotSupplied,
              const _mwArray& dim = mwNotSupplied);
