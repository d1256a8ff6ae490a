// The per-candidate bookkeeping that the jet and profile matchers share:
// the candidate count of a search half-width, the check of the candidate
// vectors and the choice of the least score.
#pragma once

#include <cstdint>

#include "foundation/float_vector.h"
#include "shapemodel/point_match.h"

// Score of a candidate that was not visited.
constexpr float kUnvisitedScore = 1e8f;

// W = the half-width truncated toward zero.
int32_t CandidateHalfWidth(float searchHalfWidth);

// Raises ZEP_ERR_SIZE_MISMATCH unless both vectors hold 2W + 1 candidates
// and the step is at least 1.
void RequireCandidates(const QVFloatVector& candX, const QVFloatVector& candY, int32_t half,
                       int32_t step);

// Scores and displacements of 2W + 1 candidates, scores filled with 1e8.
struct CandidateScores {
  explicit CandidateScores(int32_t half);
  // Words 0 to 3 of the least score (first on ties): offset, score and
  // displacement; words 4 to 23 cleared.
  int32_t Choose(PointMatch& match) const;

  int32_t half;
  QVFloatVector scores;
  QVFloatVector moveX;
  QVFloatVector moveY;
};
