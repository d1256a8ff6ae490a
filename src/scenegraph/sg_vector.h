// Growable array of fixed-size elements (raw bytes) for the mesh code.
// Allocation failures return 0 or leave the vector as it was; nothing throws.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

class QVSG_VECTOR : public PoolObject {
 public:
  // Returns 0 when the two elements are equal.
  using EqualFn = int (*)(const void* a, const void* b);

  QVSG_VECTOR() = default;
  virtual ~QVSG_VECTOR();
  QVSG_VECTOR(const QVSG_VECTOR&) = delete;
  QVSG_VECTOR& operator=(const QVSG_VECTOR&) = delete;

  // Frees any storage, stores the callback, count 0; with capacity and
  // element size both positive allocates the storage and returns 1 (0 when
  // that fails); otherwise no storage and 0.
  int init(int32_t capacity, int32_t elementSize, EqualFn equal);
  // n = 0 frees the storage. Otherwise new storage of n elements keeps the
  // first min(n, count); 0 (vector unchanged) when it cannot be allocated.
  int setCapacity(int32_t n);
  // Grows the storage when n exceeds the capacity, then count = n (new
  // elements undefined). Count stays when the storage cannot grow.
  void resize(int32_t n);
  // Copies one element to the end, growing to 4 and then by doubling;
  // nothing is appended when growing fails.
  void append(const void* element);
  // Element i; no bounds test: callers stay below count.
  void* get(int32_t i) const { return data + static_cast<int64_t>(i) * elementSize; }
  void set(int32_t i, const void* element);
  // Removes every element equal to element, keeping the order of the rest;
  // returns the number removed.
  int removeAll(const void* element);

  int32_t getCount() const { return count; }
  int32_t getCapacity() const { return capacity; }
  int32_t getElementSize() const { return elementSize; }

 private:
  EqualFn equal = nullptr;
  int32_t capacity = 0;
  int32_t count = 0;
  int32_t elementSize = 0;
  uint8_t* data = nullptr;  // owned
};
