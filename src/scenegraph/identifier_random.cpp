/*
 * Steps one 32-bit state per thread; unsigned overflow supplies the mod 2^32, and seeding replaces
 * the state.
 */
#include "scenegraph/identifier_random.h"

namespace {
thread_local uint32_t g_identifierState = 1;
}

void SeedIdentifierRandom(uint32_t seed) { g_identifierState = seed; }

int32_t NextIdentifierRandom() {
  g_identifierState = g_identifierState * 214013u + 2531011u;
  return static_cast<int32_t>((g_identifierState >> 16) & 0x7FFF);
}
