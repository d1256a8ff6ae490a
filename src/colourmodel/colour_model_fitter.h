// ZEPColourModelFitter: fits the shape model of one facial feature or outline
// (a block of a side model file) to a photo with colour evidence. One object
// holds the settings (public fields written before a run), the shape model
// and contour tables of the loaded block, the per-level colour profile cells,
// three sets of colour clusters with their use flags, the prior maps, a
// borrowed image pyramid, the photo's two-point normalisation and the
// results of the last search.
//
// Roles: a long-lived sibling per photo analysis learns the photo's clusters
// and lends its pyramid; a fresh fitter per feature search loads one block,
// borrows the pyramid, copies the sibling's clusters and searches.
#pragma once

#include <cstdint>

#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "foundation/cluster_tree.h"
#include "foundation/float_array_6d.h"
#include "foundation/float_vector.h"
#include "foundation/pyramid.h"
#include "foundation/qv_matrix.h"
#include "foundation/small_block_pool.h"

constexpr int32_t kChromaClusterCount = 24;
constexpr int32_t kRegionClusterCount = 16;

class ZEPColourModelFitter : public PoolObject {
 public:
  ZEPColourModelFitter();
  ~ZEPColourModelFitter() = default;
  ZEPColourModelFitter(const ZEPColourModelFitter&) = delete;
  ZEPColourModelFitter& operator=(const ZEPColourModelFitter&) = delete;

  // --- Settings ---
  int32_t profileMode = 1;
  int32_t bandHalfWidth = 3;
  float varianceFraction = 0.98f;
  float anchorX = 162.5f;
  float anchorY = 262.5f;
  int32_t iterationsPerLevel = 30;
  int32_t startLevel = 0;
  int32_t endLevel = 0;
  int32_t pyramidDepth = 4;  // callers write 4; the fitter does not read it
  float searchHalfWidth = 12.0f;
  float convergenceFraction = 0.9f;
  int32_t usePinnedPoints = 0;
  QVFloatVector pinnedX;
  QVFloatVector pinnedY;
  QVFloatVector pinnedIndex;
  float pinnedWeight = 3.0f;
  int32_t uniformWeights = 1;
  float mahalanobisLimit = 5.0f;

  // --- Results and shape model ---
  QVFloatVector resultX;
  QVFloatVector resultY;
  QVFloatVector meanX;
  QVFloatVector meanY;
  int32_t featureType = 0;

  // --- Colour clusters ---
  QVFloatVector chromaMeans[kChromaClusterCount];
  QV_MATRIX chromaInvCov[kChromaClusterCount];
  QVFloatVector chromaCounts[kChromaClusterCount];
  int32_t chromaUseFlags[kChromaClusterCount] = {};
  QVFloatVector rgbMeans[kChromaClusterCount];
  QV_MATRIX rgbInvCov[kChromaClusterCount];
  QVFloatVector rgbCounts[kChromaClusterCount];
  int32_t rgbUseFlags[kChromaClusterCount] = {};
  int32_t chromaUseFlagsMiddle[kChromaClusterCount] = {};
  int32_t rgbUseFlagsMiddle[kChromaClusterCount] = {};
  int32_t chromaUseFlagsUpper[kChromaClusterCount] = {};
  int32_t rgbUseFlagsUpper[kChromaClusterCount] = {};
  int32_t middleCostSelector = 0;
  int32_t upperCostSelector = 0;
  QVFloatVector regionMeans[kRegionClusterCount];
  QV_MATRIX regionInvCov[kRegionClusterCount];
  QVFloatVector regionCounts[kRegionClusterCount];
  float regionMinCount = 0.0f;
  QVFloatVector bestRegionMeans[kRegionClusterCount];
  QV_MATRIX bestRegionInvCov[kRegionClusterCount];
  QVFloatVector bestRegionCounts[kRegionClusterCount];

  // --- Search bookkeeping and statistics ---
  QVFloatArray6D profileInvCov;
  float searchScore = 0.0f;
  float bestScore = 0.0f;
  float fitAngle = 0.0f;
  float fitScaleError = 0.0f;
  float fitOffsetX = 0.0f;
  float fitOffsetY = 0.0f;
  uint8_t retryMarker = 0;

  // --- Contour and profile tables of the loaded block ---
  int32_t levelCount = 0;
  int32_t sampleCount = 0;
  int32_t cellRows = 0;
  int32_t cellCols = 0;
  int32_t contourCount = 0;
  int32_t contourWidth = 0;
  QVFloatArray6D contourPoints;  // (r, s): 1-based point numbers
  QVFloatVector contourOpen;
  QVFloatVector contourLengths;
  int32_t halfPixelShift = 1;
  QVFloatVector eigenvalues;
  QVFloatArray6D eigenvectors;
  QVFloatArray6D tableA;
  QVFloatArray6D tableD;
  QVFloatArray6D tableE;
  QVFloatArray6D jetTable1;
  QVFloatArray6D jetTable2;
  int32_t jetExampleCount = 0;
  int32_t jetLength = 0;
  int32_t jetFlag = 0;
  QVPyramid* pyramid = nullptr;  // borrowed, never freed
  int32_t coordCount = 0;
  int32_t modeCount = 0;
  QVFloatVector meanShape;
  QV_MATRIX modes;   // 2N x M'
  QV_MATRIX modesT;  // M' x 2N
  QVFloatVector usedEigenvalues;
  int32_t profileLength = 0;
  QVFloatArray6D profileTable;
  QVFloatArray6D profileCovTable;   // (level, contour, slot, sample, row, column)
  QVFloatArray6D profileMeanTable;  // (level, contour, slot, sample, component)
  QVFloatArray6D priorMaps;         // 9 x 160 x 120
  QVFloatVector priorOffsets;       // 18
  int32_t anchorIndexA = 14;        // feature types 1, 4, 19
  int32_t anchorIndexB = 3;         // feature types 2, 5, 20
  int32_t anchorIndexDefault = 0;
  int32_t anchorIndexC = 24;        // feature types 3, 22
  float normScale = 1.0f;
  float normAngle = 0.0f;
  float normCentreX = 0.0f;
  float normCentreY = 0.0f;

  // --- Copies of a sibling's clusters (fitter_clusters.cpp) ---
  void SetChromaClusters(const QV_MATRIX* invCov, const QVFloatVector* means,
                         const QVFloatVector* counts, const int32_t* flags);
  void SetClusters(const QV_MATRIX* chromaInv, const QVFloatVector* chromaMean,
                   const QVFloatVector* chromaCount, const QV_MATRIX* rgbInv,
                   const QVFloatVector* rgbMean, const QVFloatVector* rgbCount,
                   const int32_t* flags);
  void SetRegionClusters(const QV_MATRIX* invCov, const QVFloatVector* means,
                         const QVFloatVector* counts);
  void SetRangeChromaFlags(const int32_t* middle, const int32_t* upper, int32_t middleSelector,
                           int32_t upperSelector);
  void SetRangeRgbFlags(const int32_t* middle, const int32_t* upper, int32_t middleSelector,
                        int32_t upperSelector);
  void CopyRegionClusters();

  // --- Model loading (fitter_model_loading.cpp) ---
  // Reads block `block` of a side model file. The format value must be 1000
  // with guide points given, 4000 otherwise; a file that cannot be opened,
  // ends early, holds a count that does not fit, or a block kind outside
  // 1..4, or profile cells of blocks 0 and 1 that are not 2 x 2 raises
  // ZEP_ERR_MODEL_VERSION. `spare` is not read.
  void LoadModelPart(const char* path, int32_t block, int32_t spare, uint8_t guidePointsGiven);
  // profileInvCov := the inverses of the 2 x 2 cells of profileCovTable for
  // levels 0 .. startLevel, each cell's diagonal raised by 1e-6 first; a
  // cell that still cannot be inverted takes its pseudo-inverse. Raises
  // ZEP_ERR_SIZE_MISMATCH when the cells are not 2 x 2, the table does not
  // hold the loaded extents, or startLevel is not in 0 .. levelCount - 1.
  void InvertProfileCovariances();

  // --- Normalised frame, warps and template choice (normalised_frame.cpp,
  // point_warps.cpp, template_choice.cpp) ---
  // The frame in which A -> B runs along +v with A at (0, -target / 2) and B
  // at (0, target / 2): normCentre = the midpoint of AB, normAngle =
  // atan2(B.x - A.x, B.y - A.y), normScale = |AB| / target (photo pixels per
  // frame unit). Coincident or non-finite points, or a target that is not a
  // positive finite number, raise ZEP_ERR_DEGENERATE and change nothing.
  // The four trailing ints are not read.
  void SetNormalisation(float ax, float ay, float bx, float by, float target, int32_t, int32_t,
                        int32_t, int32_t);
  // SetNormalisation, then dst := the (left + right + 1) x (top + bottom + 1)
  // frame image: pixel (j, i) is the bilinear sample of the photo at the
  // photo point of frame point (j - left, i - top); positions on or past the
  // photo's border copy the nearest pixel one inside it. A frame size below 1
  // or above 65536 a side raises ZEP_ERR_SIZE_MISMATCH before anything is
  // written. The int after B is not read.
  void NormaliseImage(QV_Bitmap& dst, const QV_Bitmap& src, float ax, float ay, float bx,
                      float by, int32_t, float target, int32_t left, int32_t right, int32_t top,
                      int32_t bottom);
  // count interleaved (x, y) pairs from photo to frame pixel coordinates
  // (frame point plus the offsets) and back; src and dst may be one array.
  void PhotoToNormalised(const float* src, float* dst, int32_t count, int32_t offsetX,
                         int32_t offsetY) const;
  void NormalisedToPhoto(const float* src, float* dst, int32_t count, int32_t offsetX,
                         int32_t offsetY) const;
  // Least-squares bilinear warp (8 x 1: a0 .. a7) mapping (x, y) to
  // (a0 x + a1 y + a2 xy + a3, a4 x + a5 y + a6 xy + a7). Between 1 and
  // 65536 points, all vectors of one length, else ZEP_ERR_SIZE_MISMATCH.
  static void FitBilinearWarp(const QVFloatVector& sourceX, const QVFloatVector& sourceY,
                              const QVFloatVector& targetX, const QVFloatVector& targetY,
                              QV_MATRIX& parameters);
  // The radial warp of the shape-model engine: kernel |p - s_i| + 0.001 plus
  // an affine part ((n + 3) x 2 coefficients); ApplyRadialWarp maps
  // (x[0], y[0]) into (outX[0], outY[0]).
  static void FitRadialWarp(const QVFloatVector& sourceX, const QVFloatVector& sourceY,
                            const QVFloatVector& targetX, const QVFloatVector& targetY,
                            QV_MATRIX& coefficients);
  static void ApplyRadialWarp(const QVFloatVector& sourceX, const QVFloatVector& sourceY,
                              const QVFloatVector& x, const QVFloatVector& y,
                              QVFloatVector& outX, QVFloatVector& outY,
                              const QV_MATRIX& coefficients);
  // The polyline through the listed points of a shape (x's then y's)
  // resampled to count rows at equal arc-length steps.
  static void ResamplePointSubset(const QVFloatVector& shape, QV_MATRIX& out,
                                  const QVFloatVector& pointNumbers, int32_t count);
  // (xs[index], ys[index]) := the first row of points (x, y per row) at the
  // least squared distance below 1e20. An index outside both vectors or a
  // matrix of fewer than 2 columns raises ZEP_ERR_SIZE_MISMATCH.
  static void SnapToNearestPoint(const QV_MATRIX& points, QVFloatVector& xs, QVFloatVector& ys,
                                 int32_t index);
  // out := the photo's size, each pixel the frame mask's value at the
  // pixel's frame position on pyramid level `level` (0 .. 30), 13 where that
  // lies on or past the mask's border.
  void WarpMaskToPhoto(const QV_AlphaBitmap& mask, QV_AlphaBitmap& out, const QV_Bitmap& photo,
                       int32_t offsetX, int32_t offsetY, int32_t level) const;
  // The least residual of the outline through points 6, 7, 8, 9, 0, 10, 11,
  // 87 .. 90, 12 of the shape (xs, ys; the first P = examples.Cols() / 2
  // points) aligned onto each example's polyline (first sampleCount rows);
  // 1e20 without examples. The array after the matrix is not read.
  static float ChooseExampleShape(const QV_MATRIX* polylines, QVFloatVector& xs,
                                  QVFloatVector& ys, const QV_MATRIX& examples, const QV_MATRIX*,
                                  int32_t sampleCount);
  // The same on the second set with the longer outline; the shape is then
  // rebuilt around the best example (its end points snapped onto a blend of
  // the example and the aligned outline, its points 0, 6 .. 9 taken from the
  // example) and written back. Without examples: 1e20 and the shape as it
  // was. A chosen pose that cannot be inverted raises ZEP_ERR_DEGENERATE with
  // the shape as it was.
  static float ChooseExampleShapeFallback(const QV_MATRIX* polylines, QVFloatVector& xs,
                                          QVFloatVector& ys, const QV_MATRIX& examples,
                                          const QV_MATRIX*, int32_t sampleCount);

  // --- Contour search (contour_search.cpp, candidate_cost.cpp) ---
  // Fits the loaded block's shape model to the borrowed pyramid, levels
  // startLevel down to endLevel, and writes resultX, resultY, searchScore and
  // the four fit statistics; anchorX, anchorY become the start centre. A
  // level ends after iterationsPerLevel iterations or at the first iteration
  // in which at least convergenceFraction of the points moved less than
  // half of searchHalfWidth. Refused before anything is written:
  // ZEP_ERR_MODEL_VERSION for a profileMode outside 0 .. 3, a profile
  // half-length b or segment half-length searchHalfWidth + b that is not a
  // whole number (b at least 1, searchHalfWidth 0 .. 1000), or profile cells
  // of sampleCount outside 1 .. b (feature types 2, 5; at least 1 for types
  // 1, 4); ZEP_ERR_INVALID_STATE without a pyramid holding the levels
  // searched or with a bandHalfWidth outside 0 .. 1000;
  // ZEP_ERR_SIZE_MISMATCH for a model, contour table, profile cell table or
  // pinned point that does not fit. When the job's error code
  // is set at an iteration's checkpoint it returns at once. The argument is
  // not read.
  void Search(int32_t);
  // Cost of one candidate window (2b + 1 samples of chromaticity r, g and of
  // R, G, B) at contour position `position`, smaller is better: the profile
  // cell cost where the feature type uses its cells (cellInvCov, cellMeans
  // as GetProfileCell lays them out), else the cluster cost of its type and
  // position. Region clusters take part by their counts alone.
  float CandidateCost(const QVFloatVector& r, const QVFloatVector& g, int32_t position,
                      float halfLength, const QVFloatVector& cellInvCov,
                      const QVFloatVector& cellMeans, const QVFloatVector& R,
                      const QVFloatVector& G, const QVFloatVector& B) const;
  // True where CandidateCost reads the profile cell.
  bool UsesProfileCell(int32_t position) const;

  // --- Region sampling by triangles and mask cells (fitter_region_sampling.cpp) ---
  static void CountTrianglePatches(int32_t type, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                   int32_t& count);
  static void SampleTriangleChroma(int32_t type, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                   QVFloatVector* samples, int32_t capacity,
                                   const QV_Bitmap& image, int32_t& next, int32_t featureLength);
  static void SampleTriangleRgb(int32_t type, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                QVFloatVector* samples, int32_t capacity, const QV_Bitmap& image,
                                int32_t& next, int32_t featureLength);
  static void AccumulateTriangleChromaMeans(int32_t type, int32_t x0, int32_t y0, int32_t x1,
                                            int32_t y1, const QV_Bitmap& image,
                                            QVFloatVector& probe, const QVClusterTree& tree,
                                            float* sumR, float* sumG, float* counts,
                                            int32_t leafCount);
  static void AccumulateTriangleRgbMeans(int32_t type, int32_t x0, int32_t y0, int32_t x1,
                                         int32_t y1, const QV_Bitmap& image, QVFloatVector& probe,
                                         const QVClusterTree& tree, float* sumR, float* sumG,
                                         float* sumB, float* counts, int32_t leafCount);
  static void AccumulateTriangleChromaCovariances(int32_t type, int32_t x0, int32_t y0,
                                                  int32_t x1, int32_t y1, const QV_Bitmap& image,
                                                  QVFloatVector& probe, const QVClusterTree& tree,
                                                  float* varR, float* varG, float* covRG,
                                                  const float* meanR, const float* meanG,
                                                  int32_t leafCount);
  static void AccumulateTriangleRgbCovariances(int32_t type, int32_t x0, int32_t y0, int32_t x1,
                                               int32_t y1, const QV_Bitmap& image,
                                               QVFloatVector& probe, const QVClusterTree& tree,
                                               float* varR, float* varG, float* varB,
                                               float* covRG, float* covRB, float* covGB,
                                               const float* meanR, const float* meanG,
                                               const float* meanB, int32_t leafCount);
  // Stores the number of cells (x, y multiples of 4) holding 180.
  static void CountMaskedCells(int32_t& count, const QV_AlphaBitmap& mask);
  static void SampleMaskedRgb(const QV_AlphaBitmap& mask, QVFloatVector* samples,
                              int32_t capacity, const QV_Bitmap& image, int32_t& next,
                              int32_t featureLength);

  // --- Label masks (contour_mask.cpp) ---
  // Rows 0 .. int(min(ys[0], ys[n - 1])) - 1 of the mask become 13, n the
  // point count; nothing for n = 0, rows past the mask are not written.
  static void MarkRowsAboveCurve(QV_AlphaBitmap& mask, const QVFloatVector& xs,
                                 const QVFloatVector& ys);
  // Draws the closed polygon's edges one pixel a row (nearly horizontal
  // edges, |slope| <= 0.1, are left out) and fills each row between its
  // leftmost and rightmost drawn pixel, all with 180.
  static void FillPolygonMask(const QVFloatVector& xs, const QVFloatVector& ys,
                              QV_AlphaBitmap& mask);

  // --- Cluster training, image classification and colour tests
  // (colour_cluster_training.cpp, prior_map_clusters.cpp,
  // colour_image_classification.cpp, colour_tests.cpp) ---
  // The trainers learn 4 clusters from their regions at pyramid level
  // `level` into the outputs (leaves 0 .. 3). An empty region, or one more
  // than 16384 pixels a side, raises ZEP_ERR_SIDE_LAYOUT (single region,
  // wedge) or ZEP_ERR_SIDE_PART (combined regions) before anything is
  // written. Every covariance gets a small diagonal floor before inversion.
  void TrainChromaRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, QV_MATRIX* invCov,
                       QVFloatVector* means, float* counts, int32_t featureLength,
                       int32_t level);
  void TrainChromaWedge(int32_t x0, int32_t y0, int32_t yEnd, float h, float w,
                        QV_MATRIX* invCov, QVFloatVector* means, float* counts,
                        int32_t featureLength, int32_t level, int32_t sizeLevel);
  void TrainChromaRectsTriangle(int32_t ax0, int32_t ay0, int32_t ax1, int32_t ay1,
                                int32_t tx0, int32_t ty0, int32_t tx1, int32_t ty1,
                                int32_t bx0, int32_t by0, int32_t bx1, int32_t by1,
                                QV_MATRIX* invCov, QVFloatVector* means, float* counts,
                                int32_t featureLength, int32_t level);
  void TrainChromaTriangles(int32_t ax0, int32_t ay0, int32_t ax1, int32_t ay1, int32_t bx0,
                            int32_t by0, int32_t bx1, int32_t by1, QV_MATRIX* invCov,
                            QVFloatVector* means, float* counts, int32_t featureLength,
                            int32_t level);
  void TrainRgbRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, QV_MATRIX* invCov,
                    QVFloatVector* means, float* counts, int32_t featureLength, int32_t level);
  void TrainRgbWedge(int32_t x0, int32_t y0, int32_t yEnd, float h, float w, QV_MATRIX* invCov,
                     QVFloatVector* means, float* counts, int32_t featureLength, int32_t level,
                     int32_t sizeLevel);
  void TrainRgbRectsTriangle(int32_t ax0, int32_t ay0, int32_t ax1, int32_t ay1, int32_t tx0,
                             int32_t ty0, int32_t tx1, int32_t ty1, int32_t bx0, int32_t by0,
                             int32_t bx1, int32_t by1, QV_MATRIX* invCov, QVFloatVector* means,
                             float* counts, int32_t featureLength, int32_t level);
  void TrainRgbTriangles(int32_t ax0, int32_t ay0, int32_t ax1, int32_t ay1, int32_t bx0,
                         int32_t by0, int32_t bx1, int32_t by1, QV_MATRIX* invCov,
                         QVFloatVector* means, float* counts, int32_t featureLength,
                         int32_t level);
  // All 24 chromaticity (RGB) clusters from the six region groups around
  // the guide points P1 .. P5 (P5y unused).
  void LearnChromaClusters(float p1x, float p1y, float p2x, float p2y, float p3x, float p3y,
                           float p4x, float p4y, float p5x, float p5y, int32_t level,
                           int32_t sizeLevel);
  void LearnRgbClusters(float p1x, float p1y, float p2x, float p2y, float p3x, float p3y,
                        float p4x, float p4y, float p5x, float p5y, int32_t level,
                        int32_t sizeLevel);
  // The 16 region clusters and regionMinCount from one rectangle left of
  // P5x above P1y, or from the prior-map region of map m (0 .. 8).
  void LearnRegionClusters(float p1x, float p1y, float p2x, float p2y, float p3x, float p3y,
                           float p4x, float p4y, float p5x, float p5y, int32_t level,
                           int32_t sizeLevel);
  void LearnPriorMapClusters(float p1x, float p1y, float p2x, float p2y, float p3x, float p3y,
                             float p4x, float p4y, float p5x, float p5y, int32_t level,
                             int32_t m);
  // The prior-map region of map m at level `level`: its two bands as
  // filtered rectangles, and the passes of a training over them.
  void CountPriorRegionPatches(float p1y, float p5x, float p5y, int32_t level, int32_t m,
                               int32_t& count) const;
  static void ResizePriorRegionSamples(QVFloatVector* samples, int32_t count);
  void SamplePriorRegion(float p1y, float p5x, float p5y, int32_t level, int32_t m,
                         QVFloatVector* samples, int32_t capacity, const QV_Bitmap& image,
                         int32_t& next) const;
  void AccumulatePriorRegionMeans(float p1y, float p5x, float p5y, int32_t level, int32_t m,
                                  const QV_Bitmap& image, QVFloatVector& probe,
                                  const QVClusterTree& tree, float* sumR, float* sumG,
                                  float* sumB, float* counts) const;
  void AccumulatePriorRegionCovariances(float p1y, float p5x, float p5y, int32_t level,
                                        int32_t m, const QV_Bitmap& image, QVFloatVector& probe,
                                        const QVClusterTree& tree, float* varR, float* varG,
                                        float* varB, float* covRG, float* covRB, float* covGB,
                                        const float* meanR, const float* meanG,
                                        const float* meanB) const;
  // Labels every pixel of the level by its chromaticity: 128 (or 200 over
  // 254) near a chromaticity cluster, else 13 (254 stays).
  void ClassifyImage(QV_AlphaBitmap& mask, int32_t level);
  // Marks the rows above the contour (xs, ys) with 13 and splits the colours
  // inside its polygon into 128 (the class dominating the reference areas
  // around P1 .. P5) and 254.
  void LearnMaskedClusters(QV_AlphaBitmap& mask, const QVFloatVector& xs,
                           const QVFloatVector& ys, int32_t level, float p1x, float p1y,
                           float p2x, float p2y, float p3x, float p3y, float p4x, float p4y,
                           float p5x, float p5y);
  void SplitMaskedColours(QV_AlphaBitmap& mask, const QV_AlphaBitmap& polygon, int32_t level,
                          float p1x, float p1y, float p3x, float p3y, float p4x, float p4y,
                          float p5x, float p5y);
  // Window tests on level 0: whether the 10 x 10 window beside (x, y)
  // lacks the learnt colours. Window of type 1: rows from int(y - 5),
  // columns from int(x + 5); type 2: int(y - 10), int(x + 5); type 3:
  // int(y + 5), int(x) (the ...Below tests: int(y + 10), int(x + 5)); any
  // other type: from 0, 0. Clusters with count above 16 take part; the
  // ...Clusters tests set the use flag of every cluster found in the window
  // to 0.
  bool WindowLacksChroma(int32_t type, float x, float y) const;
  bool WindowLacksRgb(int32_t type, float x, float y) const;
  bool WindowLacksChromaBelow(int32_t type, float x, float y) const;
  bool WindowLacksRgbBelow(int32_t type, float x, float y) const;
  bool WindowLacksChromaClusters(int32_t type, float x, float y);
  bool WindowLacksRgbClusters(int32_t type, float x, float y);
  bool WindowLacksChromaClustersBelow(int32_t type, float x, float y);
  // Pixels of the mask (inside it) near a region cluster with count above
  // regionMinCount: 13 becomes 254, 128 becomes 200.
  void RelabelMaskByClusters(const QV_Bitmap& image, QV_AlphaBitmap& mask) const;
  // Integer means and deviations of the colour of the box x0 .. x1, y0 ..
  // y1 (inclusive) of a pyramid level, pixels outside the image white. An
  // empty box gives means (100, 50, 1) and deviations 10; one pixel gives
  // deviations 0.
  struct ColourStats {
    float meanR, meanG, meanB, devR, devG, devB;
  };
  ColourStats RegionColourStats(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                int32_t level) const;
  // The 2 x 2 inverse covariances (invCovOut[4i + 2j + k] = row k, column j)
  // and 2-element means (meanOut[2i + j]) of the sampleCount samples of one
  // profile cell. Raises ZEP_ERR_SIZE_MISMATCH when columns or rows are
  // outside 0 .. 2, an output is too short, or the cell lies outside a table.
  void GetProfileCell(QVFloatVector& invCovOut, QVFloatVector& meanOut, int32_t columns,
                      int32_t rows, int32_t level, int32_t contour, int32_t slot,
                      const QVFloatArray6D& invCovTable,
                      const QVFloatArray6D& meanTable) const;
};

// Owns one fitter; the pointer is null when it cannot be allocated.
class ColourFitterHolder : public PoolObject {
 public:
  ColourFitterHolder() : fitter(new ZEPColourModelFitter) {}
  ~ColourFitterHolder() {
    delete fitter;
    fitter = nullptr;
  }
  ColourFitterHolder(const ColourFitterHolder&) = delete;
  ColourFitterHolder& operator=(const ColourFitterHolder&) = delete;
  ZEPColourModelFitter* fitter;
};

// Point-array helpers of the side analysis. Each raises
// ZEP_ERR_SIZE_MISMATCH when a vector is shorter than the elements it
// touches (94; 202; source 13 and destination 3).
void SetSideWeightMask(QVFloatVector& weights);
void RemapSidePoints(QVFloatVector& xs, QVFloatVector& ys);
void CopyAnchorPoint(QVFloatVector& dstX, QVFloatVector& dstY, const QVFloatVector& srcX,
                     const QVFloatVector& srcY);

// Reads a side example-set file (the example-set layout) into the matrix and
// two new arrays of matrices the caller frees with delete[]. Refused files
// raise ZEP_ERR_MODEL_VERSION.
void ReadExampleSetSide(const char* path, QV_MATRIX& examples, QV_MATRIX** first,
                        QV_MATRIX** second);
