/*
 * Sizes, checks and evaluates runs of 2 * half + 1 candidates, where index half stands for offset
 * 0.
 */
#include "shapemodel/candidate_scores.h"

#include "foundation/error_model.h"

int32_t CandidateHalfWidth(float searchHalfWidth) {
  // The negated comparison also rejects NaN, and the limit keeps a run at 2001 candidates or
  // fewer.
  if (!(searchHalfWidth >= 0.0f) || searchHalfWidth > 1000.0f) RaiseError(ZEP_ERR_INVALID_STATE);
  return static_cast<int32_t>(searchHalfWidth);
}

void RequireCandidates(const QVFloatVector& candX, const QVFloatVector& candY, int32_t half,
                       int32_t step) {
  const int32_t count = 2 * half + 1;
  if (candX.count < count || candY.count < count || step < 1) RaiseError(ZEP_ERR_SIZE_MISMATCH);
}

CandidateScores::CandidateScores(int32_t halfWidth)
    : half(halfWidth),
      scores(2 * halfWidth + 1, false),
      moveX(2 * halfWidth + 1, true),
      moveY(2 * halfWidth + 1, true) {
  // A count other than the one requested is treated as a failed allocation.
  if (scores.count != 2 * halfWidth + 1 || moveX.count != scores.count ||
      moveY.count != scores.count) {
    RaiseError(ZEP_ERR_NO_MEMORY);
  }
  scores.Fill(kUnvisitedScore);
}

int32_t CandidateScores::Choose(PointMatch& match) const {
  const IndexedFloat least = scores.Min();
  match.Clear();
  // With half 3, index 5 becomes offset 2 and index 0 becomes -3.
  match.offset = least.index - half;
  match.score = least.value;
  match.Word(2) = moveX.data[least.index];
  match.Word(3) = moveY.data[least.index];
  return least.index;
}
