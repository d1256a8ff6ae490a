/*
 * Copies colour clusters and their use flags into a fitter, keeps a second set of region clusters
 * inside it, and applies fixed index tables to side point vectors. Every cluster copy goes through
 * CopyClusters, which sizes each destination mean and count itself, so the destination needs no
 * preparation. The range setters for chromaticity and RGB write separate flags but share the two
 * cost selectors, so the later call decides those. The point helpers test the vector lengths
 * before their first write and then work in place.
 */
#include "colourmodel/colour_model_fitter.h"

#include "foundation/error_model.h"
#include "shapemodel/example_set.h"

// The three pinned-point vectors start at an equal length of one, while usePinnedPoints starts at
// 0.
ZEPColourModelFitter::ZEPColourModelFitter() {
  pinnedX.Resize(1, true);
  pinnedY.Resize(1, true);
  pinnedIndex.Resize(1, true);
}

namespace {

// The destination mean gets meanLength elements whatever the source holds. A longer source is cut
// off, and a shorter or empty one is read only as far as it goes.
void CopyCluster(const QV_MATRIX& srcInv, const QVFloatVector& srcMean,
                 const QVFloatVector& srcCount, int32_t meanLength, QV_MATRIX& dstInv,
                 QVFloatVector& dstMean, QVFloatVector& dstCount) {
  dstInv.CopyFrom(srcInv);
  dstMean.Resize(meanLength, true);
  for (int32_t i = 0; i < meanLength && i < srcMean.count; ++i) dstMean.data[i] = srcMean.data[i];
  dstCount.Resize(1, true);
  // A cluster that was never trained may have an empty count vector, which must not be read.
  if (srcCount.count > 0) dstCount.data[0] = srcCount.data[0];
}

void CopyClusters(int32_t n, const QV_MATRIX* srcInv, const QVFloatVector* srcMean,
                  const QVFloatVector* srcCount, int32_t meanLength, QV_MATRIX* dstInv,
                  QVFloatVector* dstMean, QVFloatVector* dstCount) {
  for (int32_t k = 0; k < n; ++k) {
    CopyCluster(srcInv[k], srcMean[k], srcCount[k], meanLength, dstInv[k], dstMean[k],
                dstCount[k]);
  }
}

// Reads 24 flags, so it suits the chromaticity and RGB sets but not the 16 region clusters.
void CopyFlags(const int32_t* src, int32_t* dst) {
  for (int32_t k = 0; k < kChromaClusterCount; ++k) dst[k] = src[k];
}

}  // namespace

void ZEPColourModelFitter::SetChromaClusters(const QV_MATRIX* invCov, const QVFloatVector* means,
                                             const QVFloatVector* counts, const int32_t* flags) {
  CopyClusters(kChromaClusterCount, invCov, means, counts, 2, chromaInvCov, chromaMeans,
               chromaCounts);
  CopyFlags(flags, chromaUseFlags);
}

// The single flag array goes to rgbUseFlags; chromaUseFlags is left as it was, and
// SetChromaClusters is the call that writes it.
void ZEPColourModelFitter::SetClusters(const QV_MATRIX* chromaInv, const QVFloatVector* chromaMean,
                                       const QVFloatVector* chromaCount, const QV_MATRIX* rgbInv,
                                       const QVFloatVector* rgbMean,
                                       const QVFloatVector* rgbCount, const int32_t* flags) {
  CopyClusters(kChromaClusterCount, chromaInv, chromaMean, chromaCount, 2, chromaInvCov,
               chromaMeans, chromaCounts);
  CopyClusters(kChromaClusterCount, rgbInv, rgbMean, rgbCount, 3, rgbInvCov, rgbMeans, rgbCounts);
  CopyFlags(flags, rgbUseFlags);
}

// regionMinCount is not part of the copy and keeps its value.
void ZEPColourModelFitter::SetRegionClusters(const QV_MATRIX* invCov, const QVFloatVector* means,
                                             const QVFloatVector* counts) {
  CopyClusters(kRegionClusterCount, invCov, means, counts, 3, regionInvCov, regionMeans,
               regionCounts);
}

void ZEPColourModelFitter::SetRangeChromaFlags(const int32_t* middle, const int32_t* upper,
                                               int32_t middleSelector, int32_t upperSelector) {
  CopyFlags(middle, chromaUseFlagsMiddle);
  CopyFlags(upper, chromaUseFlagsUpper);
  middleCostSelector = middleSelector;
  upperCostSelector = upperSelector;
}

void ZEPColourModelFitter::SetRangeRgbFlags(const int32_t* middle, const int32_t* upper,
                                            int32_t middleSelector, int32_t upperSelector) {
  CopyFlags(middle, rgbUseFlagsMiddle);
  CopyFlags(upper, rgbUseFlagsUpper);
  // The same two fields that SetRangeChromaFlags sets, so its selectors are replaced here.
  middleCostSelector = middleSelector;
  upperCostSelector = upperSelector;
}

// Copies from the current region clusters to the best ones; later changes to the current set leave
// this copy alone.
void ZEPColourModelFitter::CopyRegionClusters() {
  CopyClusters(kRegionClusterCount, regionInvCov, regionMeans, regionCounts, 3, bestRegionInvCov,
               bestRegionMeans, bestRegionCounts);
}

void SetSideWeightMask(QVFloatVector& weights) {
  // The last range ends at index 93, hence 94 elements.
  if (weights.count < 94) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  static const int32_t kRanges[][2] = {{0, 5},   {10, 23}, {25, 30}, {37, 39}, {45, 45},
                                       {49, 50}, {55, 55}, {57, 60}, {64, 64}, {70, 71},
                                       {74, 76}, {80, 80}, {82, 85}, {87, 87}, {89, 90},
                                       {93, 93}};
  for (const auto& range : kRanges) {
    // Both ends are included, so {45, 45} sets one weight. Elements outside the ranges keep their
    // values and are not cleared.
    for (int32_t i = range[0]; i <= range[1]; ++i) weights.data[i] = 1.0f;
  }
}

void RemapSidePoints(QVFloatVector& xs, QVFloatVector& ys) {
  if (xs.count < 202 || ys.count < 202) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  static const int32_t kMoves[][2] = {
      {100, 25}, {104, 26}, {106, 27}, {111, 28}, {115, 29}, {120, 30}, {108, 199},
      {113, 200}, {117, 201}, {139, 17}, {144, 59}, {149, 18}, {152, 82}, {156, 19},
      {160, 20}, {163, 21}, {166, 22}, {171, 84}, {174, 1},  {178, 57}, {181, 58}};
  // No destination index is also a source, so the order of the moves does not affect the result.
  // The highest index written is 201, hence the 202 elements required.
  for (const auto& move : kMoves) {
    xs.data[move[1]] = xs.data[move[0]];
    ys.data[move[1]] = ys.data[move[0]];
  }
}

void CopyAnchorPoint(QVFloatVector& dstX, QVFloatVector& dstY, const QVFloatVector& srcX,
                     const QVFloatVector& srcY) {
  if (dstX.count < 3 || dstY.count < 3 || srcX.count < 13 || srcY.count < 13) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  // Element 12 of the source becomes element 2 of the destination, which explains the minimum
  // lengths of 13 and 3.
  dstX.data[2] = srcX.data[12];
  dstY.data[2] = srcY.data[12];
}

// Adds no check of its own; the path and the outputs go straight to ReadExampleSet.
void ReadExampleSetSide(const char* path, QV_MATRIX& examples, QV_MATRIX** first,
                        QV_MATRIX** second) {
  ReadExampleSet(path, examples, first, second);
}
