#include "foundation/colour_answer_memo.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// A test whose answers mix within one 64-colour word and across words.
bool OddMix(uint32_t colour) { return ((colour * 2654435761u) >> 13) & 1u; }

TEST(ColourAnswerMemo, AsksEachColourOnceAndGivesTheTestsAnswers) {
  ColourAnswerMemo memo;
  ASSERT_TRUE(memo.Remembers());
  std::map<uint32_t, int> asked;
  const auto test = [&asked](uint32_t colour) {
    ++asked[colour];
    return OddMix(colour);
  };
  // Neighbours in one word, the first and last colours, repeats out of
  // order, and values with bits above the 24 colour bits.
  const std::vector<uint32_t> colours = {
      0x000000, 0x000001, 0x00003F, 0x000040, 0xFFFFFF, 0x123456, 0x000001,
      0x123457, 0x01123456, 0xFF000000, 0xFFFFFFFF, 0x00003F, 0x800000, 0x7FFFFF};
  for (int pass = 0; pass < 2; ++pass) {
    for (uint32_t colour : colours) {
      EXPECT_EQ(memo.Answer(colour, test), OddMix(colour & 0xFFFFFFu)) << std::hex << colour;
    }
  }
  for (const auto& [colour, times] : asked) {
    EXPECT_LE(colour, 0xFFFFFFu);
    EXPECT_EQ(times, 1) << std::hex << colour;
  }
  EXPECT_EQ(asked.size(), 9u);  // the distinct low 24 bits of the list
}

TEST(ColourAnswerMemo, RemembersANoAsWellAsAYes) {
  ColourAnswerMemo memo;
  int asked = 0;
  for (bool answer : {false, true}) {
    const uint32_t colour = answer ? 0xABCDEF : 0xABCDEE;
    for (int time = 0; time < 3; ++time) {
      EXPECT_EQ(memo.Answer(colour, [&](uint32_t) { return ++asked, answer; }), answer);
    }
  }
  EXPECT_EQ(asked, 2);
}

}  // namespace
