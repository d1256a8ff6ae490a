#include "colourmodel/cluster_distance.h"

#include <algorithm>
#include <limits>

#include "foundation/cpu_variants.h"

#if QV_CPU_VARIANTS
#include <immintrin.h>
#endif

namespace {

inline bool TakesPart(const ClusterSet& set, int32_t k, float minCount) {
  if (k < 0 || k >= set.size) return false;
  const QVFloatVector& count = set.counts[k];
  if (count.count < 1 || !(count.data[0] > minCount)) return false;
  if (set.flags != nullptr && set.flags[k] != 1) return false;
  const QV_MATRIX& m = set.invCov[k];
  return set.means[k].count >= set.dims && m.Rows() == set.dims && m.Cols() == set.dims;
}

}  // namespace

bool ClusterTakesPart(const ClusterSet& set, int32_t k, float minCount) {
  return TakesPart(set, k, minCount);
}

int32_t TakingPartClusters(const ClusterSet& set, float minCount, int32_t* out) {
  int32_t n = 0;
  const int32_t size = std::min(set.size, kMaxClusterSetSize);
  for (int32_t k = 0; k < size; ++k) {
    if (TakesPart(set, k, minCount)) out[n++] = k;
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

// Cluster i of the packed set in the layout CappedDistance reads.
template <int32_t Dims>
float PackedDistance(const PackedClusters& packed, int32_t i, const float* x) {
  float mean[Dims];
  float m[Dims * Dims];
  for (int32_t v = 0; v < Dims; ++v) mean[v] = packed.means[v][i];
  for (int32_t v = 0; v < Dims * Dims; ++v) m[v] = packed.invCov[v][i];
  return CappedDistance<Dims>(mean, m, x);
}

template <int32_t Dims>
float LeastPacked(const PackedClusters& packed, const float* x, float start) {
  float best = start;
  for (int32_t i = 0; i < packed.count; ++i) {
    best = std::min(best, PackedDistance<Dims>(packed, i, x));
  }
  return best;
}

#if QV_CPU_VARIANTS
// CappedDistance of eight clusters at once, one in each lane, with the same
// float steps in the same order; the least of the clusters' distances, or
// +infinity for none. The order in which the least is taken does not matter:
// a capped distance is never a NaN, and never -0 (the sums start from +0).
template <int32_t Dims>
__attribute__((target("avx2"))) float LeastInLanes(const PackedClusters& packed,
                                                   const float* x) {
  const __m256 cap = _mm256_set1_ps(kClusterDistanceCap);
  const __m256 none = _mm256_set1_ps(std::numeric_limits<float>::infinity());
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256 least = none;
  for (int32_t first = 0; first < packed.count; first += 8) {
    __m256 d[Dims];
    for (int32_t i = 0; i < Dims; ++i) {
      d[i] = _mm256_sub_ps(_mm256_set1_ps(x[i]), _mm256_load_ps(&packed.means[i][first]));
    }
    __m256 sum = _mm256_setzero_ps();
    for (int32_t i = 0; i < Dims; ++i) {
      __m256 row = _mm256_setzero_ps();
      for (int32_t j = 0; j < Dims; ++j) {
        const __m256 m = _mm256_load_ps(&packed.invCov[i * Dims + j][first]);
        row = _mm256_add_ps(row, _mm256_mul_ps(m, d[j]));
      }
      sum = _mm256_add_ps(sum, _mm256_mul_ps(d[i], row));
    }
    // min_ps(a, b) is a < b ? a : b: the cap for a sum that is not a number.
    __m256 value = _mm256_min_ps(sum, cap);
    // Lanes past the count take no part.
    const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(packed.count - first), lane);
    value = _mm256_blendv_ps(none, value, _mm256_castsi256_ps(inside));
    least = _mm256_min_ps(value, least);
  }
  alignas(32) float lanes[8];
  _mm256_store_ps(lanes, least);
  float result = lanes[0];
  for (int32_t q = 1; q < 8; ++q) result = lanes[q] < result ? lanes[q] : result;
  return result;
}
#endif  // QV_CPU_VARIANTS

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

namespace {

// PackClusters for one dimension: the clusters TakingPartClusters lists,
// tested and copied in one pass.
template <int32_t Dims>
int32_t PackTakingPart(const ClusterSet& set, float minCount, PackedClusters* out) {
  int32_t n = 0;
  const int32_t size = std::min(set.size, kMaxClusterSetSize);
  for (int32_t k = 0; k < size; ++k) {
    if (!TakesPart(set, k, minCount)) continue;
    const float* mean = set.means[k].data;
    const float* m = set.invCov[k].Data();
    for (int32_t j = 0; j < Dims; ++j) out->means[j][n] = mean[j];
    for (int32_t j = 0; j < Dims * Dims; ++j) out->invCov[j][n] = m[j];
    ++n;
  }
  return n;
}

}  // namespace

void PackClusters(const ClusterSet& set, float minCount, PackedClusters* out) {
  out->dims = set.dims;
  switch (set.dims) {
    case 1: out->count = PackTakingPart<1>(set, minCount, out); break;
    case 2: out->count = PackTakingPart<2>(set, minCount, out); break;
    case 3: out->count = PackTakingPart<3>(set, minCount, out); break;
    default: out->count = 0;
  }
}

namespace qv_cluster_variants {

QV_PLAIN_VARIANT float LeastPackedClusterDistance(const PackedClusters& packed, const float* x,
                                                  float start) {
  switch (packed.dims) {
    case 1: return LeastPacked<1>(packed, x, start);
    case 2: return LeastPacked<2>(packed, x, start);
    case 3: return LeastPacked<3>(packed, x, start);
    default: return start;
  }
}

#if QV_CPU_VARIANTS
__attribute__((target("avx2"))) float LeastPackedClusterDistance(const PackedClusters& packed,
                                                                 const float* x, float start) {
  float least;
  switch (packed.dims) {
    case 1: least = LeastInLanes<1>(packed, x); break;
    case 2: least = LeastInLanes<2>(packed, x); break;
    case 3: least = LeastInLanes<3>(packed, x); break;
    default: return start;
  }
  // What std::min(start, ...) over the clusters in order gives, a start that
  // is not a number included.
  return least < start ? least : start;
}
#endif  // QV_CPU_VARIANTS

}  // namespace qv_cluster_variants

float LeastPackedClusterDistance(const PackedClusters& packed, const float* x, float start) {
  return qv_cluster_variants::LeastPackedClusterDistance(packed, x, start);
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
