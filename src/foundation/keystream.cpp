/*
 * Steps a Mersenne-Twister style generator that hands out its state one tempered word at a time
 * and recomputes the whole block when it is used up.
 */
#include "foundation/keystream.h"

void SeedKeystream(KeystreamState& state, uint32_t seed) {
  uint32_t x = seed;
  for (int i = 0; i < kKeystreamWords; ++i) {
    x = x * kKeystreamSeedMultiplier - 1u;
    state.words[i] = x;
  }
  state.index = kKeystreamWords;
}

namespace {

void Refill(KeystreamState& state) {
  uint32_t* w = state.words;
  // Works in place and in ascending order: later words mix in ones already renewed, so another
  // order would change the keystream.
  for (int i = 0; i < kKeystreamWords; ++i) {
    const uint32_t next = w[(i + 1) % kKeystreamWords];
    const uint32_t y = (w[i] & kKeystreamUpperMask) | (next & kKeystreamLowerMask);
    w[i] = w[(i + kKeystreamTwistDistance) % kKeystreamWords] ^ (y >> 1) ^
           ((next & 1u) != 0 ? kKeystreamTwist : 0u);
  }
  state.index = 0;
}

}  // namespace

uint32_t NextKeystreamWord(KeystreamState& state) {
  if (state.index < 0 || state.index >= kKeystreamWords) Refill(state);
  uint32_t w = state.words[state.index++];
  // Tempering alters only the local copy.
  w ^= w >> kKeystreamShift1;
  w ^= (w & kKeystreamMask1) << kKeystreamShift2;
  w ^= (w & kKeystreamMask2) << kKeystreamShift3;
  w ^= w >> kKeystreamShift4;
  return w;
}
