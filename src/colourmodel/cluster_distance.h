// Distances of a colour to the fitter's learnt clusters: squared Mahalanobis
// distances (x - mean)^T invCov (x - mean), never square-rooted, capped at
// 12 (a larger value, or one that is not a number, counts as 12).
//
// A cluster takes part when its count is above a threshold, its use flag
// (when the set has flags) equals 1, and its mean and inverse covariance
// have the set's dimension; a cluster of another shape never takes part.
#pragma once

#include <cstdint>

#include "foundation/float_vector.h"
#include "foundation/qv_matrix.h"

// The capped distance of a miss.
constexpr float kClusterDistanceCap = 12.0f;
// Chromaticity and RGB clusters take part only with a count above this.
constexpr float kClusterMinCount = 16.0f;
// At most this many clusters in one set.
constexpr int32_t kMaxClusterSetSize = 24;

// One set of clusters: `size` entries of each array; `dims` is 2 (r, g) or
// 3 (R, G, B); `flags` may be null (no flag gate).
struct ClusterSet {
  const QV_MATRIX* invCov = nullptr;
  const QVFloatVector* means = nullptr;
  const QVFloatVector* counts = nullptr;
  const int32_t* flags = nullptr;
  int32_t size = 0;
  int32_t dims = 0;
};

// True when cluster k of the set takes part with the count threshold.
bool ClusterTakesPart(const ClusterSet& set, int32_t k, float minCount);

// Indices of the taking-part clusters into out (room for
// kMaxClusterSetSize); returns their number.
int32_t TakingPartClusters(const ClusterSet& set, float minCount, int32_t* out);

// Capped distance of x (set.dims values) to cluster k, which must take part.
float CappedClusterDistance(const ClusterSet& set, int32_t k, const float* x);

// True when x is nearer than the cap to one of the listed clusters (the
// least capped distance is below the cap); stops at the first such cluster.
bool NearAnyCluster(const ClusterSet& set, const int32_t* clusters, int32_t n, const float* x);

// The least capped distance of x over the listed clusters; `start` when
// the list is empty.
float LeastClusterDistance(const ClusterSet& set, const int32_t* clusters, int32_t n,
                           const float* x, float start);

// The taking-part clusters of a set side by side, for many distances
// against the same set without reaching through the set's arrays: value v of
// cluster i's mean at means[v][i], element v of its row-major inverse
// covariance (dims x dims) at invCov[v][i], so that neighbouring clusters
// sit in neighbouring floats.
struct PackedClusters {
  int32_t count = 0;
  int32_t dims = 0;
  alignas(32) float means[3][kMaxClusterSetSize] = {};
  alignas(32) float invCov[9][kMaxClusterSetSize] = {};
};

// The clusters TakingPartClusters lists, in its order.
void PackClusters(const ClusterSet& set, float minCount, PackedClusters* out);

// LeastClusterDistance over the packed clusters: the same value, bit for bit.
float LeastPackedClusterDistance(const PackedClusters& packed, const float* x, float start);
