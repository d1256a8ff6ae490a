/*
 * Manages entries that each own two parallel arrays of `slots` elements, with `count` telling how
 * many are in use and `capacity` how far arrays may be owned. Both allocate and resize obtain
 * arrays through fillEntry, which frees what the entry held before, so an entry's pointers must be
 * null or owned when it is called. clear and freeEntry run up to the capacity, not the count.
 */
#include "scenegraph/cluster_weight_array.h"

#include <cstring>

QVSG_CLUSTERWEIGHTARRAY::~QVSG_CLUSTERWEIGHTARRAY() { clear(); }

void QVSG_CLUSTERWEIGHTARRAY::freeEntry(int32_t i) {
  PoolDeleteArray(entries[i].groups);
  PoolDeleteArray(entries[i].weights);
  entries[i] = {nullptr, nullptr};
}

bool QVSG_CLUSTERWEIGHTARRAY::fillEntry(int32_t i) {
  freeEntry(i);
  // Without slots an entry keeps two null pointers, and that counts as success.
  if (slots <= 0) return true;
  const size_t n = static_cast<size_t>(slots);
  entries[i].groups = PoolNewArray<uint8_t>(n);
  entries[i].weights = PoolNewArray<float>(n);
  if (entries[i].groups == nullptr || entries[i].weights == nullptr) {
    // One of the two arrays may exist; freeing both leaves the entry with a full pair or nothing.
    freeEntry(i);
    return false;
  }
  std::memset(entries[i].groups, 0, n);
  std::memset(entries[i].weights, 0, n * sizeof(float));
  return true;
}

void QVSG_CLUSTERWEIGHTARRAY::clear() {
  for (int32_t i = 0; i < capacity; ++i) freeEntry(i);
  PoolDeleteArray(entries);
  entries = nullptr;
  count = capacity = slots = 0;
}

bool QVSG_CLUSTERWEIGHTARRAY::allocate(int32_t n, int32_t s) {
  clear();
  if (n <= 0) {
    slots = s;
    return true;
  }
  entries = PoolNewArray<QVSG_CLUSTERWEIGHTENTRY>(static_cast<size_t>(n));
  if (entries == nullptr) return false;
  // The nulls let fillEntry free first, and let clear pass over entries not yet filled after a
  // failure.
  std::memset(entries, 0, sizeof(QVSG_CLUSTERWEIGHTENTRY) * static_cast<size_t>(n));
  capacity = n;
  slots = s;
  for (int32_t i = 0; i < n; ++i) {
    if (!fillEntry(i)) {
      clear();
      return false;
    }
  }
  count = n;
  return true;
}

void QVSG_CLUSTERWEIGHTARRAY::resize(int32_t n) {
  if (n < 0) n = 0;
  // Up to the capacity itself the entries come back as they were.
  if (n <= capacity) {
    count = n;
    return;
  }
  QVSG_CLUSTERWEIGHTENTRY* grown = PoolNewArray<QVSG_CLUSTERWEIGHTENTRY>(static_cast<size_t>(n));
  if (grown == nullptr) return;
  std::memset(grown, 0, sizeof(QVSG_CLUSTERWEIGHTENTRY) * static_cast<size_t>(n));
  if (capacity > 0) {
    // Copies up to the capacity, since entries beyond the count still own arrays.
    std::memcpy(grown, entries, sizeof(QVSG_CLUSTERWEIGHTENTRY) * static_cast<size_t>(capacity));
  }
  PoolDeleteArray(entries);
  entries = grown;
  capacity = n;
  // Entries from the old count on start afresh; arrays they kept from an
  // earlier shrink are freed, not lost.
  for (int32_t i = count; i < n; ++i) {
    if (!fillEntry(i)) {
      count = i;
      return;
    }
  }
  count = n;
}

void QVSG_CLUSTERWEIGHTARRAY::copy(const QVSG_CLUSTERWEIGHTARRAY& other) {
  // allocate clears this array first, which would destroy the source of a self-copy.
  if (&other == this) return;
  if (!allocate(other.count, other.slots)) return;
  const size_t n = static_cast<size_t>(slots > 0 ? slots : 0);
  for (int32_t i = 0; i < count && n > 0; ++i) {
    std::memcpy(entries[i].groups, other.entries[i].groups, n);
    std::memcpy(entries[i].weights, other.entries[i].weights, n * sizeof(float));
  }
}
