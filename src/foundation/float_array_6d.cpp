#include "foundation/float_array_6d.h"

#include "foundation/zep_exception.h"

namespace {

// Largest element count whose byte size fits in 32 bits.
constexpr int64_t kMaxTableElements = int64_t{0xFFFFFFFF} / int64_t{sizeof(float)};

// The product of the extents, or -1 when an extent is negative or the
// product is too large to be allocated.
int64_t TableElementCount(const int32_t (&extents)[6]) {
  int64_t product = 1;
  for (int32_t extent : extents) {
    if (extent < 0) return -1;
    product *= extent;  // both factors are at most 2^32, so no overflow
    if (product > kMaxTableElements) return -1;
  }
  return product;
}

}  // namespace

QVFloatArray6D::~QVFloatArray6D() { PoolDeleteArray(data_); }

void QVFloatArray6D::Resize(int32_t d0, int32_t d1, int32_t d2, int32_t d3, int32_t d4,
                            int32_t d5) {
  const int32_t extents[6] = {d0, d1, d2, d3, d4, d5};
  const int64_t product = TableElementCount(extents);
  if (product != total_) {
    // Every block is released, including one of 0 elements.
    PoolDeleteArray(data_);
    data_ = nullptr;
    if (product >= 0) data_ = PoolNewArray<float>(static_cast<size_t>(product));
    if (data_ == nullptr) {
      total_ = 0;
      throw ZEPException(kZepExceptionNoMemory, "NormGen Could not allocate memory");
    }
  }
  for (int axis = 0; axis < 6; ++axis) extents_[axis] = extents[axis];
  total_ = static_cast<int32_t>(product);
}
