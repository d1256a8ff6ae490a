/*
 * Manages an owned array of tables; count_ is set after the allocation succeeds, so it never
 * exceeds what exists.
 */
#include "shapemodel/jet_table_list.h"

#include "foundation/error_model.h"
#include "foundation/small_block_pool.h"

void JetTableList::Free() {
  delete[] tables_;
  tables_ = nullptr;
  count_ = 0;
}

void JetTableList::Resize(int32_t n) {
  Free();
  if (n <= 0) return;
  tables_ = PoolNewObjects<QVFloatArray6D>(static_cast<size_t>(n));
  if (tables_ == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  count_ = n;
}

// With extents 8, 5, 3, element (2, 1, 0, 1) lies at 2 + 8 * (1 + 5 * 3) = 130.
float* JetTableList::Element(int32_t i, int32_t a, int32_t b, int32_t c, int32_t d) {
  QVFloatArray6D& t = tables_[i];
  return t.Data() + (a + t.Extent(0) * (b + t.Extent(1) * (c + t.Extent(2) * d)));
}
