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
  // (colour_cluster_training.cpp, region_cluster_training.cpp,
  // colour_image_classification.cpp, colour_window_tests.cpp,
  // mask_relabelling.cpp, region_colour_stats.cpp, profile_cell.cpp) ---
  // The trainers learn 4 clusters from their regions at pyramid level
  // `level` into the outputs (leaves 0 .. 3). An empty region, or one more
  // than 4096 pixels a side, raises ZEP_ERR_SIDE_LAYOUT (single region,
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
