#include "colourmodel/cluster_distance.h"

#include <algorithm>

bool ClusterTakesPart(const ClusterSet& set, int32_t k, float minCount) {
  if (k < 0 || k >= set.size) return false;
  const QVFloatVector& count = set.counts[k];
  if (count.count < 1 || !(count.data[0] > minCount)) return false;
  if (set.flags != nullptr && set.flags[k] != 1) return false;
  const QV_MATRIX& m = set.invCov[k];
  return set.means[k].count >= set.dims && m.Rows() == set.dims && m.Cols() == set.dims;
}

int32_t TakingPartClusters(const ClusterSet& set, float minCount, int32_t* out) {
  int32_t n = 0;
  const int32_t size = std::min(set.size, kMaxClusterSetSize);
  for (int32_t k = 0; k < size; ++k) {
    if (ClusterTakesPart(set, k, minCount)) out[n++] = k;
  }
  return n;
}

float CappedClusterDistance(const ClusterSet& set, int32_t k, const float* x) {
  const float* mean = set.means[k].data;
  const float* m = set.invCov[k].Data();
  float sum = 0.0f;
  if (set.dims == 3) {
    // The general loop below written out for colour clusters; the same
    // operations in the same order.
    const float d0 = x[0] - mean[0], d1 = x[1] - mean[1], d2 = x[2] - mean[2];
    sum += d0 * (((0.0f + m[0] * d0) + m[1] * d1) + m[2] * d2);
    sum += d1 * (((0.0f + m[3] * d0) + m[4] * d1) + m[5] * d2);
    sum += d2 * (((0.0f + m[6] * d0) + m[7] * d1) + m[8] * d2);
  } else {
    const int32_t n = set.dims;
    float d[3] = {0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < n; ++i) d[i] = x[i] - mean[i];
    for (int32_t i = 0; i < n; ++i) {
      float row = 0.0f;
      for (int32_t j = 0; j < n; ++j) row += m[i * n + j] * d[j];
      sum += d[i] * row;
    }
  }
  // A value that is not a number fails the comparison and counts as a miss.
  return sum < kClusterDistanceCap ? sum : kClusterDistanceCap;
}

bool NearAnyCluster(const ClusterSet& set, const int32_t* clusters, int32_t n, const float* x) {
  for (int32_t i = 0; i < n; ++i) {
    if (CappedClusterDistance(set, clusters[i], x) < kClusterDistanceCap) return true;
  }
  return false;
}

float LeastClusterDistance(const ClusterSet& set, const int32_t* clusters, int32_t n,
                           const float* x, float start) {
  float best = start;
  for (int32_t i = 0; i < n; ++i) best = std::min(best, CappedClusterDistance(set, clusters[i], x));
  return best;
}
