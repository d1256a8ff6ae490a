/*
 * Scores colour samples stored in order along a line, the inner side first and the outer side
 * after it; a lower cost is a better split. The chroma and RGB costs wrap their channels and
 * clusters into one set and share a routine that sums, sample by sample, distances to the learnt
 * clusters. The contrast cost uses no clusters and compares the summed brightness of the two
 * sides.
 */
#include "colourmodel/contour_costs.h"

#include <cmath>

#include "colourmodel/cluster_distance.h"
#include "foundation/error_model.h"

namespace {

// Least distance of a side that no cluster takes part in.
constexpr float kNoCluster = 1e7f;

// int(halfLength) for a positive half-length, after checking that every
// channel holds the 2n + 1 samples; 0 when n < 1.
int32_t CheckedHalfLength(float halfLength, const QVFloatVector* const* channels, int32_t n) {
  // The negated test also sends NaN to 0.
  if (!(halfLength >= 1.0f)) return 0;
  // Doubles keep a huge half-length from overflowing before the size check; the later cast relies
  // on that check.
  const double needed = 2.0 * std::floor(static_cast<double>(halfLength)) + 1.0;
  for (int32_t c = 0; c < n; ++c) {
    if (needed > channels[c]->count) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  return static_cast<int32_t>(halfLength);
}

float ClusterContourCost(float halfLength, const QVFloatVector* const* channels, int32_t dims,
                         const ClusterSet& set) {
  const int32_t n = CheckedHalfLength(halfLength, channels, dims);
  if (n < 1) return 0.0f;
  PackedClusters packed;
  PackClusters(set, kClusterMinCount, &packed);
  float cost = 0.0f;
  for (int32_t k = 0; k < n; ++k) {
    float inner[3], outer[3];
    for (int32_t c = 0; c < dims; ++c) {
      inner[c] = channels[c]->data[k];
      // Index n, the middle sample, belongs to neither side: for n = 3 the inner side reads 0 to 2
      // and the outer 4 to 6.
      outer[c] = channels[c]->data[k + n + 1];
    }
    const float in = LeastPackedClusterDistance(packed, inner, kNoCluster);
    const float out = LeastPackedClusterDistance(packed, outer, kNoCluster);
    // Outer distance counts double, so the cost falls as outer samples near the clusters and inner
    // ones leave them: out 5 and in 3 add 7.
    cost += 2.0f * out - in;
  }
  return cost;
}

}  // namespace

float ChromaContourCost(float halfLength, const QVFloatVector& r, const QVFloatVector& g,
                        const QV_MATRIX invCov[24], const QVFloatVector means[24],
                        const QVFloatVector counts[24], const int32_t flags[24]) {
  const QVFloatVector* channels[2] = {&r, &g};
  const ClusterSet set{invCov, means, counts, flags, 24, 2};
  return ClusterContourCost(halfLength, channels, 2, set);
}

float RgbContourCost(float halfLength, const QVFloatVector& R, const QVFloatVector& G,
                     const QVFloatVector& B, const QV_MATRIX invCov[], const QVFloatVector means[],
                     const QVFloatVector counts[], const int32_t flags[], bool all24) {
  const QVFloatVector* channels[3] = {&R, &G, &B};
  const ClusterSet set{invCov, means, counts, flags, all24 ? 24 : 16, 3};
  return ClusterContourCost(halfLength, channels, 3, set);
}

float ContrastContourCost(float halfLength, const QVFloatVector& R, const QVFloatVector& G,
                          const QVFloatVector& B) {
  if (!(halfLength >= 0.0f)) return 0.0f;
  // Inner indices run up to ceil(halfLength) - 1, outer ones up to
  // int(2 halfLength).
  const double last = std::floor(2.0 * static_cast<double>(halfLength));
  if (last >= R.count || last >= G.count || last >= B.count) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  float innerSum = 0.0f;
  for (int32_t i = 0; static_cast<float>(i) < halfLength; ++i) {
    innerSum += R.data[i] + G.data[i] + B.data[i];
  }
  float outerSum = 0.0f;
  const int32_t end = static_cast<int32_t>(last);
  // A whole half-length skips its middle sample, a fractional one does not: 3 gives 0 to 2 and 4
  // to 6, 2.5 gives 0 to 2 and 3 to 5.
  for (int32_t i = static_cast<int32_t>(halfLength) + 1; i <= end; ++i) {
    outerSum += R.data[i] + G.data[i] + B.data[i];
  }
  // Negated so that stronger contrast costs less, whichever side is brighter.
  return -std::fabs(innerSum - outerSum);
}
