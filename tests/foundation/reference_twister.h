// The scrambling generator rebuilt independently for tests: a standard
// twister engine loaded with the state the seed spreads into its 624 words.
#pragma once

#include <cstdint>
#include <random>
#include <sstream>

namespace qvzep_test {

inline std::mt19937 ReferenceTwister(uint32_t seed) {
  std::stringstream state;
  uint32_t x = seed;
  for (int i = 0; i < 624; ++i) {
    x = x * 69069u - 1u;
    state << x << ' ';
  }
  state << 624;
  std::mt19937 generator;
  state >> generator;
  return generator;
}

}  // namespace qvzep_test
