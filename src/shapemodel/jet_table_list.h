// One table per contour of a loaded part: the per-contour example profiles
// and example jets of the landmark model kinds. Null (no array) when empty.
#pragma once

#include <cstdint>

#include "foundation/float_array_6d.h"
#include "foundation/small_block_pool.h"

class JetTableList : public PoolObject {
 public:
  JetTableList() = default;
  ~JetTableList() { Free(); }
  JetTableList(const JetTableList&) = delete;
  JetTableList& operator=(const JetTableList&) = delete;

  // Frees the current array and makes n empty tables; raises
  // ZEP_ERR_NO_MEMORY when they cannot be had (the list is then empty).
  void Resize(int32_t n);
  void Free();
  int32_t Count() const { return count_; }
  QVFloatArray6D& Table(int32_t i) { return tables_[i]; }
  const QVFloatArray6D& Table(int32_t i) const { return tables_[i]; }
  // Element (a, b, c, d) of table i, first index fastest.
  float* Element(int32_t i, int32_t a, int32_t b, int32_t c, int32_t d);

 private:
  int32_t count_ = 0;
  QVFloatArray6D* tables_ = nullptr;
};
