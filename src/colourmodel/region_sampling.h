// Region sampling for the colour clusters of the fitter: the region shapes
// (rectangle, wedge, four triangle orientations, cells of a label mask), the
// two feature spaces of 2 x 2 pixel patches (chromaticity, 8 values; RGB, 12
// values) and the three passes of a training over a region: collect sample
// vectors for the clustering tree, accumulate per-cluster means, accumulate
// per-cluster covariances.
//
// Each shape has a sample grid (every second row from its first row, every
// second column from each row's first column; masks: every fourth row and
// column where the mask holds 180) and a full grid (every row and column; the
// mean and covariance passes). A patch's feature picks its cluster; the
// statistics are those of the patch's bottom-right pixel. Pixels outside the
// image read white.
//
// The count functions add exactly the number of positions the collect
// functions visit. The collect functions write at most `capacity` vectors in
// all (next never passes it). Leaves numbered at or past `leafCount` are not
// accumulated.
#pragma once

#include <cstdint>

#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "foundation/cluster_tree.h"
#include "foundation/float_array_6d.h"
#include "foundation/float_vector.h"

// Mask code of a pixel inside the drawn contour polygon.
constexpr uint8_t kMaskInsideContour = 180;
// Mask code of the rows above a contour's ends.
constexpr uint8_t kMaskAboveContour = 13;

// The shape of a region and its parameters.
struct RegionShape {
  enum Kind { kRectangle, kWedge, kTriangle, kMaskedCells };
  Kind kind = kRectangle;
  // Rectangle and triangle box: x0 <= x < x1 (triangles: x <= x1), y0 <= y < y1.
  // Wedge: apex (x0, y0), rows up to y1 (yEnd) exclusive.
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int32_t triangleType = 0;  // 1..4; any other type has no positions
  float height = 0.0f;       // wedge height scale h
  float width = 0.0f;        // wedge width scale w
  const QV_AlphaBitmap* mask = nullptr;
  // Prior-map filter of a rectangle (null: none): a position (x, y) is kept
  // only when cell (column x - 25, row y - 25) of map `priorMap` lies in the
  // 120 x 160 map and holds a value above 0.
  const QVFloatArray6D* priorMaps = nullptr;
  int32_t priorMap = 0;

  static RegionShape Rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  static RegionShape Wedge(int32_t x0, int32_t y0, int32_t yEnd, float h, float w);
  static RegionShape Triangle(int32_t type, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  static RegionShape MaskedCells(const QV_AlphaBitmap& mask);
  // A rectangle filtered by prior map m of maps (9 x 160 x 120 values, map
  // m's cell (row r, column c) at m + 9 (r + 160 c)).
  static RegionShape PriorMapRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                       const QVFloatArray6D& maps, int32_t m);
};

// Extents of the prior maps: nine maps of 120 columns by 160 rows; map cell
// (c, r) belongs to pixel (c + 25, r + 25).
constexpr int32_t kPriorMapCount = 9;
constexpr int32_t kPriorMapColumns = 120;
constexpr int32_t kPriorMapRows = 160;
constexpr int32_t kPriorMapMargin = 25;

// Feature spaces of the patches.
enum class PatchSpace { kChroma, kRgb };

// Per-leaf accumulators of one pass, indexed by leaf (leafCount entries).
// sums / squares hold 2 (chromaticity: r, g) or 3 (RGB) arrays; products
// hold 1 (r g) or 3 (R G, R B, G B); means 2 or 3 arrays of per-leaf means.
struct ClusterAccumulators {
  float* sums[3] = {nullptr, nullptr, nullptr};
  float* counts = nullptr;
  float* squares[3] = {nullptr, nullptr, nullptr};
  float* products[3] = {nullptr, nullptr, nullptr};
  const float* means[3] = {nullptr, nullptr, nullptr};
  int32_t leafCount = 0;

  // The arrays of a mean pass (c null for chromaticity).
  static ClusterAccumulators ForMeans(float* a, float* b, float* c, float* counts,
                                      int32_t leafCount);
  // The arrays of a covariance pass: squares of a, b, c; products ab, ac, bc
  // (ac, bc and c null for chromaticity); the per-leaf means.
  static ClusterAccumulators ForCovariances(float* aa, float* bb, float* cc, float* ab, float* ac,
                                            float* bc, const float* meanA, const float* meanB,
                                            const float* meanC, int32_t leafCount);
};

// The three passes, written once for every shape.
int32_t CountSamplePositions(const RegionShape& shape);
void CollectSamples(const RegionShape& shape, PatchSpace space, QVFloatVector* samples,
                    int32_t capacity, const QV_Bitmap& image, int32_t& next,
                    int32_t featureLength);
void AccumulateMeans(const RegionShape& shape, PatchSpace space, const QV_Bitmap& image,
                     QVFloatVector& probe, const QVClusterTree& tree, ClusterAccumulators& acc);
void AccumulateCovariances(const RegionShape& shape, PatchSpace space, const QV_Bitmap& image,
                           QVFloatVector& probe, const QVClusterTree& tree,
                           ClusterAccumulators& acc);

// Chromaticity of a pixel: (R / s, G / s), s = R + G + B, in double stored as
// float; (0, 0) for black.
void PixelChroma(const QV_Bitmap& image, int32_t x, int32_t y, float* r, float* g);

// --- Rectangles ---
void CountRectPatches(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t& count);
void SampleRectChroma(int32_t x0, int32_t y0, int32_t x1, int32_t y1, QVFloatVector* samples,
                      int32_t capacity, const QV_Bitmap& image, int32_t& next,
                      int32_t featureLength);
void SampleRectRgb(int32_t x0, int32_t y0, int32_t x1, int32_t y1, QVFloatVector* samples,
                   int32_t capacity, const QV_Bitmap& image, int32_t& next,
                   int32_t featureLength);
void AccumulateRectChromaMeans(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                               const QV_Bitmap& image, QVFloatVector& probe,
                               const QVClusterTree& tree, float* sumR, float* sumG,
                               float* counts, int32_t leafCount);
void AccumulateRectRgbMeans(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                            const QV_Bitmap& image, QVFloatVector& probe,
                            const QVClusterTree& tree, float* sumR, float* sumG, float* sumB,
                            float* counts, int32_t leafCount);
void AccumulateRectChromaCovariances(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                     const QV_Bitmap& image, QVFloatVector& probe,
                                     const QVClusterTree& tree, float* varR, float* varG,
                                     float* covRG, const float* meanR, const float* meanG,
                                     int32_t leafCount);
void AccumulateRectRgbCovariances(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                  const QV_Bitmap& image, QVFloatVector& probe,
                                  const QVClusterTree& tree, float* varR, float* varG,
                                  float* varB, float* covRG, float* covRB, float* covGB,
                                  const float* meanR, const float* meanG, const float* meanB,
                                  int32_t leafCount);

// --- Wedges: apex (x0, y0), rows y0 + int(0.8 h) <= y < yEnd, columns x0 ..
// x0 + int((y - y0 + 1) / h * w). A height that is not positive or not
// finite gives an empty wedge. ---
void CountWedgePatches(int32_t x0, int32_t y0, int32_t yEnd, float h, float w, int32_t& count);
void SampleWedgeChroma(int32_t x0, int32_t y0, int32_t yEnd, float h, float w,
                       QVFloatVector* samples, int32_t capacity, const QV_Bitmap& image,
                       int32_t& next, int32_t featureLength);
void SampleWedgeRgb(int32_t x0, int32_t y0, int32_t yEnd, float h, float w,
                    QVFloatVector* samples, int32_t capacity, const QV_Bitmap& image,
                    int32_t& next, int32_t featureLength);
void AccumulateWedgeChromaMeans(int32_t x0, int32_t y0, int32_t yEnd, float h, float w,
                                const QV_Bitmap& image, QVFloatVector& probe,
                                const QVClusterTree& tree, float* sumR, float* sumG,
                                float* counts, int32_t leafCount);
void AccumulateWedgeRgbMeans(int32_t x0, int32_t y0, int32_t yEnd, float h, float w,
                             const QV_Bitmap& image, QVFloatVector& probe,
                             const QVClusterTree& tree, float* sumR, float* sumG, float* sumB,
                             float* counts, int32_t leafCount);
void AccumulateWedgeChromaCovariances(int32_t x0, int32_t y0, int32_t yEnd, float h, float w,
                                      const QV_Bitmap& image, QVFloatVector& probe,
                                      const QVClusterTree& tree, float* varR, float* varG,
                                      float* covRG, const float* meanR, const float* meanG,
                                      int32_t leafCount);
void AccumulateWedgeRgbCovariances(int32_t x0, int32_t y0, int32_t yEnd, float h, float w,
                                   const QV_Bitmap& image, QVFloatVector& probe,
                                   const QVClusterTree& tree, float* varR, float* varG,
                                   float* varB, float* covRG, float* covRB, float* covGB,
                                   const float* meanR, const float* meanG, const float* meanB,
                                   int32_t leafCount);

// out_i = (R_i, G_i, B_i) / (R_i + G_i + B_i) for i = 0 .. 2 halfLength (all
// three 0 where the sum is 0); no more than the shortest vector holds.
void ProfileToChroma(const QVFloatVector& R, const QVFloatVector& G, const QVFloatVector& B,
                     QVFloatVector& rOut, QVFloatVector& gOut, QVFloatVector& bOut,
                     float halfLength);
