/*
 * Finds the best position for one contour point by comparing the image jet at each tried candidate
 * with the reference jets and keeping the most similar pair. MatchJetsWithDisplacement checks the
 * tables and wraps them in a source object; MatchJetCandidates runs the search and asks that
 * source for one reference jet at a time. Scores are negated similarities, so the minimum wins,
 * and the winner's estimated shift goes into the match with it.
 */
#include "foundation/error_model.h"
#include "shapemodel/multiscale_jet.h"
#include "shapemodel/shape_model_search.h"

namespace {

// The reference jets of the engine's tables in working order.
class WorkingOrderJets : public ReferenceJetSource {
 public:
  WorkingOrderJets(const ZEPShapeModelSearch& engine, int32_t level, int32_t contour,
                   int32_t position)
      : engine_(engine), level_(level), contour_(contour), position_(position) {}
  void Assemble(int32_t example, float* magnitudes, float* phases) const override {
    AssembleReferenceJet(engine_.jetTableA, engine_.jetTableB, level_, contour_, position_,
                         example, magnitudes, phases);
  }

 private:
  // Held by reference, so the engine must outlive this object; the temporary made below lasts
  // until MatchJetCandidates returns.
  const ZEPShapeModelSearch& engine_;
  int32_t level_, contour_, position_;
};

}  // namespace

PointMatch ZEPShapeModelSearch::MatchJetsWithDisplacement(int32_t level, int32_t contour,
                                                          int32_t position,
                                                          const QVFloatVector& candidateX,
                                                          const QVFloatVector& candidateY) {
  if (!ModelJetsCover(jetTableA, jetTableB, level, contour, position, exampleJetCount)) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  return MatchJetCandidates(level, candidateX, candidateY,
                            WorkingOrderJets(*this, level, contour, position));
}

PointMatch ZEPShapeModelSearch::MatchJetCandidates(int32_t level, const QVFloatVector& candidateX,
                                                   const QVFloatVector& candidateY,
                                                   const ReferenceJetSource& references) {
  const int32_t half = static_cast<int32_t>(searchHalfWidth);
  const int32_t count = 2 * half + 1;
  // A step below 1 would keep the loop from ever reaching its end.
  if (candidateX.count < count || candidateY.count < count || candidateStep < 1) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  QVFloatVector scores(count, false);
  QVFloatVector moveXs(count, true);
  QVFloatVector moveYs(count, true);
  // Candidates the step passes over keep 1e8 and lose to a tried one, whose score is at most 0:
  // with half 2 and step 2 the loop tries indices 0, 2 and 4.
  scores.Fill(1e8f);
  float referenceMag[kMultiScaleCoefficients] = {};
  float referencePhase[kMultiScaleCoefficients] = {};
  for (int32_t m = -half; m <= half; m += candidateStep) {
    const int32_t i = m + half;
    ComputeMultiScaleJet(gaborBank, *activePyramid, level, candidateX.data[i], candidateY.data[i],
                         halfPixelShift);
    float best = 0.0f;
    float dx = 0.0f;
    float dy = 0.0f;
    for (int32_t e = 0; e < exampleJetCount; ++e) {
      references.Assemble(e, referenceMag, referencePhase);
      const float similarity =
          gaborBank.CompareJetsFromLevel(referenceMag, referencePhase, firstJetLevel);
      // Only a positive similarity counts, and equal ones keep the earlier example. The
      // displacement must be read here, before the next comparison can overwrite it.
      if (similarity > best) {
        best = similarity;
        dx = gaborBank.displacement.data[0];
        dy = gaborBank.displacement.data[1];
      }
    }
    scores.data[i] = -best;
    moveXs.data[i] = -dx;
    moveYs.data[i] = -dy;
  }
  const IndexedFloat least = scores.Min();
  PointMatch match;
  match.Clear();
  match.offset = least.index - half;
  match.score = least.value;
  match.Word(2) = moveXs.data[least.index];
  match.Word(3) = moveYs.data[least.index];
  return match;
}
