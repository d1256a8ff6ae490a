/*
 * Builds jets that span three scales, from an image pyramid or from stored model tables, in one
 * common layout. Each scale fills eight coefficients, starting at slots 0, 16 and 32, so image and
 * model jets line up slot by slot. The Assemble functions compute table offsets without bounds
 * checks; the Cover functions test the extents those offsets rely on and belong before them.
 */
#include "shapemodel/multiscale_jet.h"

#include <cstring>

#include "foundation/error_model.h"

int32_t TruncatePixel(float value) {
  // The negated test also catches NaN, and it keeps the cast within int32_t range, outside which
  // the conversion is undefined. The cast cuts towards zero, so -0.9 becomes pixel 0.
  if (!(value > -1.0e6f && value < 1.0e6f)) return -1000000;
  return static_cast<int32_t>(value);
}

void ComputeMultiScaleJet(ZEPGaborFilterBank& bank, QVPyramid& pyramid, int32_t level, float x,
                          float y, int32_t halfPixelShift) {
  if (bank.CoefficientLevels() < 5) RaiseError(ZEP_ERR_INVALID_STATE);
  // With pixel centres at half positions, x maps to (x + 0.5) / 4 - 0.5 = x / 4 - 0.375, and to x
  // / 2 - 0.25 one level finer. For x = 10 the coarsest pixel is 2 with the shift (2.625 cut) and
  // 3 without.
  const float shift2 = halfPixelShift != 0 ? -0.375f : 0.0f;
  const float shift1 = halfPixelShift != 0 ? -0.25f : 0.0f;
  float keptMag[2][8];
  float keptPhase[2][8];
  // The bank's result arrays are reused by each call, so the two coarser jets are saved aside. The
  // finest is computed last and stays in the first eight slots.
  bank.levelCount = 1;
  bank.ComputeJet(*pyramid.GetLevelAsLuminance(level + 2), TruncatePixel(x * 0.25f + shift2 + 0.5f),
                  TruncatePixel(y * 0.25f + shift2 + 0.5f));
  std::memcpy(keptMag[1], bank.magnitudes, sizeof(keptMag[1]));
  std::memcpy(keptPhase[1], bank.phases, sizeof(keptPhase[1]));
  bank.ComputeJet(*pyramid.GetLevelAsLuminance(level + 1), TruncatePixel(x * 0.5f + shift1 + 0.5f),
                  TruncatePixel(y * 0.5f + shift1 + 0.5f));
  std::memcpy(keptMag[0], bank.magnitudes, sizeof(keptMag[0]));
  std::memcpy(keptPhase[0], bank.phases, sizeof(keptPhase[0]));
  bank.ComputeJet(*pyramid.GetLevelAsLuminance(level), TruncatePixel(x + 0.5f),
                  TruncatePixel(y + 0.5f));
  // The bank is left at five rows of eight, since the last copy ends at slot 39.
  bank.levelCount = 5;
  std::memcpy(bank.magnitudes + 16, keptMag[0], sizeof(keptMag[0]));
  std::memcpy(bank.phases + 16, keptPhase[0], sizeof(keptPhase[0]));
  std::memcpy(bank.magnitudes + 32, keptMag[1], sizeof(keptMag[1]));
  std::memcpy(bank.phases + 32, keptPhase[1], sizeof(keptPhase[1]));
}

void AssembleReferenceJet(const QVFloatArray6D& magnitudes, const QVFloatArray6D& phases,
                          int32_t level, int32_t contour, int32_t point, int32_t example,
                          float* outMagnitudes, float* outPhases) {
  // Slots 8 to 15 and 24 to 31 get no coefficients below, so they must be zeroed here.
  std::memset(outMagnitudes, 0, sizeof(float) * kMultiScaleCoefficients);
  std::memset(outPhases, 0, sizeof(float) * kMultiScaleCoefficients);
  const int64_t e0 = magnitudes.Extent(0);
  const int64_t e1 = magnitudes.Extent(1);
  const int64_t e2 = magnitudes.Extent(2);
  const int64_t e3 = magnitudes.Extent(3);
  for (int32_t step = 0; step < 3; ++step) {
    const int64_t l = level + step;
    // Axes run from fastest to slowest as coefficient, example, point, contour, level. With
    // extents 8, 2, 3, 4 and level 1, contour 1, point 2, example 1, the steps give 5, 17, 35 and
    // start 280. The same offset serves phases, so both tables need equal extents.
    const int64_t start = (((l * e3 + contour) * e2 + point) * e1 + example) * e0;
    std::memcpy(outMagnitudes + 16 * step, magnitudes.Data() + start, sizeof(float) * 8);
    std::memcpy(outPhases + 16 * step, phases.Data() + start, sizeof(float) * 8);
  }
}

void AssembleLandmarkJet(const QVFloatArray6D& magnitudes, const QVFloatArray6D& phases,
                         int32_t level, int32_t point, int32_t example, float* outMagnitudes,
                         float* outPhases) {
  std::memset(outMagnitudes, 0, sizeof(float) * kMultiScaleCoefficients);
  std::memset(outPhases, 0, sizeof(float) * kMultiScaleCoefficients);
  const int64_t e0 = magnitudes.Extent(0);
  const int64_t e1 = magnitudes.Extent(1);
  const int64_t e2 = magnitudes.Extent(2);
  for (int32_t step = 0; step < 3; ++step) {
    const int64_t l = level + step;
    // Without a contour axis the level is axis 3: for 2 examples, 76 points, level 1, point 5 and
    // example 1, the start is (81 * 2 + 1) * 8 = 1304.
    const int64_t start = ((l * e2 + point) * e1 + example) * e0;
    std::memcpy(outMagnitudes + 16 * step, magnitudes.Data() + start, sizeof(float) * 8);
    std::memcpy(outPhases + 16 * step, phases.Data() + start, sizeof(float) * 8);
  }
}

namespace {

bool SameExtents(const QVFloatArray6D& a, const QVFloatArray6D& b) {
  for (int axis = 0; axis < 6; ++axis) {
    if (a.Extent(axis) != b.Extent(axis)) return false;
  }
  return a.Total() > 0;
}

}  // namespace

bool ModelJetsCover(const QVFloatArray6D& magnitudes, const QVFloatArray6D& phases,
                    int32_t level, int32_t contour, int32_t point, int32_t examples,
                    int32_t levelSpan) {
  // Examples is a count, so an equal extent suffices, while point and contour are indices and need
  // a larger one. Level 2 with a span of 3 touches levels 2 to 4 and needs five.
  return SameExtents(magnitudes, phases) && magnitudes.Extent(0) == 8 && level >= 0 &&
         contour >= 0 && point >= 0 && examples >= 0 && magnitudes.Extent(1) >= examples &&
         magnitudes.Extent(2) > point && magnitudes.Extent(3) > contour &&
         magnitudes.Extent(4) >= level + levelSpan && magnitudes.Extent(5) == 1;
}

bool LandmarkJetsCover(const QVFloatArray6D& magnitudes, const QVFloatArray6D& phases,
                       int32_t level, int32_t point, int32_t examples) {
  // The span is fixed at 3 to match the three steps of AssembleLandmarkJet.
  return SameExtents(magnitudes, phases) && magnitudes.Extent(0) == 8 && level >= 0 &&
         point >= 0 && examples >= 0 && magnitudes.Extent(1) >= examples &&
         magnitudes.Extent(2) > point && magnitudes.Extent(3) >= level + 3 &&
         magnitudes.Extent(4) == 1 && magnitudes.Extent(5) == 1;
}
