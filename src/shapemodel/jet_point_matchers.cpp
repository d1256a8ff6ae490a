// The jet matchers of the face searches: model-wide example jets (MatchJets,
// ScoreJetAtCentre) and per-contour example jets (MatchLandmarkJets and its
// weighted form).
#include "foundation/error_model.h"
#include "shapemodel/candidate_scores.h"
#include "shapemodel/multiscale_jet.h"
#include "shapemodel/shape_model_search.h"

namespace {

// The examples ScoreJetAtCentre compares, in order.
constexpr int32_t kCentreExamples[8] = {47, 156, 108, 87, 126, 7, 2, 149};
// One more than the largest entry above, 156; an example added with a larger index must raise it.
constexpr int32_t kCentreExampleCount = 157;

}  // namespace

// Extent 1 of the jet table counts the examples, so a model with 156 or fewer is refused before
// ScoreJetAtCentre uses its fixed indices.
void ZEPShapeModelSearch::RequireCentreExamples() const {
  if (jetTableA.Extent(1) < kCentreExampleCount) RaiseError(ZEP_ERR_MODEL_HEADER);
}

// Scores every candidateStep-th candidate against the first exampleJetCount examples. The winning
// example supplies similarity, displacement and magnitude similarity together, so the values
// reported for a candidate belong to one comparison partner.
void ZEPShapeModelSearch::MatchJets(PointMatch& match, int32_t level, int32_t contour,
                                    int32_t point, const QVFloatVector& candX,
                                    const QVFloatVector& candY) {
  RequireActivePyramid();
  const int32_t half = CandidateHalfWidth(searchHalfWidth);
  RequireCandidates(candX, candY, half, candidateStep);
  if (!ModelJetsCover(jetTableA, jetTableB, level, contour, point, exampleJetCount)) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  CandidateScores table(half);
  QVFloatVector magnitudeScores(2 * half + 1, true);
  float refMag[kMultiScaleCoefficients];
  float refPhase[kMultiScaleCoefficients];
  for (int32_t i = 0; i <= 2 * half; i += candidateStep) {
    ComputeMultiScaleJet(gaborBank, *activePyramid, level, candX.data[i], candY.data[i],
                         halfPixelShift);
    float best = 0.0f, dx = 0.0f, dy = 0.0f, magnitude = 0.0f;
    for (int32_t k = 0; k < exampleJetCount; ++k) {
      AssembleReferenceJet(jetTableA, jetTableB, level, contour, point, k, refMag, refPhase);
      const float s = gaborBank.CompareJetsFromLevel(refMag, refPhase, firstJetLevel);
      const float m = gaborBank.CompareJetMagnitudes(refMag);
      // The magnitude score follows the winner of s, not its own maximum: examples with s, m of
      // 0.7, 0.9 and then 0.8, 0.6 leave 0.8 and 0.6. If no s is positive, all four values stay 0.
      if (s > best) {
        best = s;
        dx = gaborBank.displacement.data[0];
        dy = gaborBank.displacement.data[1];
        magnitude = m;
      }
    }
    table.scores.data[i] = -best;
    table.moveX.data[i] = -dx;
    table.moveY.data[i] = -dy;
    magnitudeScores.data[i] = -magnitude;
  }
  const int32_t chosen = table.Choose(match);
  // Written after Choose, so nothing that call does to match can undo it; chosen indexes both
  // score arrays alike.
  match.Word(4) = magnitudeScores.data[chosen];
}

// Scores the jet at the middle candidate only and makes no choice of position. It sets words 12,
// 13 and 15 of match and leaves the others as the caller passed them.
void ZEPShapeModelSearch::ScoreJetAtCentre(int32_t level, int32_t contour, int32_t point,
                                           const QVFloatVector& candX,
                                           const QVFloatVector& candY, PointMatch& match) {
  const int32_t half = CandidateHalfWidth(searchHalfWidth);
  RequireActivePyramid();
  RequireCandidates(candX, candY, half, 1);
  RequireCentreExamples();
  if (!ModelJetsCover(jetTableA, jetTableB, level, contour, point, kCentreExampleCount)) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  ComputeMultiScaleJet(gaborBank, *activePyramid, level, candX.data[half], candY.data[half],
                       halfPixelShift);
  float refMag[kMultiScaleCoefficients];
  float refPhase[kMultiScaleCoefficients];
  float best = 0.0f, bestSingle = 0.0f, meanPhase = 0.0f;
  for (int32_t k : kCentreExamples) {
    AssembleReferenceJet(jetTableA, jetTableB, level, contour, point, k, refMag, refPhase);
    const float s = gaborBank.CompareJetsFromLevel(refMag, refPhase, firstJetLevel);
    const float t = gaborBank.CompareJetsSingleLevel(refMag, refPhase, firstJetLevel);
    const float p = gaborBank.CompareJetPhases(refMag, refPhase, firstJetLevel);
    // bestSingle belongs to the example with the best s, even when another example has a higher
    // single-level similarity.
    if (s > best) {
      best = s;
      bestSingle = t;
    }
    // 0.125 is one over the eight examples listed, so a change to the list's length must change it
    // too. Each example counts, whatever its s: seven values of 0.8 and one of 0 give 0.7.
    meanPhase += p * 0.125f;
  }
  match.Word(12) = -best;
  match.Word(13) = -bestSingle;
  match.Word(15) = -meanPhase;
}

void ZEPShapeModelSearch::MatchLandmarkJets(PointMatch& match, int32_t level, int32_t contour,
                                            int32_t point, const QVFloatVector& candX,
                                            const QVFloatVector& candY) {
  // With weighted false the level and the three weights passed here are not used; the comparison
  // starts at firstJetLevel.
  MatchLandmarkJetsBy(match, level, contour, point, candX, candY, false, 0, 0.0f, 0.0f, 0.0f);
}

void ZEPShapeModelSearch::MatchLandmarkJetsWeighted(PointMatch& match, int32_t level,
                                                    int32_t contour, int32_t point,
                                                    const QVFloatVector& candX,
                                                    const QVFloatVector& candY,
                                                    int32_t firstLevel, float w0, float w2,
                                                    float w4) {
  MatchLandmarkJetsBy(match, level, contour, point, candX, candY, true, firstLevel, w0, w2, w4);
}

// Does the work of both landmark matchers, which differ just in the comparison called. Each
// contour has its own pair of tables, so contour picks the table and is no index within it.
void ZEPShapeModelSearch::MatchLandmarkJetsBy(PointMatch& match, int32_t level, int32_t contour,
                                              int32_t point, const QVFloatVector& candX,
                                              const QVFloatVector& candY, bool weighted,
                                              int32_t firstLevel, float w0, float w2, float w4) {
  RequireActivePyramid();
  const int32_t half = CandidateHalfWidth(searchHalfWidth);
  RequireCandidates(candX, candY, half, candidateStep);
  // The order matters: Table does not check its index, so the contour must be tested against both
  // lists before LandmarkJetsCover receives their tables.
  if (contour < 0 || contour >= landmarkJetsA.Count() || contour >= landmarkJetsB.Count() ||
      !LandmarkJetsCover(landmarkJetsA.Table(contour), landmarkJetsB.Table(contour), level, point,
                         exampleJetCount)) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  const QVFloatArray6D& magnitudes = landmarkJetsA.Table(contour);
  const QVFloatArray6D& phases = landmarkJetsB.Table(contour);
  CandidateScores table(half);
  float refMag[kMultiScaleCoefficients];
  float refPhase[kMultiScaleCoefficients];
  // With half 3 and step 2 the indices are 0, 2, 4 and 6, so the centre, index 3, is not among
  // those tried.
  for (int32_t i = 0; i <= 2 * half; i += candidateStep) {
    ComputeMultiScaleJet(gaborBank, *activePyramid, level, candX.data[i], candY.data[i],
                         halfPixelShift);
    float best = 0.0f, dx = 0.0f, dy = 0.0f;
    for (int32_t k = 0; k < exampleJetCount; ++k) {
      AssembleLandmarkJet(magnitudes, phases, level, point, k, refMag, refPhase);
      const float s = weighted
                          ? gaborBank.CompareJetsWeighted(refMag, refPhase, firstLevel, w0, w2, w4)
                          : gaborBank.CompareJetsFromLevel(refMag, refPhase, firstJetLevel);
      if (s > best) {
        best = s;
        dx = gaborBank.displacement.data[0];
        dy = gaborBank.displacement.data[1];
      }
    }
    table.scores.data[i] = -best;
    table.moveX.data[i] = -dx;
    table.moveY.data[i] = -dy;
  }
  table.Choose(match);
}

// The matchers dereference activePyramid for each jet, so they call this before computing one.
void ZEPShapeModelSearch::RequireActivePyramid() const {
  if (activePyramid == nullptr) RaiseError(ZEP_ERR_INVALID_STATE);
}
