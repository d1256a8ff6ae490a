// Owner positions of subscript references.
#include "arraylib/mw_index_list.h"

#include <cstring>

#include "arraylib/mw_array.h"
#include "arraylib/mw_array_internal.h"

mwIndexList::~mwIndexList() { PoolDeleteArray(indices); }

void mwIndexList::Clear() {
  PoolDeleteArray(indices);
  // The pointer must be reset because the destructor and the next Clear free it again.
  indices = nullptr;
  ownerRows = 0;
  ownerCols = 0;
  count = 0;
  capacity = 0;
}

// Overwrites indices without freeing the old block, so each caller runs Clear first. For n of 0 or
// less the list stays without storage.
void mwIndexList::Reserve(int64_t n) {
  if (n <= 0) return;
  if (n > INT32_MAX) RaiseArrayError();
  indices = PoolNewArray<int32_t>(static_cast<size_t>(n));
  if (!indices) RaiseArrayError();
  capacity = static_cast<int32_t>(n);
}

void mwIndexList::BuildLinear(const _mwArray& index, int rows, int cols) {
  Clear();
  ownerRows = rows;
  ownerCols = cols;
  if (index.IsColon()) {
    const int32_t n = CheckedElementCount(rows, cols);
    Reserve(n);
    for (int32_t k = 0; k < n; ++k) indices[k] = k;
    count = n;
    return;
  }
  if (index.IsEmpty()) return;
  const int32_t n = index.Numel();
  Reserve(n);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t p = SubscriptPosition(index, k);
    // An invalid subscript keeps its slot, so position k still belongs to element k of the value.
    // ScatterInto raises on the negative entry, while deletion passes over it.
    indices[k] = p < 0 ? -1 : p;
  }
  count = n;
}

void mwIndexList::BuildFromPairs(const _mwArray& I, const _mwArray& J, int rows, int cols) {
  Clear();
  ownerRows = rows;
  ownerCols = cols;
  if (I.IsEmpty() || J.IsEmpty()) return;
  const int32_t nI = SubscriptCount(I, rows);
  const int32_t nJ = SubscriptCount(J, cols);
  const int32_t n = CheckedElementCount(nI, nJ);
  Reserve(n);
  int32_t k = 0;
  for (int32_t p = 0; p < nI; ++p) {
    const int64_t r = SubscriptPosition(I, p);
    for (int32_t q = 0; q < nJ; ++q) {
      const int64_t s = SubscriptPosition(J, q);
      // Computed in 64 bits so that a large column cannot wrap. With rows = 3, zero-based rows 0
      // and 2 and columns 1 and 3 give 3, 9, 5, 11, the row-major order in which ScatterInto reads
      // the value.
      const int64_t pos = r + s * rows;
      indices[k++] = (r < 0 || s < 0 || pos > INT32_MAX) ? -1 : static_cast<int32_t>(pos);
    }
  }
  count = n;
}

void mwIndexList::CopyFrom(const mwIndexList& other) {
  Clear();
  Reserve(other.capacity > other.count ? other.capacity : other.count);
  if (other.count) {
    std::memcpy(indices, other.indices, sizeof(int32_t) * static_cast<size_t>(other.count));
  }
  ownerRows = other.ownerRows;
  ownerCols = other.ownerCols;
  count = other.count;
}
