// The profile locator's model: per feature channel the informative pixels
// of an 84 x 86 window and a signed template, built from five per-pixel
// level histograms; and the peak template of the profile-feature scores.
//
// Channels and the data matrices they come from: 0 orientation (M2),
// 1 rank, globally equalised (M3), 2 gradient magnitude, equalised by
// quadrants (M4), 3 two-colour cell map (M0), 4 gradient magnitude, not
// equalised (M1). A data matrix has one row per level and one column per
// window pixel p = row * 84 + column.
#pragma once

#include <cstdint>

#include "foundation/qv_matrix.h"
#include "foundation/small_block_pool.h"

constexpr int32_t kProfileWindowWidth = 84;
constexpr int32_t kProfileWindowHeight = 86;
constexpr int32_t kProfileWindowPixels = kProfileWindowWidth * kProfileWindowHeight;
constexpr int32_t kProfileChannels = 5;
// The shapes the profile data files must have.
constexpr int32_t kProfileDataLevels = 16;
constexpr int32_t kPeakMapRows = 84;
constexpr int32_t kPeakMapColumns = 86;

class ZEPProfileModel : public PoolObject {
 public:
  // A channel whose data matrix has no rows or not one column a window
  // pixel is unusable: its counts are 0 and it scores nothing.
  bool usable[kProfileChannels] = {};
  // Histograms with the uninformative pixels' columns set to 0.01 at level
  // 0 and 0 elsewhere.
  QV_MATRIX histograms[kProfileChannels];
  int32_t informative[kProfileChannels] = {};  // A_c
  // Signed templates, weights summing to zero (channel 2: class codes 1..3).
  float templates[kProfileChannels][kProfileWindowPixels] = {};
  int32_t templatePixels[kProfileChannels] = {};  // B_c
  float classWeights[3] = {};  // channel 2: +w1, and w2, w3 subtracted
  // Mode (level of the largest value) and spread of channels 0 and 3.
  int32_t modes[2][kProfileWindowPixels] = {};
  int32_t spreads[2][kProfileWindowPixels] = {};
};

// Reads the histogram file: R, C, then R x C records of five values, the
// elements (i, j) of M2, M3, M4, M0 and M1. R must be 16, C 7224 and every
// value present and finite, else ZEP_ERR_MODEL_VERSION. data = M0..M4.
void ReadProfileHistograms(const char* path, QV_MATRIX* data);
// Reads the peak map file: R = 84, C = 86, then M5 row by row.
void ReadPeakMap(const char* path, QV_MATRIX& peaks);

// The model of the five data matrices M0..M4 (new; the caller owns it).
ZEPProfileModel* BuildProfileModelFrom(const QV_MATRIX* data);

// The ellipse value of window pixel (x, y).
float ProfileEllipse(int32_t x, int32_t y);

// The peak template of M5: 100 around every element above 2 (5 x 5,
// clipped), the element's own value at it, 0 elsewhere; with the number of
// elements above 2 and the number of 100s.
struct PeakTemplate {
  QV_MATRIX values;
  int32_t peaks = 0;
  int32_t marks = 0;
};
void MakePeakTemplate(const QV_MATRIX& peakMap, PeakTemplate* out);
