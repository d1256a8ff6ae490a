// Costs of a colour profile sampled across a contour, one per candidate
// position of a contour point; the contour search keeps the least.
//
// A profile holds 2n + 1 samples per channel: index n is the candidate
// itself, indices 0 .. n - 1 the inner side, n + 1 .. 2n the outer side.
// The cluster costs add, per sample pair k (inner k, outer k + n + 1),
// 2 outer - inner of the least capped distances over the clusters that take
// part (count above 16, use flag 1); a side without any such cluster counts
// 10^7. Low costs: the outer side matches the learnt colours, the inner side
// does not. A profile shorter than its half-length needs raises
// ZEP_ERR_SIZE_MISMATCH.
#pragma once

#include <cstdint>

#include "foundation/float_vector.h"
#include "foundation/qv_matrix.h"

// n = int(halfLength); 0 when n < 1. Chromaticity (r, g) profiles against 24
// chromaticity clusters.
float ChromaContourCost(float halfLength, const QVFloatVector& r, const QVFloatVector& g,
                        const QV_MATRIX invCov[24], const QVFloatVector means[24],
                        const QVFloatVector counts[24], const int32_t flags[24]);

// The same for (R, G, B) profiles against the first 24 clusters (all24) or
// the first 16 (the region clusters). A null flags array lets every cluster
// with count above 16 take part: the region clusters carry no use flags of
// their own, their training gates them by their counts alone.
float RgbContourCost(float halfLength, const QVFloatVector& R, const QVFloatVector& G,
                     const QVFloatVector& B, const QV_MATRIX invCov[], const QVFloatVector means[],
                     const QVFloatVector counts[], const int32_t flags[], bool all24);

// -|inner - outer| of the brightness sums R + G + B: inner over i = 0 while
// i < halfLength, outer over i = int(halfLength) + 1 .. int(2 halfLength).
// A half-length that is negative or not a number gives 0.
float ContrastContourCost(float halfLength, const QVFloatVector& R, const QVFloatVector& G,
                          const QVFloatVector& B);
