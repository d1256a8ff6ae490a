// Colour models of one image region, learnt by the search engine from the
// photo itself: eight clusters, each with a mean, an inverse covariance and
// a weight (1 used, 0 ignored by the tests that consult weights), in RGB
// (0..255) or in chromaticity (r = R / S, g = G / S, S = R + G + B).
//
// Distances are squared Mahalanobis distances in single precision; a
// distance of 12 or more, a negative one or one that is not a number counts
// as a miss (12), any other as a hit (0).
#pragma once

#include <cstdint>

#include "foundation/float_vector.h"

constexpr int32_t kRegionColourClusters = 8;
constexpr float kColourMiss = 12.0f;

// One RGB region model; `learnt` is false for an empty slot.
struct RegionColourModel {
  bool learnt = false;
  float invCov[kRegionColourClusters][9] = {};  // 3 x 3 row-major, R, G, B
  QVFloatVector means[kRegionColourClusters];   // 3 each
  QVFloatVector weights;                        // 8
  void Clear() { learnt = false; }
};

// One chromaticity region model.
struct RegionChromaModel {
  bool learnt = false;
  float invCov[kRegionColourClusters][4] = {};  // 2 x 2 row-major, r, g
  QVFloatVector means[kRegionColourClusters];   // 2 each
  QVFloatVector weights;                        // 8
  void Clear() { learnt = false; }
};

// A float coordinate truncated toward zero and held within +-2^30 (a value
// that is not a number gives 0): far outside any image, never overflowing.
int32_t TruncatedCoordinate(float v);

// 0 for a hit (0 <= d < 12), 12 for a miss.
inline float MissOf(float d) { return d >= 0.0f && d < kColourMiss ? 0.0f : kColourMiss; }

// (v - mean)^T M (v - mean) for a 3-element (2-element) v.
float RgbDistance(const float v[3], const QVFloatVector& mean, const float* invCov);
float ChromaDistance(const float v[2], const QVFloatVector& mean, const float* invCov);

// Sum over samples first .. last (inclusive) of the least miss over the
// clusters k < count with positive weight (1e20 a sample when none has);
// 0 when last < first. A range outside the profiles raises
// ZEP_ERR_SIZE_MISMATCH.
float ColourMissScore(int32_t first, int32_t last, const QVFloatVector& r, const QVFloatVector& g,
                      const QVFloatVector& b, const QVFloatVector& weights,
                      const QVFloatVector* means, const float (*invCov)[9], int32_t count);

// qsort comparator of (float count, int index) pairs, largest count first.
struct CountIndexPair {
  float count;
  int32_t index;
};
int CompareCountsDescending(const void* a, const void* b);
