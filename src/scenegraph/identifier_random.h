// The pseudo-random generator behind scene-graph unique ids: a copy of the
// linear congruential generator of the platform C library the head files were
// first made with (state = state * 214013 + 2531011 mod 2^32, result = bits 16
// to 30 of the new state). It is our own, never ::rand, so that identical
// jobs give identical ids and head files on every platform. The state belongs
// to the calling thread, like the C library's; nothing else draws from it.
#pragma once

#include <cstdint>

// srand: sets the state to seed.
void SeedIdentifierRandom(uint32_t seed);
// rand: the next value, 0 to 32767.
int32_t NextIdentifierRandom();
