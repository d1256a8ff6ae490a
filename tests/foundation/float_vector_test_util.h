// Building and reading float vectors in tests.
#pragma once

#include <initializer_list>
#include <vector>

#include "foundation/float_vector.h"

namespace qvzep_test {

inline QVFloatVector MakeVector(std::initializer_list<float> values) {
  QVFloatVector v(static_cast<int32_t>(values.size()), false);
  int32_t i = 0;
  for (float value : values) v.data[i++] = value;
  return v;
}

// count elements 0.5, 1.5, 2.5, ... (count may exceed the inline buffer).
inline QVFloatVector MakeSequence(int32_t count, float start = 0.5f) {
  QVFloatVector v(count, false);
  for (int32_t i = 0; i < count; ++i) v.data[i] = start + static_cast<float>(i);
  return v;
}

inline std::vector<float> Elements(const QVFloatVector& v) {
  if (v.count <= 0) return {};
  return std::vector<float>(v.data, v.data + v.count);
}

}  // namespace qvzep_test
