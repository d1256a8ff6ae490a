#include "foundation/float_vector_array_holder.h"

#include <cstddef>

FloatVectorArrayHolder::FloatVectorArrayHolder(int32_t n) : vectors(nullptr) {
  // A count the array form of new cannot size would throw instead of
  // yielding null; it is refused here.
  constexpr size_t kMaxVectors = (SIZE_MAX / 2) / sizeof(QVFloatVector);
  if (n < 0 || static_cast<size_t>(n) > kMaxVectors) return;
  vectors = new QVFloatVector[static_cast<size_t>(n)];
}

FloatVectorArrayHolder::~FloatVectorArrayHolder() {
  if (vectors == nullptr) return;
  delete[] vectors;
  vectors = nullptr;
}
