// mwIndexList: the owner positions a subscript reference writes back to.
//
// Positions are 0-based linear positions in the owner as it was when the
// list was built (ownerRows is their stride). A subscript below 1 records a
// negative position.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

class _mwArray;

class mwIndexList : public PoolObject {
 public:
  mwIndexList() = default;
  mwIndexList(const mwIndexList&) = delete;
  mwIndexList& operator=(const mwIndexList&) = delete;
  ~mwIndexList();

  // A(index): colon, every position of the owner in order; an empty index,
  // no position; otherwise one position per element, value - 1.
  void BuildLinear(const _mwArray& index, int ownerRows, int ownerCols);
  // A(I, J): the selected block row by row (row subscripts outer, column
  // subscripts inner); nothing when I or J is empty.
  void BuildFromPairs(const _mwArray& I, const _mwArray& J, int ownerRows, int ownerCols);
  // Positions, owner dimensions and count of other; capacity as other's.
  void CopyFrom(const mwIndexList& other);
  // Frees the positions; dimensions, count and capacity 0.
  void Clear();

  int32_t* indices = nullptr;
  int32_t ownerRows = 0;
  int32_t ownerCols = 0;
  int32_t count = 0;
  int32_t capacity = 0;

 private:
  void Reserve(int64_t n);
};
