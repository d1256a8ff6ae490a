// Constructor and shape builtins of the matrix language: arrays of a given
// size, shape queries and changes, concatenation and character matrices.
//
// Omitted optional arguments are passed as mwNotSupplied and a builtin
// chooses its form by how many are supplied. A scalar argument (size, count,
// dimension, end point) is its element (1, 1), truncated toward zero where
// it counts something; an argument of the empty tag or mwNotSupplied where a
// value is read raises CoreException 29, as does every other failure.
#pragma once

#include "arraylib/mw_array.h"

// Numeric zeros / ones: one argument n (n x n; 0 gives []) or [m n], or two
// arguments m and n.
_mwArray zeros(const _mwArray& S = mwNotSupplied, const _mwArray& N = mwNotSupplied);
// P exists only to be refused.
_mwArray ones(const _mwArray& S = mwNotSupplied, const _mwArray& N = mwNotSupplied,
              const _mwArray& P = mwNotSupplied);
// Ones on the diagonal of an n x n or m x n numeric array.
_mwArray eye(const _mwArray& S = mwNotSupplied, const _mwArray& N = mwNotSupplied);
// A cell array of empty arrays, sized as zeros is (cell(0) is a 0 x 0 cell).
_mwArray cell(const _mwArray& S = mwNotSupplied, const _mwArray& N = mwNotSupplied);
// 1 x n row from a to b (n = 100 when omitted); the last element is b.
_mwArray linspace(const _mwArray& a, const _mwArray& b, const _mwArray& n = mwNotSupplied);
// [rows cols], or rows (dim 1) or cols (dim 2).
_mwArray size(const _mwArray& A = mwNotSupplied, const _mwArray& dim = mwNotSupplied);
// 0 for an empty array, else the larger of rows and cols.
_mwArray length(const _mwArray& A);
// A vector on the diagonal of a square matrix, or the diagonal of a matrix
// as a column. A second argument is refused.
_mwArray diag(const _mwArray& A, const _mwArray& k = mwNotSupplied);
// A' of A's type; an empty A is returned unchanged.
_mwArray transpose(const _mwArray& A);
// A tiled M x N times (M, N) or M(1) x M(2) times (M alone).
_mwArray repmat(const _mwArray& A, const _mwArray& M = mwNotSupplied,
                const _mwArray& N = mwNotSupplied);
// Concatenation side by side / stacked, folded from the left; empty operands
// are skipped; operands must share a type code.
_mwArray horzcat(const _mwArray& A1, const _mwArray& A2 = mwNotSupplied,
                 const _mwArray& A3 = mwNotSupplied, const _mwArray& A4 = mwNotSupplied,
                 const _mwArray& A5 = mwNotSupplied, const _mwArray& A6 = mwNotSupplied,
                 const _mwArray& A7 = mwNotSupplied, const _mwArray& A8 = mwNotSupplied,
                 const _mwArray& A9 = mwNotSupplied, const _mwArray& A10 = mwNotSupplied,
                 const _mwArray& A11 = mwNotSupplied);
_mwArray vertcat(const _mwArray& A1, const _mwArray& A2 = mwNotSupplied,
                 const _mwArray& A3 = mwNotSupplied, const _mwArray& A4 = mwNotSupplied);
// The 1 x k cell {a, b, c, d} of the supplied arguments.
_mwArray MakeCellRow(const _mwArray& a, const _mwArray& b = mwNotSupplied,
                     const _mwArray& c = mwNotSupplied, const _mwArray& d = mwNotSupplied);
// Character matrix, one text a row, padded with blanks (char(...)): from a
// numeric array of codes, from texts, or from a cell of texts.
_mwArray chararray(
    const _mwArray& s1, const _mwArray& s2 = mwNotSupplied, const _mwArray& s3 = mwNotSupplied,
    const _mwArray& s4 = mwNotSupplied, const _mwArray& s5 = mwNotSupplied,
    const _mwArray& s6 = mwNotSupplied, const _mwArray& s7 = mwNotSupplied,
    const _mwArray& s8 = mwNotSupplied, const _mwArray& s9 = mwNotSupplied,
    const _mwArray& s10 = mwNotSupplied, const _mwArray& s11 = mwNotSupplied,
    const _mwArray& s12 = mwNotSupplied, const _mwArray& s13 = mwNotSupplied,
    const _mwArray& s14 = mwNotSupplied, const _mwArray& s15 = mwNotSupplied,
    const _mwArray& s16 = mwNotSupplied, const _mwArray& s17 = mwNotSupplied,
    const _mwArray& s18 = mwNotSupplied, const _mwArray& s19 = mwNotSupplied,
    const _mwArray& s20 = mwNotSupplied, const _mwArray& s21 = mwNotSupplied,
    const _mwArray& s22 = mwNotSupplied, const _mwArray& s23 = mwNotSupplied,
    const _mwArray& s24 = mwNotSupplied, const _mwArray& s25 = mwNotSupplied,
    const _mwArray& s26 = mwNotSupplied, const _mwArray& s27 = mwNotSupplied,
    const _mwArray& s28 = mwNotSupplied, const _mwArray& s29 = mwNotSupplied,
    const _mwArray& s30 = mwNotSupplied, const _mwArray& s31 = mwNotSupplied);
// A.rows x width characters: A's codes, cut or padded with blanks.
_mwArray PadCharRows(const _mwArray& A, int width);
// Type code (0 numeric, 1 char, 2 cell) of [A B] / [A; B], and of A.
int ConcatTypeCode(const _mwArray& A, const _mwArray& B);
int TypeCode(const _mwArray& A);
