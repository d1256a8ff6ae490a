#include "foundation/keystream.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>

namespace {

// The generator is of the Mersenne-Twister family with the usual twist and
// tempering, so after seeding, a standard-library engine loaded with the same
// state words must draw the same words.
TEST(Keystream, DrawsTheWordsOfATwisterWithTheSameState) {
  for (uint32_t seed : {0u, 1u, 0x5a3c96e1u, 0xffffffffu}) {
    std::unique_ptr<KeystreamState> state(new KeystreamState);
    SeedKeystream(*state, seed);
    std::stringstream words;
    for (int i = 0; i < kKeystreamWords; ++i) words << state->words[i] << ' ';
    words << kKeystreamWords;  // libstdc++ reads the index after the words
    std::mt19937 reference;
    words >> reference;
    ASSERT_FALSE(words.fail());
    for (int i = 0; i < 3 * kKeystreamWords + 5; ++i) {
      ASSERT_EQ(NextKeystreamWord(*state), reference()) << "seed " << seed << " word " << i;
    }
  }
}

TEST(Keystream, SeedingRunsTheMultiplierAndNeverStoresTheSeed) {
  std::unique_ptr<KeystreamState> state(new KeystreamState);
  SeedKeystream(*state, 7);
  EXPECT_EQ(state->words[0], 7u * 69069u - 1u);
  EXPECT_EQ(state->words[1], (7u * 69069u - 1u) * 69069u - 1u);
  EXPECT_EQ(state->index, kKeystreamWords);
}

TEST(Keystream, ReseedingRestartsTheStream) {
  std::unique_ptr<KeystreamState> state(new KeystreamState);
  SeedKeystream(*state, kImageSeed);
  const uint32_t first = NextKeystreamWord(*state);
  NextKeystreamWord(*state);
  SeedKeystream(*state, kImageSeed);
  EXPECT_EQ(NextKeystreamWord(*state), first);
}

}  // namespace
