// Elementwise builtins and predicates of the matrix language.
//
// Results are numeric arrays; each element is computed in double precision
// and rounded to float. The two-operand builtins broadcast a 1 x 1 operand on
// either side; an empty operand gives an empty result when the other is
// empty or 1 x 1 and raises otherwise.
#pragma once

#include "arraylib/mw_array.h"

// 1 x 1: 1 when A is empty (the emptiness rule), else 0.
_mwArray isempty(const _mwArray& A);
// 1 x 1: 1 when A is a character array or the colon.
_mwArray ischar(const _mwArray& A);
_mwArray isnumeric(const _mwArray& A);
// Truth in a condition: false when A is empty or any element is 0.
bool IsTrue(const _mwArray& A);
// 1-based linear positions of the non-zero elements: a row when A has one
// row, else a column; an empty array when there is none.
_mwArray find(const _mwArray& A);
// 1 x 1: elements whose magnitude exceeds 1e-6.
_mwArray nnz(const _mwArray& A);
_mwArray sqrt(const _mwArray& A);
// Raises for an element that is not greater than 0.
_mwArray log(const _mwArray& A);
_mwArray abs(const _mwArray& A);
_mwArray uminus(const _mwArray& A);
_mwArray plus(const _mwArray& A, const _mwArray& B);
_mwArray minus(const _mwArray& A, const _mwArray& B);
_mwArray times(const _mwArray& A, const _mwArray& B);
// Raises for a zero (or NaN) divisor and for operands of unequal shape.
_mwArray rdivide(const _mwArray& A, const _mwArray& B);
_mwArray power(const _mwArray& A, const _mwArray& B);
// Matrix product; a 1 x 1 operand scales the other; an empty operand gives
// an empty result.
_mwArray mtimes(const _mwArray& A, const _mwArray& B);

// How many of the arguments are supplied (not mwNotSupplied).
int CountSuppliedArguments(
    const _mwArray& a1 = mwNotSupplied, const _mwArray& a2 = mwNotSupplied,
    const _mwArray& a3 = mwNotSupplied, const _mwArray& a4 = mwNotSupplied,
    const _mwArray& a5 = mwNotSupplied, const _mwArray& a6 = mwNotSupplied,
    const _mwArray& a7 = mwNotSupplied, const _mwArray& a8 = mwNotSupplied,
    const _mwArray& a9 = mwNotSupplied, const _mwArray& a10 = mwNotSupplied,
    const _mwArray& a11 = mwNotSupplied, const _mwArray& a12 = mwNotSupplied,
    const _mwArray& a13 = mwNotSupplied, const _mwArray& a14 = mwNotSupplied,
    const _mwArray& a15 = mwNotSupplied);
