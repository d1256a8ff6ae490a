// The keystream of scrambled data: one generator of the Mersenne-Twister
// family whose constants are in scramble_settings.h. Obfuscation only.
#pragma once

#include <cstdint>

#include "foundation/scramble_settings.h"
#include "foundation/small_block_pool.h"

struct KeystreamState : public PoolObject {
  uint32_t words[kKeystreamWords];
  int32_t index;
};

// Fills the state from a 32-bit seed: x = x * multiplier - 1 (mod 2^32) gives
// the words in order (the seed itself is never a word). The index becomes N,
// so the first word drawn refills the state.
void SeedKeystream(KeystreamState& state, uint32_t seed);

// The next tempered 32-bit word.
uint32_t NextKeystreamWord(KeystreamState& state);
