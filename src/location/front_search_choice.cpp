/*
 * Decides which of two face searches to keep, using fixed limits on their summaries and refinement
 * scores. ChooseBetterSearchRules reduces each search to one score, tests the second search first,
 * and then takes the first applicable entry of an ordered rule table. KeepFirstSearch wraps it and
 * turns an undecided result into an error. Nothing is stored between calls.
 */
#include "location/front_search_choice.h"

#include <cmath>

#include "foundation/error_model.h"

namespace {

// first is 0 or 2, the start of one eye's pair. The measures are negative, so they are negated
// before the test: -0.05 passes the first limit but would fail the second.
bool EyeBad(const FaceSearchSummary& s, int32_t first) {
  return -s.s[first] < 0.046f || -s.s[first + 1] < 0.051f;
}
bool PairBad(float a, float b) { return -a < 0.10f || -b < 0.11f; }
bool AngleBad(float angle) { return std::fabs(angle) > 0.18f; }
bool ScaleBad(float scale) { return std::fabs(scale) > 1.4f; }

// Pair, angle and scale all good.
bool PoseGood(const FaceSearchSummary& s) {
  return !PairBad(s.s[4], s.s[5]) && !AngleBad(s.s[6]) && !ScaleBad(s.s[7]);
}
// Leaves out the pair measures, so rules 5 to 12 can accept a search that PoseGood rejects.
bool ShapeGood(const FaceSearchSummary& s) { return !AngleBad(s.s[6]) && !ScaleBad(s.s[7]); }
bool RefinementStrong(const FaceRefinement& r) { return -r.r3 > 20000.0f && -r.r5 > 113000.0f; }

}  // namespace

bool FaceSearchPlausible(const FaceSearchSummary& s) {
  return !EyeBad(s, 0) && !EyeBad(s, 2) && PoseGood(s);
}

// Two negative factors and -r5 give a positive score, larger being better. For r3 = -20000, s4 =
// -0.12 and r5 = -120000 it is 14400.
float FaceSearchScore(const FaceRefinement& r, float s4) { return (r.r3 / 20000.0f) * s4 * (-r.r5); }

bool ChooseBetterSearchRules(const FaceSearchSummary& first, const FaceRefinement& firstRefinement,
                             const FaceSearchSummary& second,
                             const FaceRefinement& secondRefinement, bool* firstSearch,
                             int32_t* rule) {
  *firstSearch = false;
  *rule = -1;
  const float h = FaceSearchScore(firstRefinement, first.s[4]);
  const float m = FaceSearchScore(secondRefinement, second.s[4]);
  // The second search wins here even when the first has the higher score.
  if (FaceSearchPlausible(second) && m > kFaceScoreLimit) {
    *rule = 0;
    return true;
  }
  const bool p1 = PoseGood(first);
  const bool p2 = PoseGood(second);
  const bool shape1 = ShapeGood(first);
  const bool shape2 = ShapeGood(second);
  struct Rule {
    bool applies;
    bool keepsFirst;
  };
  // Rules 1 to 3 are gated by P1 and exclude each other; the later rules
  // apply only while nothing is decided.
  const bool rule1 = p1 && p2 && h >= m && h > kFaceScoreLimit;
  const bool rule2 = p1 && p2 && !rule1 && m > h && m > kFaceScoreLimit;
  const bool rule3 = p1 && !rule1 && !rule2 && h > kFaceScoreLimit;
  // The position in the table is the rule number; entry 0 is a placeholder because rule 0 was
  // handled above. Rules 5 to 8 try the higher score before the lower: with h = 14500, m = 14200,
  // both poses bad and only shape2 good, rule 5 fails and rule 6 keeps the second search. Rules 9
  // to 12 repeat this at 12000 but also demand a strong refinement.
  const Rule rules[13] = {
      {false, false},
      {rule1, true},
      {rule2, false},
      {rule3, true},
      {p2 && m > kFaceScoreLimit, false},
      {h >= m && h > 14000.0f && shape1, true},
      {h >= m && m > 14000.0f && shape2, false},
      {m > h && m > 14000.0f && shape2, false},
      {m > h && h > 14000.0f && shape1, true},
      {h >= m && h > 12000.0f && shape1 && RefinementStrong(firstRefinement), true},
      {h >= m && m > 12000.0f && shape2 && RefinementStrong(secondRefinement), false},
      {m > h && m > 12000.0f && shape2 && RefinementStrong(secondRefinement), false},
      {m > h && h > 12000.0f && shape1 && RefinementStrong(firstRefinement), true},
  };
  for (int32_t k = 1; k < 13; ++k) {
    if (!rules[k].applies) continue;
    *rule = k;
    *firstSearch = rules[k].keepsFirst;
    return true;
  }
  // firstSearch is false here too, so only the return value tells "undecided" from "keep the
  // second".
  return false;
}

bool KeepFirstSearch(const FaceSearchSummary& first, const FaceRefinement& firstRefinement,
                     const FaceSearchSummary& second, const FaceRefinement& secondRefinement) {
  bool firstSearch = false;
  int32_t rule = -1;
  if (!ChooseBetterSearchRules(first, firstRefinement, second, secondRefinement, &firstSearch,
                               &rule)) {
    RaiseError(ZEP_ERR_FACE_NOT_FOUND);
  }
  return firstSearch;
}
