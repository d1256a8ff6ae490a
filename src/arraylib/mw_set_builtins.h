// Set and sort builtins of the matrix language.
//
// Numeric set operations compare values with an absolute tolerance: a and b
// match when |a - b| < 1e-6 (difference rounded to float). A set argument
// contributes its first n elements in column-major order, n being cols for
// an array with one row and rows otherwise (a matrix: its first column).
// Values below -1e30 and NaN are never members of the other set. A result of
// intersect, intersectWithIndex or setdiff is a column when both inputs have
// one column, else a row.
#pragma once

#include "arraylib/mw_array.h"

// The distinct rows of A sorted by their bytes, as a character matrix.
// rowsFlag is not read (callers pass "rows").
_mwArray unique(const _mwArray& A, const _mwArray& rowsFlag = mwNotSupplied);
// The sorted distinct values present in both a and b.
_mwArray intersect(const _mwArray& a, const _mwArray& b);
// As intersect; ia receives for each common value the last matching 1-based
// position in a (left unchanged when a or b is empty).
_mwArray intersectWithIndex(_mwArray& ia, const _mwArray& a, const _mwArray& b);
// The sorted distinct values of a not present in b; an empty b gives a.
_mwArray setdiff(const _mwArray& a, const _mwArray& b);
// 0/1 of a's shape: 1 where the element matches any element of b.
_mwArray ismember(const _mwArray& a, const _mwArray& b);

// qsort comparators: NUL-terminated byte strings compared as unsigned bytes,
// and floats (0 for equal values or a NaN).
int CompareStrings(const void* a, const void* b);
int CompareFloats(const void* a, const void* b);
