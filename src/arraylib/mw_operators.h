// Operators of the matrix language on arrays: + - * / > < == ~=, ranges
// (colon) and new cell arrays.
//
// The cores broadcast only a 1 x 1 right operand; the wrappers choose the
// operand order. Arithmetic widens each element to double and rounds the
// result to float; comparisons give 1.0 or 0.0. Results for empty operands
// are copies of mwEmptyArray, mwZero or mwOne.
#pragma once

#include "arraylib/mw_array.h"

// Cores.
_mwArray NegateArray(const _mwArray& A);
_mwArray AddArrays(const _mwArray& A, const _mwArray& B);
_mwArray SubtractArrays(const _mwArray& A, const _mwArray& B);
_mwArray DivideArrays(const _mwArray& A, const _mwArray& B);
// Matrix product; a 1 x 1 operand scales the other. A.cols must equal
// B.rows (raises otherwise).
_mwArray MultiplyArrays(const _mwArray& A, const _mwArray& B);

// Wrappers.
_mwArray operator+(const _mwArray& A, const _mwArray& B);
_mwArray operator+(float s, const _mwArray& A);
_mwArray operator+(const _mwArray& A, float s);
_mwArray operator-(const _mwArray& A);
_mwArray operator-(const _mwArray& A, const _mwArray& B);
_mwArray operator-(int n, const _mwArray& A);
_mwArray operator-(float s, const _mwArray& A);
_mwArray operator-(const _mwArray& A, float s);
_mwArray operator*(const _mwArray& A, const _mwArray& B);
_mwArray operator*(float s, const _mwArray& A);
_mwArray operator*(const _mwArray& A, float s);
// Division by a 1 x 1 or empty operand only.
_mwArray operator/(const _mwArray& A, const _mwArray& B);
_mwArray operator/(const _mwArray& A, int n);
_mwArray operator>(const _mwArray& A, int n);
_mwArray operator<(const _mwArray& A, const _mwArray& B);
_mwArray operator==(const _mwArray& A, const _mwArray& B);
_mwArray operator==(const _mwArray& A, int n);
_mwArray operator!=(const _mwArray& A, const _mwArray& B);
// The integer forms would truncate a fractional right operand; say A / [s]
// (an array operand) instead.
_mwArray operator/(const _mwArray& A, float s) = delete;
_mwArray operator>(const _mwArray& A, float s) = delete;
_mwArray operator==(const _mwArray& A, float s) = delete;

// a:b (two supplied arguments), a:b:c with b the step (three), or the magic
// colon (none). Bounds and step are truncated toward zero.
_mwArray colon(const _mwArray& a = mwNotSupplied, const _mwArray& b = mwNotSupplied,
               const _mwArray& c = mwNotSupplied);
// An m x n cell of empty arrays; the sizes are the first elements of m and n.
_mwArray NewCellArray(const _mwArray& m, const _mwArray& n);
