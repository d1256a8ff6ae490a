/*
 * Raises a float to an integer power, taking the exponent's bits from lowest to highest.
 */
#include "foundation/int_power.h"

float IntPower(float x, int32_t n) {
  float r = 1.0f;
  // Unsigned negation keeps the most negative n well defined.
  uint32_t e = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  for (;;) {
    if ((e & 1u) != 0) r = static_cast<float>(static_cast<double>(r) * x);
    e >>= 1;
    if (e == 0) break;
    x = static_cast<float>(static_cast<double>(x) * x);
  }
  return n < 0 ? 1.0f / r : r;
}
