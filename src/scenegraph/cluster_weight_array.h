// Per-vertex membership slots of a triangle mesh: each entry holds `slots`
// group indexes (u8, indexing the mesh's QVSG_CLUSTERIDLIST) and as many
// weights. Entries beyond `count` but within `capacity` keep their arrays,
// so that shrinking and growing again within the capacity brings them back.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

struct QVSG_CLUSTERWEIGHTENTRY {
  uint8_t* groups;  // owned, `slots` group indexes
  float* weights;   // owned, `slots` weights
};

class QVSG_CLUSTERWEIGHTARRAY : public PoolObject {
 public:
  QVSG_CLUSTERWEIGHTARRAY() = default;
  virtual ~QVSG_CLUSTERWEIGHTARRAY();
  QVSG_CLUSTERWEIGHTARRAY(const QVSG_CLUSTERWEIGHTARRAY&) = delete;
  QVSG_CLUSTERWEIGHTARRAY& operator=(const QVSG_CLUSTERWEIGHTARRAY&) = delete;

  // clear, then n entries of s zero indexes and zero weights; false (array
  // empty) when that cannot be allocated.
  bool allocate(int32_t n, int32_t s);
  // count = n. Up to the capacity the entries keep their arrays and
  // contents; beyond it the entry array grows to n and the entries from the
  // old count on get fresh zeroed arrays. Nothing changes when the array
  // cannot grow; a negative n counts as 0.
  void resize(int32_t n);
  // Entry index, 0 .. count - 1 (not checked).
  QVSG_CLUSTERWEIGHTENTRY& getEntry(int32_t index) const { return entries[index]; }
  // allocate (other's count and slots), then every entry's contents.
  void copy(const QVSG_CLUSTERWEIGHTARRAY& other);
  // Frees every entry's arrays and the entry array; all counts 0.
  void clear();

  QVSG_CLUSTERWEIGHTENTRY* entries = nullptr;  // owned
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t slots = 0;

 private:
  // Fresh zeroed arrays for entry i; false when they cannot be allocated.
  bool fillEntry(int32_t i);
  void freeEntry(int32_t i);
};
