// Gabor wavelet filter bank: describes one point of a grey image by a jet
// (the complex responses of 8 orientations per frequency level, kept as
// magnitudes and phases) and compares jets, estimating from their phase
// differences how far apart the two patterns lie.
//
// Coefficient c = level * 8 + orientation, for the current jet and for every
// reference jet (two float arrays, magnitudes and phases, laid out alike).
// Wave number of level l: k_l = pi * 2^(-(l + 2) / 2); orientation o has the
// angle o * pi / 8 in image coordinates (x right, y down).
//
// ComputeJet evaluates only the level-0 kernels, over a 25 x 25 window: the
// coarser scales of a search come from coarser pyramid levels, copied by the
// caller into levels 2 and 4 of the current jet. Comparisons read levels
// below levelCount that the bank holds coefficients for (those of the last
// Build), never past them.
//
// The displacement (dx, dy) a comparison keeps satisfies reference phase =
// current phase + k . d. ComputeJet correlates (the phase falls as the
// pattern moves towards +k), so the reference pattern lies at -d from the
// current point: the search adds -d to its chosen position.
#pragma once

#include <cstdint>

#include "foundation/float_vector.h"
#include "foundation/grey_bitmap.h"
#include "foundation/small_block_pool.h"

constexpr int32_t kGaborOrientations = 8;
constexpr int32_t kJetWindowHalf = 12;  // level-0 kernels are 25 x 25

class ZEPGaborFilterBank : public PoolObject {
 public:
  // 8 orientations, sigma 2 pi, the given level count and kernel-level
  // override (5 levels, all kernels by default); built at once.
  explicit ZEPGaborFilterBank(int32_t levels = 5, int32_t override = 0);
  ~ZEPGaborFilterBank();
  ZEPGaborFilterBank(const ZEPGaborFilterBank&) = delete;
  ZEPGaborFilterBank& operator=(const ZEPGaborFilterBank&) = delete;

  // Frees every array and makes them again for levelCount and
  // kernelLevelOverride (kernels only for the override's levels when it is
  // nonzero). A level count outside 1..kMaxLevels, or an override above it,
  // raises ZEP_ERR_INVALID_STATE.
  void Build();

  // Replaces the current jet: all coefficients 0, then the 8 level-0
  // responses at (x, y). 1 (and an all-zero jet) when the 25 x 25 window
  // leaves the image, else 0.
  int32_t ComputeJet(const QVGreyBitmapFloat& image, int32_t x, int32_t y);

  // Phase-sensitive similarities (-1 when an energy is not positive).
  float CompareJetsWithDisplacement(const float* refMag, const float* refPhase);
  float CompareJetsFromLevel(const float* refMag, const float* refPhase, int32_t firstLevel);
  float CompareJetsWeighted(const float* refMag, const float* refPhase, int32_t firstLevel,
                            float w0, float w2, float w4);
  float CompareJetsEverySecondLevel(const float* refMag, const float* refPhase,
                                    int32_t firstLevel);
  float CompareJetsSingleLevel(const float* refMag, const float* refPhase, int32_t level);
  // Mean cosine of the corrected phase differences over levels 0, 2, 4.
  float CompareJetPhases(const float* refMag, const float* refPhase, int32_t firstLevel);
  float CompareJetMagnitudes(const float* refMag);

  // Levels the current jet and the wave vectors hold (those of the last
  // Build), and the levels a comparison may read.
  int32_t CoefficientLevels() const { return coefficientCount / kGaborOrientations; }
  int32_t UsableLevels() const;
  // Half size of the kernels of a built level, else 0.
  int32_t HalfSize(int32_t level) const;
  // Kernel 2c (real) or 2c + 1 (imaginary) of coefficient c; null when its
  // level was not built.
  const float* Kernel(int32_t index) const;

  static constexpr int32_t kMaxLevels = 9;

  int32_t orientationCount = kGaborOrientations;
  int32_t levelCount = 5;
  int32_t coefficientCount = 0;
  int32_t kernelCount = 0;
  float sigma;
  float* magnitudes = nullptr;
  float* phases = nullptr;
  // Two elements (dx, dy) after the first comparison that keeps one.
  QVFloatVector displacement;
  int32_t kernelLevelOverride = 0;
  int32_t builtLevelCount = 0;

 private:
  void FreeStorage();
  void BuildKernels(int32_t level, float k);
  // Least-squares displacement from the coefficients of the given levels.
  void EstimateDisplacement(const float* refMag, const float* refPhase, const int32_t* levels,
                            int32_t count, float* dx, float* dy) const;
  void KeepDisplacement(float dx, float dy);
  // Estimates from levels first, first + 2, ... and keeps the displacement.
  void EstimateFromLevel(const float* refMag, const float* refPhase, int32_t firstLevel, float* dx,
                         float* dy);
  // Levels first, first + 2, ... that the comparisons may read.
  int32_t EverySecondLevel(int32_t first, int32_t* levels) const;
  // Sums N, A, B over one level with the displacement correction.
  void Accumulate(const float* refMag, const float* refPhase, int32_t level, float dx, float dy,
                  float* n, float* a, float* b) const;
  float PooledSimilarity(const float* refMag, const float* refPhase, const int32_t* levels,
                         int32_t count, float dx, float dy) const;

  int32_t halfSizes_[kMaxLevels] = {};
  float* kernels_[2 * kGaborOrientations * kMaxLevels] = {};
  float* waveNumbers_ = nullptr;
  float* waveVectors_ = nullptr;  // x components, then y components
  // The level-0 kernels element by element: for element e of the window,
  // the 8 real values of the orientations at 16 e, the 8 imaginary ones at
  // 16 e + 8, so that one pass over the window serves every orientation.
  float* jetKernels_ = nullptr;
};
