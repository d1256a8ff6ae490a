// Owns an array of float vectors made with the array form of new.
#pragma once

#include <cstdint>

#include "foundation/float_vector.h"

class FloatVectorArrayHolder : public PoolObject {
 public:
  // n empty vectors; vectors is null when the array cannot be allocated
  // (also for a negative n).
  explicit FloatVectorArrayHolder(int32_t n);
  FloatVectorArrayHolder(const FloatVectorArrayHolder&) = delete;
  FloatVectorArrayHolder& operator=(const FloatVectorArrayHolder&) = delete;
  // Destroys every vector, releases the array and sets the pointer to null.
  ~FloatVectorArrayHolder();

  QVFloatVector* vectors;
};
