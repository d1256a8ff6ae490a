// A scoped work buffer of trivial elements from the small-block pool.
#pragma once

#include <cstddef>

#include "foundation/small_block_pool.h"

template <typename T>
class PoolBuffer {
 public:
  // count elements, not cleared; check Valid() before use.
  explicit PoolBuffer(size_t count)
      : data_(count == 0 ? nullptr : PoolNewArray<T>(count)), count_(count) {}
  ~PoolBuffer() {
    if (data_ != nullptr) PoolDeleteArray(data_);
  }
  PoolBuffer(const PoolBuffer&) = delete;
  PoolBuffer& operator=(const PoolBuffer&) = delete;

  // False when a nonzero count could not be allocated.
  bool Valid() const { return count_ == 0 || data_ != nullptr; }
  T* get() const { return data_; }
  T& operator[](size_t i) const { return data_[i]; }

 private:
  T* data_;
  size_t count_;
};
