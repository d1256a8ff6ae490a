// The common steps of every colour-cluster training: collect the samples of
// a list of regions, build the clustering tree on them, and take per-leaf
// population means and covariances of the statistics pixels of all patch
// positions; then turn a covariance into the stored inverse.
#pragma once

#include <cstdint>

#include "colourmodel/region_sampling.h"
#include "foundation/bitmap.h"
#include "foundation/pyramid.h"
#include "foundation/qv_matrix.h"

// At most 16 leaves (depth limit 3).
constexpr int32_t kMaxTrainedLeaves = 16;

// Per-leaf statistics of one training: counts, means and the covariance
// (population, divided by the count) in `dims` components; a leaf that
// received no position has count 0, mean 0 and covariance 0.
struct LeafStatistics {
  int32_t leafCount = 0;
  int32_t dims = 0;
  float counts[kMaxTrainedLeaves] = {};
  float means[kMaxTrainedLeaves][3] = {};
  float cov[kMaxTrainedLeaves][3][3] = {};
};

// Sample positions of a region, after checking that its bounding box stays
// within kMaxRegionSpan pixels a side (a larger one raises `code`).
constexpr int32_t kMaxRegionSpan = 1 << 14;
int32_t CheckedSampleCount(const RegionShape& shape, int32_t code);

// Runs the three passes over the parts (their sample count `total` as
// counted) in `space` with features of featureLength values, a tree of
// depth limit depthLimit and leaves 0 .. leafCount - 1. Raises
// ZEP_ERR_NO_MEMORY when the samples cannot be allocated and
// ZEP_ERR_SIZE_MISMATCH for a feature length outside 1 .. 64.
void GatherLeafStatistics(const RegionShape* parts, int32_t partCount, int32_t total,
                          PatchSpace space, int32_t featureLength, const QV_Bitmap& image,
                          int32_t depthLimit, int32_t leafCount, LeafStatistics& stats);

// How a leaf's covariance C becomes its stored inverse: with I the
// identity, out = scale * inverse(scale * (C + floor I) + extra I), the
// inverse in closed form for 2 x 2 and the pseudo-inverse for 3 x 3. When a
// 2 x 2 inverse is still not finite the diagonal 1 / (C_ii + floor) is
// stored instead.
struct CovarianceInversion {
  double floor = 0.0;
  double scale = 1.0;
  double extra = 0.0;
};
void InvertLeafCovariance(const LeafStatistics& stats, int32_t leaf,
                          const CovarianceInversion& how, QV_MATRIX& out);

// The degenerate rule of the chromaticity and RGB clusters: when every
// variance of a leaf is 0, each becomes 0.01 and the covariances 0.
void ApplyDegenerateRule(LeafStatistics& stats);

// Level `level` of the fitter's borrowed pyramid; no pyramid, or a level it
// does not have, raises ZEP_ERR_INVALID_STATE.
const QV_Bitmap& PyramidLevel(QVPyramid* pyramid, int32_t level);

// 2^e for e in 0 .. 30; other values raise ZEP_ERR_INVALID_STATE.
int32_t PowerOfTwo(int32_t e);
