// Rows of collection indices (1 x n numeric arrays, or empty) as the
// reconstruction passes them around.
#pragma once

#include <initializer_list>

#include "arraylib/mw_array.h"

// The number of entries: 0 for an empty array, else rows * cols.
int IndexCount(const _mwArray& indices);
// The k-th entry (0-based) as a collection row (1-based).
int IndexAt(const _mwArray& indices, int k);
// A 1 x n row of the values, or the empty array for none.
_mwArray IndexRow(std::initializer_list<int> values);
// row becomes [row v].
void AppendToRow(_mwArray& row, float v);
// True when the list holds the row.
bool HoldsRow(const _mwArray& indices, int row);
// The sorted distinct rows of a present in b (intersect), and of a not in b
// (setdiff); an empty argument gives what the array library would.
_mwArray SharedRows(const _mwArray& a, const _mwArray& b);
_mwArray RowsWithout(const _mwArray& a, const _mwArray& b);
