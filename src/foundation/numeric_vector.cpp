/*
 * Backs work vectors with malloc and free, using the bounds only for sizing.
 */
#include "foundation/numeric_vector.h"

#include <cstdlib>

float* AllocVector(long nl, long nh) {
  const long count = nh - nl + 2;
  // [1, 0] still gets one float; [1, -1] gets null.
  if (count <= 0) return nullptr;
  return static_cast<float*>(std::malloc(static_cast<size_t>(count) * sizeof(float)));
}

void FreeVector(float* v, long /*nl*/, long /*nh*/) { std::free(v); }

void ReportNumericError(const char* /*text*/) {}
