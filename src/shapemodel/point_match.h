// The result of one point matcher: the chosen candidate's offset along the
// normal (word 0, in candidates), its score (word 1, lower is better), the
// displacement to add to the chosen position (words 2, 3; jet matchers) and
// matcher-specific words 4 to 23.
#pragma once

#include <cstdint>
#include <cstring>

struct PointMatch {
  int32_t offset;
  float score;
  float words[22];  // words 2 .. 23

  void Clear() {
    offset = 0;
    score = 0.0f;
    std::memset(words, 0, sizeof(words));
  }
  float& Word(int32_t index) { return words[index - 2]; }
  float Word(int32_t index) const { return words[index - 2]; }
};
static_assert(sizeof(PointMatch) == 24 * 4, "24 words");
