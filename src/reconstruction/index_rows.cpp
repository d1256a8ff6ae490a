#include "reconstruction/index_rows.h"

int IndexCount(const _mwArray& indices) { return indices.IsEmpty() ? 0 : indices.Numel(); }

int IndexAt(const _mwArray& indices, int k) { return static_cast<int>(indices.ElementAt(k)); }

_mwArray IndexRow(std::initializer_list<int> values) {
  _mwArray row = MakeEmptyArray();
  for (const int v : values) AppendToRow(row, static_cast<float>(v));
  return row;
}

void AppendToRow(_mwArray& row, float v) {
  const int n = IndexCount(row);
  _mwArray grown(1, n + 1);
  for (int k = 0; k < n; ++k) grown.SetFloatElement(k, row.ElementAt(k));
  grown.SetFloatElement(n, v);
  row = grown;
}
