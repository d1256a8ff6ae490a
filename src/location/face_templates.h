// The statistical face template of the face locator and the scores of a
// 54 x 66 window of a feature map against it.
//
// The template holds, for each of the three maps (orientation, rank,
// gradient magnitude) and each window pixel p = row * 54 + column, a byte
// histogram over 16 levels, a mean level and a variance; beside them a
// table of level scores and an elliptical mask. The level of a map value v
// is v / 16.
//
// The template scores add to their accumulator, per masked pixel, a
// distance term -20 d^2 / variance (-20 d^2 for variance 0) with d the
// level difference from the pixel's mean (circular for orientation, where a
// pixel without orientation counts as d = 8), and then the pixel's
// histogram vote for its level. Pixels without statistics (a histogram
// whose integer parts sum to 0) are left out.
#pragma once

#include <cstdint>

#include "foundation/grey_bitmap.h"
#include "foundation/qv_matrix.h"
#include "foundation/small_block_pool.h"

constexpr int32_t kFaceWindowWidth = 54;
constexpr int32_t kFaceWindowHeight = 66;
constexpr int32_t kFaceWindowPixels = kFaceWindowWidth * kFaceWindowHeight;
constexpr int32_t kTemplateLevels = 16;
constexpr int32_t kLevelScoreRows = 31;
constexpr int32_t kLevelScoreColumns = 37;
// Variance entry of a pixel without statistics.
constexpr uint8_t kNoStatistics = 255;

// One map's part of the template.
struct FaceMapTemplate {
  uint8_t histograms[kFaceWindowPixels * kTemplateLevels];  // (pixel, level)
  uint8_t mean[kFaceWindowPixels];
  uint8_t variance[kFaceWindowPixels];
};

// The work table of a location or refinement run.
struct FaceWorkTable : public PoolObject {
  FaceMapTemplate orientation;
  FaceMapTemplate rank;
  FaceMapTemplate magnitude;
  float levelScores[kLevelScoreRows * kLevelScoreColumns];  // (row, column)
  uint8_t mask[kFaceWindowPixels];
};

// A rectangle of window columns x0..x1-1 and rows y0..y1-1 visited every
// step-th row and column.
struct WindowGrid {
  int32_t x0 = 0;
  int32_t x1 = kFaceWindowWidth;
  int32_t y0 = 0;
  int32_t y1 = kFaceWindowHeight;
  int32_t step = 1;
};

// The central part of the window that the fine scores also measure.
WindowGrid CentralWindowGrid(int32_t step);

// --- Template preparation, from a model matrix of at least 16 rows and
// kFaceWindowPixels columns (element (level, pixel)) ---

// Histogram bytes: the integer part of each of the first 16 levels,
// clamped to 0..255.
void FillHistogramTable(const QV_MATRIX& m, FaceMapTemplate& t);
// Mean level and variance over all rows of the matrix, rounded, the mean
// clamped to 0..15 and the variance to 0..36.
void FillLinearStatistics(const QV_MATRIX& m, FaceMapTemplate& t);
// Circular mean level (angle of the resultant over the rows) and circular
// variance, clamped alike.
void FillCircularStatistics(const QV_MATRIX& m, FaceMapTemplate& t);
// T(i, j) = -20 (i - 15)^2 / j, and -20 (i - 15)^2 for j = 0.
void MakeLevelScoreTable(float* table);
// 1 inside the ellipse (x - 27)^2 / 546.75 + (y - 33)^2 / 816.75 < 1.4.
void MakeWindowMask(uint8_t* mask);
// 54 x 66 Gaussian weights exp(-((x - 27)^2 + (y - 33)^2) / 3636).
void MakeWindowWeights(QVGreyBitmapFloat& weights);

// --- Window scores; windows are 54 x 66 bytes, row by row ---

void OrientationTemplateScore(const FaceWorkTable& t, const uint8_t* window, const WindowGrid& g,
                              float* accumulator);
void RankTemplateScore(const FaceWorkTable& t, const uint8_t* window, const WindowGrid& g,
                       float* accumulator);
void MagnitudeTemplateScore(const FaceWorkTable& t, const uint8_t* window, const WindowGrid& g,
                            float* accumulator);
// Sums of the histogram votes of every visited pixel (no mask; pixels
// without orientation left out).
void OrientationHistogramScore(const FaceWorkTable& t, const uint8_t* window, const WindowGrid& g,
                               float* accumulator);
void RankHistogramScore(const FaceWorkTable& t, const uint8_t* window, const WindowGrid& g,
                        float* accumulator);
void MagnitudeHistogramScore(const FaceWorkTable& t, const uint8_t* window, const WindowGrid& g,
                             float* accumulator);
// Over the whole window: the vote weighted by the window weights; the
// orientation vote from the byte histograms, the rank and magnitude votes
// from the model matrix itself at row int(v * K / 256) (K its rows).
void OrientationWeightedScore(const FaceWorkTable& t, const uint8_t* window,
                              const QVGreyBitmapFloat& weights, float* accumulator);
void MatrixWeightedScore(const QV_MATRIX& m, const uint8_t* window,
                         const QVGreyBitmapFloat& weights, float* accumulator);
