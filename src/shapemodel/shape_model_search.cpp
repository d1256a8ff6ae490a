/*
 * Prepares a search engine and checks what its steps rely on. InitSearch and InitSearchNineLevels
 * both go through Prepare, which checks model and settings, fixes the profile size, checks the
 * tables against it, builds the start shape from fit, and sizes the vectors the steps write into.
 * Model, settings, activePyramid and fit must therefore be in place first, and a search width
 * changed afterwards does not resize those vectors. CheckStepSettings and PinnedLandmark serve the
 * steps as well. RgbToHsv is a separate colour conversion.
 */
#include "shapemodel/shape_model_search.h"

#include <cmath>

#include "foundation/elementary_functions.h"
#include "foundation/error_model.h"
#include "shapemodel/model_sections.h"
#include "shapemodel/mode_projection.h"
#include "shapemodel/profile_sampler.h"
#include "shapemodel/similarity_alignment.h"

namespace {

// Extents larger than needed pass; an empty table fails even if the requested extents are 0.
bool Covers(const QVFloatArray6D& t, int32_t e0, int32_t e1, int32_t e2, int32_t e3,
            int32_t e4) {
  return t.Total() > 0 && t.Extent(0) >= e0 && t.Extent(1) >= e1 && t.Extent(2) >= e2 &&
         t.Extent(3) >= e3 && t.Extent(4) >= e4;
}

}  // namespace

ZEPShapeModelSearch::ZEPShapeModelSearch()
    : pinnedX(1, true), pinnedY(1, true), pinnedIndex(1, true), pinnedWeights(1, true) {
  pinnedWeights.data[0] = 1.0f;
  colourPi = 4.0f * qvmath::Atan(1.0f);
}

// activePyramid is only pointed to and is not released here.
ZEPShapeModelSearch::~ZEPShapeModelSearch() {
  landmarkTables.Free();
  landmarkJetsA.Free();
  landmarkJetsB.Free();
}

void ZEPShapeModelSearch::InitSearch() { Prepare(5); }

void ZEPShapeModelSearch::InitSearchNineLevels() {
  Prepare(9);
  score = 0.0f;
}

int32_t ZEPShapeModelSearch::PinnedLandmark(int32_t p) const {
  const float value = pinnedIndex.data[p];
  const int32_t n = LandmarkCount();
  // The comparisons are negated so that NaN is refused too; a fractional index such as 2.7 passes
  // and becomes 2.
  if (!(value >= 0.0f) || !(value < static_cast<float>(n))) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  return static_cast<int32_t>(value);
}

void ZEPShapeModelSearch::CheckStepSettings() const {
  // Widths beyond any image keep the work vectors and loops bounded.
  constexpr float kMaxWidth = 1000.0f;
  // candidateStep divides and advances the shift loop, so a step below 1 would fail or never end.
  if (candidateStep < 1 || iterationsPerLevel < 1 || activePyramid == nullptr ||
      !(searchHalfWidth >= 0.0f) || searchHalfWidth > kMaxWidth || tangentialRange < 0 ||
      tangentialRange > kMaxWidth || bandHalfWidth < 0 || bandHalfWidth > kMaxWidth) {
    RaiseError(ZEP_ERR_INVALID_STATE);
  }
}

void ZEPShapeModelSearch::CheckPreparedTables(bool colour) const {
  const int32_t n = LandmarkCount();
  if (contourCount < 0 || contourCapacity < 0 || contourLengths.count < contourCount ||
      contourOpen.count < contourCount) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  if (contourCount > 0 && (contourPoints.Extent(0) < contourCount ||
                           contourPoints.Extent(1) < contourCapacity ||
                           contourPoints.Total() < contourCount * contourCapacity)) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  const int32_t rows = contourPoints.Extent(0);
  for (int32_t c = 0; c < contourCount; ++c) {
    const float length = contourLengths.data[c];
    if (!(length >= 0.0f) || !(length <= static_cast<float>(contourCapacity))) {
      RaiseError(ZEP_ERR_SIZE_MISMATCH);
    }
    for (int32_t j = 0; j < static_cast<int32_t>(length); ++j) {
      const float number = contourPoints.Data()[c + rows * j];
      // Numbers count from 1 and are later truncated and reduced by 1, so the range from 1 to just
      // below n + 1 yields landmark indices 0 to n - 1.
      if (!(number >= 1.0f) || !(number < static_cast<float>(n) + 1.0f)) {
        RaiseError(ZEP_ERR_SIZE_MISMATCH);
      }
    }
  }
  // Levels run from startLevel down to 0: startLevel 2 needs 3 levels, or 5 where two coarser ones
  // are read as well.
  const int32_t levels = startLevel + 1;
  if (useJets == 1 && (modelKind == 131 || modelKind == 132)) {
    // Per-contour jets (the 98-point face): one table pair a contour; the
    // matchers check each table's extents as they read it.
    if (exampleJetCount < 0 || landmarkJetsA.Count() < contourCount ||
        landmarkJetsB.Count() < contourCount) {
      RaiseError(ZEP_ERR_SIZE_MISMATCH);
    }
    if (activePyramid->GetLevelCount() < startLevel + 3) RaiseError(ZEP_ERR_INVALID_STATE);
  } else if (useJets == 1) {
    // The tables must hold every searched level; the matchers that also read
    // the two coarser levels (all but the displacement step's one-level
    // matcher) check those as they read them. The colour step's jet matcher
    // reads the model-wide tables as the file holds them (level, example,
    // contour, point, component), the other steps in the working order
    // (component, example, point, contour, level).
    const int32_t jetLevels = startLevel + 3;
    const bool covered =
        colour ? Covers(jetTableA, levels, exampleJetCount, contourCount, contourCapacity, 8)
               : Covers(jetTableA, 8, exampleJetCount, contourCapacity, contourCount, levels);
    const int componentAxis = colour ? 4 : 0;
    if (exampleJetCount < 0 || !covered || jetTableA.Extent(componentAxis) != 8 ||
        jetTableB.Total() != jetTableA.Total()) {
      RaiseError(ZEP_ERR_SIZE_MISMATCH);
    }
    // Equal totals can hide different shapes, such as 2 x 6 and 3 x 4, so each extent is compared.
    for (int axis = 0; axis < 6; ++axis) {
      if (jetTableB.Extent(axis) != jetTableA.Extent(axis)) RaiseError(ZEP_ERR_SIZE_MISMATCH);
    }
    if (activePyramid->GetLevelCount() < jetLevels) RaiseError(ZEP_ERR_INVALID_STATE);
  } else if (colour) {
    // The colour search compares with the per-contour landmark tables.
    CheckLandmarkTables();
    if (activePyramid->GetLevelCount() < levels) RaiseError(ZEP_ERR_INVALID_STATE);
  } else {
    if (!ProfileLengthFits(profileMode, profileLength)) RaiseError(ZEP_ERR_SIZE_MISMATCH);
    // Without contours no profile table is read, so none is required.
    if (contourCount > 0 &&
        !Covers(profileTableA, levels, contourCount, contourCapacity, profileLength, 1)) {
      RaiseError(ZEP_ERR_SIZE_MISMATCH);
    }
    if (activePyramid->GetLevelCount() < levels) RaiseError(ZEP_ERR_INVALID_STATE);
  }
}

void ZEPShapeModelSearch::Prepare(int32_t bankLevels, bool colour) {
  const int32_t n = LandmarkCount();
  if (coordCount <= 0 || coordCount % 2 != 0 || meanX.count != n || meanY.count != n ||
      modeCount < 1 || modes.Rows() != coordCount || modes.Cols() != modeCount ||
      modesT.Rows() != modeCount || modesT.Cols() != coordCount ||
      eigenvalues.count != modeCount || (fit.b.count != 1 && fit.b.count != modeCount)) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  if (startLevel < 0) RaiseError(ZEP_ERR_INVALID_STATE);
  CheckStepSettings();
  // 1. Profile size.
  if (useJets == 1) {
    profileLength = 21;
    halfProfile = 10.0f;
    gaborBank.levelCount = bankLevels;
    gaborBank.kernelLevelOverride = 1;
    gaborBank.Build();
  } else if (colour && (profileMode == 4 || profileMode == 5)) {
    profileLength = profileMode == 4 ? 21 : 19;
    halfProfile = 10.0f;
  } else {
    halfProfile = ProfileHalfLength(profileMode, profileLength);
  }
  // This must follow step 1, since the profile table is checked against the profileLength set
  // there.
  CheckPreparedTables(colour);
  // 2. Sample counts.
  sampleReach = halfProfile + searchHalfWidth + 1.0f;
  // A half profile of 10 and a search half width of 5 give 2 * 15 + 1 = 31 samples, centred on
  // index 15.
  sampleCount = 2.0f * (halfProfile + searchHalfWidth) + 1.0f;
  // 3. Centred mean.
  centredMeanX.Resize(n, false);
  centredMeanY.Resize(n, false);
  centredMeanX.SetSum(meanX, -meanX.Mean());
  centredMeanY.SetSum(meanY, -meanY.Mean());
  // 4. Parameters.
  params.Resize(modeCount, 1, true);
  // A b of length 1, as a new ShapeFit has, leaves the parameters at 0, so the start is the mean
  // shape.
  if (fit.b.count != 1) {
    for (int32_t k = 0; k < modeCount; ++k) params.Data()[k] = fit.b.data[k];
  }
  // 5. Model shape.
  ShapeFromParameters(modes, params, centredMeanX, centredMeanY, modelX, modelY);
  // 6. Current shape from the pose.
  currentX.Resize(n, false);
  currentY.Resize(n, false);
  currentX.Assign(modelX);
  currentY.Assign(modelY);
  ApplyPose(fit.pose, currentX, currentY);
  // 7. Result, targets, costs, moves, weights.
  resultX.Resize(n, true);
  resultY.Resize(n, true);
  targetX.Resize(n, false);
  targetY.Resize(n, false);
  // Targets begin at the current shape so that a landmark no matcher reaches has a move of 0 in
  // the first step.
  targetX.Assign(currentX);
  targetY.Assign(currentY);
  pointCost.Resize(n, true);
  moveX.Resize(n, true);
  moveY.Resize(n, true);
  weights.Resize(n, false);
  weights.Fill(1.0f);
  if (colour) {
    startX.Resize(n, false);
    startY.Resize(n, false);
    startX.Assign(currentX);
    startY.Assign(currentY);
  } else {
    // 8. Pinned points cleared (the colour search keeps the caller's).
    usePinnedPoints = 0;
    // Pins written before this point are lost, so a caller sets them after the preparation.
    pinnedX.Resize(1, true);
    pinnedY.Resize(1, true);
    pinnedIndex.Resize(1, true);
    pinnedWeight = 1.0f;
  }
  // 9. Work vectors.
  const int32_t samples = static_cast<int32_t>(sampleCount);
  // This has to agree with the 2 * half + 1 positions MatchContours asks for; a width of 5.5
  // truncates to 5 and gives 11.
  const int32_t candidates = 2 * static_cast<int32_t>(searchHalfWidth) + 1;
  lineX.Resize(samples, false);
  lineY.Resize(samples, false);
  channelRed.Resize(samples, false);
  channelGreen.Resize(samples, false);
  channelBlue.Resize(samples, false);
  candidateX.Resize(candidates, false);
  candidateY.Resize(candidates, false);
  for (QVFloatVector& p : profile) p.Resize(samples > 2 ? samples - 2 : 0, false);
  // 10. Level and iteration.
  level = startLevel;
  iteration = 0;
  displacementFinished_ = false;
}

void RgbToHsv(float r, float g, float b, float* h, float* s, float* v) {
  const float max = std::fmax(r, std::fmax(g, b));
  const float min = std::fmin(r, std::fmin(g, b));
  const float delta = max - min;
  *v = max;
  *s = max <= 0.0f ? 0.0f : delta / max;
  // Grey and black have no hue; returning here also avoids dividing by a delta of 0.
  if (*s == 0.0f) {
    *h = 0.0f;
    return;
  }
  float hue;
  // Red is tested first, so it wins ties; each branch gives the hue in sixths of a turn. For (0.5,
  // 1, 0) the green branch gives (0 - 0.5) / 1 + 2 = 1.5, which becomes 0.25.
  if (r == max) hue = (g - b) / delta;
  else if (g != max) hue = (r - g) / delta + 4.0f;
  else hue = (b - r) / delta + 2.0f;
  hue /= 6.0f;
  // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 / 6, wrapped to about 0.917.
  if (hue < 0.0f) hue += 1.0f;
  *h = hue;
}
