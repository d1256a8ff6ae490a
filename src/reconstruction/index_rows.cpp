/*
 * Treats one-row arrays of collection indices as small lists and sets. The helpers test for empty
 * arrays themselves, so callers can pass an empty list without a check of their own.
 */
#include "reconstruction/index_rows.h"

#include "arraylib/mw_set_builtins.h"

int IndexCount(const _mwArray& indices) { return indices.IsEmpty() ? 0 : indices.Numel(); }

int IndexAt(const _mwArray& indices, int k) { return static_cast<int>(indices.ElementAt(k)); }

_mwArray IndexRow(std::initializer_list<int> values) {
  _mwArray row = MakeEmptyArray();
  for (const int v : values) AppendToRow(row, static_cast<float>(v));
  return row;
}

void AppendToRow(_mwArray& row, float v) {
  const int n = IndexCount(row);
  // Each append copies the whole row into a new array, so building a long list this way takes
  // quadratic time.
  _mwArray grown(1, n + 1);
  for (int k = 0; k < n; ++k) grown.SetFloatElement(k, row.ElementAt(k));
  grown.SetFloatElement(n, v);
  row = grown;
}

bool HoldsRow(const _mwArray& indices, int row) {
  for (int i = 0; i < IndexCount(indices); ++i) {
    if (IndexAt(indices, i) == row) return true;
  }
  return false;
}

_mwArray SharedRows(const _mwArray& a, const _mwArray& b) {
  if (IndexCount(a) == 0 || IndexCount(b) == 0) return MakeEmptyArray();
  return intersect(a, b);
}

_mwArray RowsWithout(const _mwArray& a, const _mwArray& b) {
  if (IndexCount(a) == 0) return MakeEmptyArray();
  // With nothing to remove, a comes back as it is, in its own order and with its repeats.
  if (IndexCount(b) == 0) return a;
  return setdiff(a, b);
}
