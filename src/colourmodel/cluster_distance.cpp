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

namespace {

// (x - mean)^T m (x - mean) for Dims values, capped: each row of m times the
// difference as a float sum from 0 in ascending columns, then the rows
// weighted by the difference, summed from 0 in ascending rows.
template <int32_t Dims>
float CappedDistance(const float* mean, const float* m, const float* x) {
  float d[Dims];
  for (int32_t i = 0; i < Dims; ++i) d[i] = x[i] - mean[i];
  float sum = 0.0f;
  for (int32_t i = 0; i < Dims; ++i) {
    float row = 0.0f;
    for (int32_t j = 0; j < Dims; ++j) row += m[i * Dims + j] * d[j];
    sum += d[i] * row;
  }
  // A value that is not a number fails the comparison and counts as a miss.
  return sum < kClusterDistanceCap ? sum : kClusterDistanceCap;
}

template <int32_t Dims>
float LeastPacked(const PackedClusters& packed, const float* x, float start) {
  float best = start;
  for (int32_t i = 0; i < packed.count; ++i) {
    best = std::min(best, CappedDistance<Dims>(packed.means[i], packed.invCov[i], x));
  }
  return best;
}

}  // namespace

float CappedClusterDistance(const ClusterSet& set, int32_t k, const float* x) {
  const float* mean = set.means[k].data;
  const float* m = set.invCov[k].Data();
  switch (set.dims) {
    case 1: return CappedDistance<1>(mean, m, x);
    case 2: return CappedDistance<2>(mean, m, x);
    case 3: return CappedDistance<3>(mean, m, x);
    default: return kClusterDistanceCap;  // no cluster of another dimension takes part
  }
}

void PackClusters(const ClusterSet& set, float minCount, PackedClusters* out) {
  int32_t clusters[kMaxClusterSetSize];
  out->dims = set.dims;
  out->count = set.dims >= 1 && set.dims <= 3 ? TakingPartClusters(set, minCount, clusters) : 0;
  const int32_t values = set.dims * set.dims;
  for (int32_t i = 0; i < out->count; ++i) {
    const int32_t k = clusters[i];
    for (int32_t j = 0; j < set.dims; ++j) out->means[i][j] = set.means[k].data[j];
    for (int32_t j = 0; j < values; ++j) out->invCov[i][j] = set.invCov[k].Data()[j];
  }
}

float LeastPackedClusterDistance(const PackedClusters& packed, const float* x, float start) {
  switch (packed.dims) {
    case 1: return LeastPacked<1>(packed, x, start);
    case 2: return LeastPacked<2>(packed, x, start);
    case 3: return LeastPacked<3>(packed, x, start);
    default: return start;
  }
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
