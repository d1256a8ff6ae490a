// Jets over three pyramid levels: the current jet of a point assembled from
// the level-0 responses at pyramid levels L, L + 1 and L + 2 (frequency
// levels 0, 2 and 4 of a 5-level jet), and reference jets read from example
// jet tables in working order (component, example, point, contour, level).
// The search steps, the jet matchers and the trainers share them.
#pragma once

#include <cstdint>

#include "foundation/float_array_6d.h"
#include "foundation/pyramid.h"
#include "shapemodel/gabor_filter_bank.h"

constexpr int32_t kMultiScaleCoefficients = 40;

// Truncation toward zero of a pixel coordinate; values that are not finite
// or lie far outside any image give a position outside every image.
int32_t TruncatePixel(float value);

// Computes the bank's current jet for the level-L position (x, y): level L
// at (trunc(x + 0.5), trunc(y + 0.5)), level L + 1 at trunc(x / 2 - 0.25 +
// 0.5) and level L + 2 at trunc(x / 4 - 0.375 + 0.5) (without the pixel-centre
// terms when halfPixelShift is 0). Leaves the bank's level count at 5. The
// bank must hold at least 5 levels of coefficients (ZEP_ERR_INVALID_STATE).
void ComputeMultiScaleJet(ZEPGaborFilterBank& bank, QVPyramid& pyramid, int32_t level, float x,
                          float y, int32_t halfPixelShift);

// Magnitudes and phases (40 each) of the reference jet of (level, contour,
// point, example) from a table pair of extents (8, E, S, R, G): its values of
// levels level, level + 1, level + 2 go to coefficients 0-7, 16-23, 32-39.
// The caller makes sure the table covers them.
void AssembleReferenceJet(const QVFloatArray6D& magnitudes, const QVFloatArray6D& phases,
                          int32_t level, int32_t contour, int32_t point, int32_t example,
                          float* outMagnitudes, float* outPhases);

// The same from one per-contour table pair of extents (8, E, S, G) (order
// component, example, point, level).
void AssembleLandmarkJet(const QVFloatArray6D& magnitudes, const QVFloatArray6D& phases,
                         int32_t level, int32_t point, int32_t example, float* outMagnitudes,
                         float* outPhases);

// True when a working-order table pair covers the jets of (level ..
// level + levelSpan - 1, contour, point) for `examples` examples.
bool ModelJetsCover(const QVFloatArray6D& magnitudes, const QVFloatArray6D& phases,
                    int32_t level, int32_t contour, int32_t point, int32_t examples,
                    int32_t levelSpan = 3);
// The same for a per-contour table pair.
bool LandmarkJetsCover(const QVFloatArray6D& magnitudes, const QVFloatArray6D& phases,
                       int32_t level, int32_t point, int32_t examples);
