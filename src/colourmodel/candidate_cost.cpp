// The candidate cost of the contour search: which colour evidence scores a
// candidate window, by feature type and by the point's place in its contour.
#include "colourmodel/colour_model_fitter.h"
#include "colourmodel/contour_costs.h"
#include "foundation/error_model.h"

namespace {

// A profile cell's distance of a colour is capped like a cluster distance.
constexpr float kCellDistanceCap = 12.0f;
// Region clusters cost positions up to this one of feature types 3 and 22,
// the middle selector up to kLastMiddlePosition, the upper selector beyond.
constexpr int32_t kLastRegionPosition = 16;
constexpr int32_t kLastMiddlePosition = 30;

// (z - mu)^T Q (z - mu) of sample `cell` of a profile cell, Q(k, j) at
// invCov[4 cell + 2 j + k]; capped at 12 (a value that is not a number
// counts as 12).
float CellDistance(const QVFloatVector& invCov, const QVFloatVector& means, int32_t cell,
                   float zr, float zg) {
  const float* q = invCov.data + 4 * cell;
  const float d0 = zr - means.data[2 * cell];
  const float d1 = zg - means.data[2 * cell + 1];
  const float sum = d0 * (q[0] * d0 + q[2] * d1) + d1 * (q[1] * d0 + q[3] * d1);
  return sum < kCellDistanceCap ? sum : kCellDistanceCap;
}

bool IsOneOf(int32_t value, int32_t a, int32_t b) { return value == a || value == b; }

}  // namespace

bool ZEPColourModelFitter::UsesProfileCell(int32_t position) const {
  if (IsOneOf(featureType, 1, 4)) return IsOneOf(position, 19, 20);
  if (IsOneOf(featureType, 2, 5)) {
    return IsOneOf(position, 8, 9) || (position >= 13 && position <= 21);
  }
  return false;
}

float ZEPColourModelFitter::CandidateCost(const QVFloatVector& r, const QVFloatVector& g,
                                          int32_t position, float halfLength,
                                          const QVFloatVector& cellInvCov,
                                          const QVFloatVector& cellMeans, const QVFloatVector& R,
                                          const QVFloatVector& G, const QVFloatVector& B) const {
  if (UsesProfileCell(position)) {
    // The window holds 2b + 1 samples, the cell the samples it is read at.
    if (!(halfLength >= 1.0f) || !(2.0f * halfLength < static_cast<float>(r.count)) ||
        !(2.0f * halfLength < static_cast<float>(g.count))) {
      RaiseError(ZEP_ERR_SIZE_MISMATCH);
    }
    const int32_t b = static_cast<int32_t>(halfLength);
    const int32_t cells = IsOneOf(featureType, 1, 4) ? 1 : sampleCount;
    if (cells < 0 || cells > b || cellInvCov.count < 4 * cells || cellMeans.count < 2 * cells) {
      RaiseError(ZEP_ERR_SIZE_MISMATCH);
    }
    if (IsOneOf(featureType, 1, 4)) {
      // Mean chromaticity of each half against the cell's first sample.
      float inR = 0.0f, inG = 0.0f, outR = 0.0f, outG = 0.0f;
      for (int32_t i = 0; i < b; ++i) {
        inR += r.data[i];
        inG += g.data[i];
        outR += r.data[b + 1 + i];
        outG += g.data[b + 1 + i];
      }
      const float n = static_cast<float>(b);
      return 2.0f * CellDistance(cellInvCov, cellMeans, 0, outR / n, outG / n) -
             CellDistance(cellInvCov, cellMeans, 0, inR / n, inG / n);
    }
    // Sample by sample: outer sample b + 1 + k and inner sample k against
    // cell sample k.
    float cost = 0.0f;
    for (int32_t k = 0; k < sampleCount; ++k) {
      cost += 2.0f * CellDistance(cellInvCov, cellMeans, k, r.data[b + 1 + k], g.data[b + 1 + k]) -
              CellDistance(cellInvCov, cellMeans, k, r.data[k], g.data[k]);
    }
    return cost;
  }
  if (featureType < 3) {
    return ChromaContourCost(halfLength, r, g, chromaInvCov, chromaMeans, chromaCounts,
                             chromaUseFlags);
  }
  if (IsOneOf(featureType, 4, 5)) {
    return RgbContourCost(halfLength, R, G, B, rgbInvCov, rgbMeans, rgbCounts, rgbUseFlags, true);
  }
  if (IsOneOf(featureType, 19, 20)) return ContrastContourCost(halfLength, R, G, B);
  if (!IsOneOf(featureType, 3, 22)) return 0.0f;
  if (position <= kLastRegionPosition) {
    // The region clusters carry no use flags: their counts gate them.
    return RgbContourCost(halfLength, R, G, B, regionInvCov, regionMeans, regionCounts, nullptr,
                          false);
  }
  const bool middle = position <= kLastMiddlePosition;
  const int32_t selector = middle ? middleCostSelector : upperCostSelector;
  const int32_t* chromaFlags = middle ? chromaUseFlagsMiddle : chromaUseFlagsUpper;
  const int32_t* rgbFlags = middle ? rgbUseFlagsMiddle : rgbUseFlagsUpper;
  if (selector == (middle ? 1 : 2)) {
    return ChromaContourCost(halfLength, r, g, chromaInvCov, chromaMeans, chromaCounts,
                             chromaFlags);
  }
  if (selector == (middle ? 4 : 5)) {
    return RgbContourCost(halfLength, R, G, B, rgbInvCov, rgbMeans, rgbCounts, rgbFlags, true);
  }
  return ContrastContourCost(halfLength, R, G, B);
}
