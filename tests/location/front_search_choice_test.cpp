// The quality test of a face search and the choice between the two face
// searches of the automatic front analysis: one row per rule and a row
// where no rule decides (internal code 40).
#include <gtest/gtest.h>

#include "foundation/error_model.h"
#include "location/front_search_choice.h"

namespace {

// A summary: eye measures -0.06 (good) or -0.01 (bad); both-eye measures
// -0.12 (good) or -0.09 (bad pair); angle 0.05 or 0.3 (bad); scale 1.
FaceSearchSummary Summary(bool eyes, bool pair, bool angle) {
  FaceSearchSummary s;
  const float eye = eyes ? -0.06f : -0.01f;
  for (int k = 0; k < 4; ++k) s.s[k] = eye;
  s.s[4] = pair ? -0.12f : -0.09f;
  s.s[5] = pair ? -0.12f : -0.09f;
  s.s[6] = angle ? 0.05f : 0.3f;
  s.s[7] = 1.0f;
  return s;
}

// The refinement that gives the summary the score q = (r3 / 20000) s4 (-r5),
// with r5 = -120000 ("strong" when -r3 > 20000 as well) or -100000.
FaceRefinement ForScore(const FaceSearchSummary& s, float q, bool r5Strong) {
  FaceRefinement r;
  r.r5 = r5Strong ? -120000.0f : -100000.0f;
  r.r3 = -q * 20000.0f / (-s.s[4] * -r.r5);
  return r;
}

TEST(FrontSearchChoice, QualityTest) {
  struct Case {
    const char* what;
    int value;
    float v;
    bool plausible;
  };
  const Case cases[] = {{"good", 0, -0.06f, true},      {"eye 2 first", 0, -0.045f, false},
                        {"eye 2 second", 1, -0.05f, false}, {"eye 1", 2, -0.04f, false},
                        {"both eyes", 5, -0.105f, false},   {"angle", 6, -0.19f, false},
                        {"angle at the limit", 6, 0.18f, true}, {"scale", 7, -1.5f, false}};
  for (const Case& c : cases) {
    FaceSearchSummary s = Summary(true, true, true);
    s.s[c.value] = c.v;
    EXPECT_EQ(FaceSearchPlausible(s), c.plausible) << c.what;
  }
  FaceRefinement r{-20000.0f, -100000.0f};
  EXPECT_FLOAT_EQ(FaceSearchScore(r, -0.12f), 12000.0f);
}

TEST(FrontSearchChoice, OneRowPerRule) {
  struct Case {
    int rule;  // -1: none
    bool eyes2, pair1, angle1, pair2, angle2;
    float h, m;
    bool strong1, strong2;
    bool keepFirst;
  };
  const Case cases[] = {
      {0, true, true, true, true, true, 20000, 14000, false, false, false},
      {1, false, true, true, true, true, 15000, 14000, false, false, true},
      {2, false, true, true, true, true, 14000, 16000, false, false, false},
      {3, false, true, true, true, false, 14000, 16000, false, false, true},
      {4, false, false, true, true, true, 1000, 14000, false, false, false},
      {5, false, false, true, false, true, 15000, 1000, false, false, true},
      {6, false, false, false, false, true, 15000, 14500, false, false, false},
      {7, false, false, true, false, true, 1000, 15000, false, false, false},
      {8, false, false, true, false, false, 14500, 15000, false, false, true},
      {9, false, false, true, false, true, 13500, 1000, true, false, true},
      {10, false, false, false, false, true, 13500, 13000, false, true, false},
      {11, false, false, true, false, true, 1000, 13500, false, true, false},
      {12, false, false, true, false, true, 13000, 13500, true, false, true},
      {-1, false, false, true, false, true, 5000, 4000, false, false, false},
  };
  for (const Case& c : cases) {
    const FaceSearchSummary first = Summary(true, c.pair1, c.angle1);
    const FaceSearchSummary second = Summary(c.eyes2, c.pair2, c.angle2);
    const FaceRefinement r1 = ForScore(first, c.h, c.strong1);
    const FaceRefinement r2 = ForScore(second, c.m, c.strong2);
    // The strong rows need -r3 > 20000 too.
    ASSERT_TRUE(!c.strong1 || -r1.r3 > 20000.0f) << c.rule;
    ASSERT_TRUE(!c.strong2 || -r2.r3 > 20000.0f) << c.rule;
    bool keepFirst = false;
    int32_t rule = 99;
    const bool decided = ChooseBetterSearchRules(first, r1, second, r2, &keepFirst, &rule);
    EXPECT_EQ(rule, c.rule);
    EXPECT_EQ(decided, c.rule >= 0) << c.rule;
    EXPECT_EQ(keepFirst, c.keepFirst) << c.rule;
    ClearErrorState();
    if (c.rule >= 0) {
      EXPECT_EQ(KeepFirstSearch(first, r1, second, r2), c.keepFirst) << c.rule;
    } else {
      EXPECT_THROW(KeepFirstSearch(first, r1, second, r2), CoreException);
      EXPECT_EQ(InternalErrorCode, ZEP_ERR_FACE_NOT_FOUND);
    }
    ClearErrorState();
  }
}

}  // namespace
