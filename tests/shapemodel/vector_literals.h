// Float vectors written out in a test.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "foundation/float_vector.h"

namespace qvzep_test {

// A float vector of the given values.
inline QVFloatVector Vec(std::initializer_list<float> values) {
  QVFloatVector v(static_cast<int32_t>(values.size()), false);
  int32_t i = 0;
  for (float x : values) v.data[i++] = x;
  return v;
}

}  // namespace qvzep_test
