// The quality test of a 74-point face search and the choice between the
// first and the second search of the automatic front analysis, as pure
// decisions on the searches' summaries and the refinement scores.
//
// A summary holds eight values: s0, s1 the two jet measures of eye 2
// (points 18 to 35), s2, s3 those of eye 1 (points 0 to 17), s4, s5 those
// of both eyes, s6 the angle and s7 the scale of the similarity that maps
// the found shape onto the mean shape. Jet measures and refinement scores
// are negative; more negative is better.
#pragma once

#include <cstdint>

constexpr int32_t kFaceSummaryValues = 8;
constexpr float kFaceScoreLimit = 13150.0f;

struct FaceSearchSummary {
  float s[kFaceSummaryValues] = {0, 0, 0, 0, 0, 0, 0, 0};
};

// The refinement's best centre-band score r3 and best weighted score r5.
struct FaceRefinement {
  float r3 = 0.0f;
  float r5 = 0.0f;
};

// Every measure strong enough, angle and scale within their limits.
bool FaceSearchPlausible(const FaceSearchSummary& s);
// q = (r3 / 20000) x s4 x (-r5).
float FaceSearchScore(const FaceRefinement& r, float s4);

// The rules of the choice, in order; true when one of them decided. rule
// receives the number of the deciding rule (0 to 12) or -1; firstSearch
// is set when the first search is kept.
bool ChooseBetterSearchRules(const FaceSearchSummary& first, const FaceRefinement& firstRefinement,
                             const FaceSearchSummary& second,
                             const FaceRefinement& secondRefinement, bool* firstSearch,
                             int32_t* rule);

// The choice as the analysis makes it: true to keep the first search,
// false for the second; ZEP_ERR_FACE_NOT_FOUND when no rule decides.
bool KeepFirstSearch(const FaceSearchSummary& first, const FaceRefinement& firstRefinement,
                     const FaceSearchSummary& second, const FaceRefinement& secondRefinement);
