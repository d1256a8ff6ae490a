// A six-dimensional float table: six extents and one block of their product
// of floats. The class defines no element order; its users address element
// (i0, ..., i5) at i0 + d0 * (i1 + d1 * (i2 + d2 * (i3 + d3 * (i4 + d4 * i5)))),
// the first extent varying fastest, as the model files store their tables.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

class QVFloatArray6D : public PoolObject {
 public:
  QVFloatArray6D() = default;
  QVFloatArray6D(const QVFloatArray6D&) = delete;
  QVFloatArray6D& operator=(const QVFloatArray6D&) = delete;
  ~QVFloatArray6D();

  // Stores the extents. When their product differs from the current total
  // the block is replaced by one of the new size (contents undefined);
  // otherwise the block and its contents are kept. When the block cannot be
  // had (also for a negative extent or a byte size past 32 bits) the old
  // block is gone, the array holds no storage (total 0, extents unchanged)
  // and ZEPException 10 is thrown; InternalErrorCode is not touched.
  void Resize(int32_t d0, int32_t d1, int32_t d2, int32_t d3, int32_t d4, int32_t d5);

  float* Data() { return data_; }
  const float* Data() const { return data_; }
  int32_t Extent(int axis) const { return extents_[axis]; }
  int32_t Total() const { return total_; }

 private:
  int32_t extents_[6] = {0, 0, 0, 0, 0, 0};
  int32_t total_ = 0;
  float* data_ = nullptr;
};
