// Integer power of a float by repeated squaring.
#pragma once

#include <cstdint>

// x raised to n. Each product is formed in double precision and rounded to
// float; a negative n gives 1 / x^|n|, and n = 0 gives 1.
float IntPower(float x, int32_t n);
