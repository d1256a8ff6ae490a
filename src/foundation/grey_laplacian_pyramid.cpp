#include "foundation/grey_laplacian_pyramid.h"

#include <cmath>

#include "foundation/error_model.h"

namespace {

[[noreturn]] void RaiseInvalidState() {
  ThrowCoreException(ZEP_ERR_INVALID_STATE, ErrorText::Empty);
}

enum Weight { kCorner, kEdgeOdd, kEdgeEven, kOddOdd, kNearOdd, kCentre };

// Reads coarse pixels with both coordinates clamped into the level.
template <typename T>
struct CoarseLevel {
  const T* values;
  int32_t width;
  int32_t height;
  long double operator()(int32_t x, int32_t y) const {
    if (x < 0) x = 0;
    if (x > width - 1) x = width - 1;
    if (y < 0) y = 0;
    if (y > height - 1) y = height - 1;
    return values[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

// The weighted sum is formed in extended precision, rounded to float, then
// multiplied by 4 and rounded again.
inline float TimesFour(long double sum) {
  return static_cast<float>(4.0f * static_cast<float>(sum));
}

template <typename T>
float OddOdd(const CoarseLevel<T>& c, const float* w, int32_t x, int32_t y) {
  const int32_t gx = x / 2, gy = y / 2;
  return TimesFour(w[kOddOdd] * (c(gx, gy) + c(gx + 1, gy) + c(gx, gy + 1) + c(gx + 1, gy + 1)));
}

template <typename T>
float OddEven(const CoarseLevel<T>& c, const float* w, int32_t x, int32_t y) {
  const int32_t gx = x / 2, gy = y / 2;
  return TimesFour(
      w[kEdgeOdd] * (c(gx, gy - 1) + c(gx, gy + 1) + c(gx + 1, gy - 1) + c(gx + 1, gy + 1)) +
      w[kNearOdd] * (c(gx, gy) + c(gx + 1, gy)));
}

template <typename T>
float EvenOdd(const CoarseLevel<T>& c, const float* w, int32_t x, int32_t y) {
  const int32_t gx = x / 2, gy = y / 2;
  return TimesFour(
      w[kEdgeOdd] * (c(gx - 1, gy) + c(gx - 1, gy + 1) + c(gx + 1, gy) + c(gx + 1, gy + 1)) +
      w[kNearOdd] * (c(gx, gy) + c(gx, gy + 1)));
}

template <typename T>
float EvenEven(const CoarseLevel<T>& c, const float* w, int32_t x, int32_t y) {
  const int32_t gx = x / 2, gy = y / 2;
  return TimesFour(
      w[kCorner] * (c(gx - 1, gy - 1) + c(gx + 1, gy - 1) + c(gx - 1, gy + 1) + c(gx + 1, gy + 1)) +
      w[kEdgeEven] * (c(gx - 1, gy) + c(gx + 1, gy) + c(gx, gy - 1) + c(gx, gy + 1)) +
      w[kCentre] * c(gx, gy));
}

template <typename T>
float ExpandByParity(const CoarseLevel<T>& c, const float* w, int32_t x, int32_t y) {
  if (x & 1) return (y & 1) ? OddOdd(c, w, x, y) : OddEven(c, w, x, y);
  return (y & 1) ? EvenOdd(c, w, x, y) : EvenEven(c, w, x, y);
}

// trunc(v + 0.5), toward zero.
inline int32_t RoundExpanded(float v) { return static_cast<int32_t>(static_cast<double>(v) + 0.5); }

}  // namespace

QV_GreyLaplacianPyramid::QV_GreyLaplacianPyramid()
    : levelData(nullptr),
      pyramid(nullptr),
      ownsPyramid(false),
      totalValues(0),
      levelOffsets(nullptr),
      levelWidths(nullptr),
      levelHeights(nullptr),
      kernelWeights{0.0025f, 0.0125f, 0.02f, 0.0625f, 0.1f, 0.16f},
      levelCount(0) {}

QV_GreyLaplacianPyramid::~QV_GreyLaplacianPyramid() {
  FreeBands();
  if (ownsPyramid && pyramid != nullptr) {
    pyramid->Release();
    delete pyramid;
  }
}

void QV_GreyLaplacianPyramid::FreeBands() {
  if (levelData != nullptr) PoolDeleteArray(levelData);
  if (levelOffsets != nullptr) PoolDeleteArray(levelOffsets);
  if (levelWidths != nullptr) PoolDeleteArray(levelWidths);
  if (levelHeights != nullptr) PoolDeleteArray(levelHeights);
  levelData = nullptr;
  levelOffsets = levelWidths = levelHeights = nullptr;
  totalValues = 0;
  levelCount = 0;
}

QV_MonoPyramid& QV_GreyLaplacianPyramid::Inner() {
  if (pyramid == nullptr) {
    pyramid = new QV_MonoPyramid();
    if (pyramid == nullptr) RaiseInvalidState();
    ownsPyramid = true;
  }
  return *pyramid;
}

void QV_GreyLaplacianPyramid::SetSource(const QV_AlphaBitmap& alpha) {
  Inner().SetSourceCopy(alpha);
}

void QV_GreyLaplacianPyramid::SetGaussianKernel(float offset, float sigma, int32_t taps) {
  Inner().SetGaussianKernel(offset, sigma, taps);
}

void QV_GreyLaplacianPyramid::SetMaxLevels(int32_t levels) { Inner().SetMaxLevels(levels); }

void QV_GreyLaplacianPyramid::ComputeLevelSizes() {
  QV_MonoPyramid& m = Inner();
  const int32_t n = m.GetLevelCount();
  if (levelWidths != nullptr) PoolDeleteArray(levelWidths);
  if (levelHeights != nullptr) PoolDeleteArray(levelHeights);
  levelWidths = PoolNewArray<int32_t>(static_cast<size_t>(n));
  levelHeights = PoolNewArray<int32_t>(static_cast<size_t>(n));
  if (levelWidths == nullptr || levelHeights == nullptr) {
    FreeBands();
    RaiseInvalidState();
  }
  for (int32_t i = 0; i < n; ++i) {
    levelWidths[i] = m.GetLevel(i)->width;
    levelHeights[i] = m.GetLevel(i)->height;
  }
}

void QV_GreyLaplacianPyramid::Build() {
  QV_MonoPyramid& m = Inner();
  m.BuildLevels(true);
  FreeBands();
  ComputeLevelSizes();
  const int32_t n = m.GetLevelCount();
  totalValues = m.GetTotalPixelCount();
  levelData = PoolNewArray<int16_t>(static_cast<size_t>(totalValues));
  levelOffsets = PoolNewArray<int32_t>(static_cast<size_t>(n) + 1);
  if ((levelData == nullptr && totalValues > 0) || levelOffsets == nullptr) {
    FreeBands();
    RaiseInvalidState();
  }
  levelCount = n;
  levelOffsets[0] = 0;
  for (int32_t i = 0; i < n; ++i) levelOffsets[i + 1] = levelOffsets[i] + levelWidths[i] * levelHeights[i];

  for (int32_t i = 0; i < n; ++i) {
    const QV_AlphaBitmap& level = *m.GetLevel(i);
    int16_t* band = levelData + levelOffsets[i];
    const int32_t w = levelWidths[i];
    const int32_t h = levelHeights[i];
    if (i == n - 1) {
      for (int32_t p = 0; p < w * h; ++p) band[p] = level.data[p];
      break;
    }
    const QV_AlphaBitmap& next = *m.GetLevel(i + 1);
    const CoarseLevel<uint8_t> coarse{next.data, next.width, next.height};
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* row = level.Row(y);
      for (int32_t x = 0; x < w; ++x) {
        const int32_t expanded = RoundExpanded(ExpandByParity(coarse, kernelWeights, x, y));
        band[static_cast<size_t>(y) * w + x] = static_cast<int16_t>(row[x] - expanded);
      }
    }
  }
}

void QV_GreyLaplacianPyramid::ReleaseSourceLevels() {
  if (pyramid == nullptr || pyramid->levels == nullptr) return;
  for (int32_t i = 0; i < pyramid->GetLevelCount(); ++i) pyramid->GetLevel(i)->Resize(1, 1);
}

void QV_GreyLaplacianPyramid::CheckBandLevel(int32_t level) const {
  if (levelData == nullptr || level < 0 || level >= levelCount) RaiseInvalidState();
}

void QV_GreyLaplacianPyramid::ScaleLevel(int32_t level, float gain) {
  CheckBandLevel(level);
  int16_t* band = levelData + levelOffsets[level];
  const int32_t count = levelOffsets[level + 1] - levelOffsets[level];
  for (int32_t i = 0; i < count; ++i) {
    // v * gain + 0.5 truncated toward zero, not floored: the reweighted photo
    // is defined that way, and flooring would lower many negative band values
    // (-2.5 becomes -2, not -3).
    double v = std::trunc(static_cast<double>(band[i]) * static_cast<double>(gain) + 0.5);
    if (!(v >= -32768.0)) v = -32768.0;  // also for a gain that is not a number
    if (v > 32767.0) v = 32767.0;
    band[i] = static_cast<int16_t>(v);
  }
}

void QV_GreyLaplacianPyramid::Collapse() {
  if (levelData == nullptr) RaiseInvalidState();
  for (int32_t i = levelCount - 2; i >= 0; --i) {
    int16_t* band = levelData + levelOffsets[i];
    const int32_t w = levelWidths[i];
    const int32_t h = levelHeights[i];
    const CoarseLevel<int16_t> coarse{levelData + levelOffsets[i + 1], levelWidths[i + 1],
                                      levelHeights[i + 1]};
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        int16_t& v = band[static_cast<size_t>(y) * w + x];
        v = static_cast<int16_t>(v + RoundExpanded(ExpandByParity(coarse, kernelWeights, x, y)));
      }
    }
  }
}

#define QV_EXPAND_BY(NAME, PARITY)                                                            \
  float QV_GreyLaplacianPyramid::Expand##NAME(int32_t x, int32_t y, int32_t level) const {    \
    const QV_AlphaBitmap& c = *pyramid->GetLevel(level);                                      \
    return PARITY(CoarseLevel<uint8_t>{c.data, c.width, c.height}, kernelWeights, x, y);      \
  }                                                                                           \
  float QV_GreyLaplacianPyramid::ExpandBand##NAME(int32_t x, int32_t y, int32_t level) const { \
    CheckBandLevel(level);                                                                    \
    return PARITY(CoarseLevel<int16_t>{levelData + levelOffsets[level], levelWidths[level],   \
                                       levelHeights[level]},                                  \
                  kernelWeights, x, y);                                                       \
  }
QV_EXPAND_BY(OddOdd, OddOdd)
QV_EXPAND_BY(OddEven, OddEven)
QV_EXPAND_BY(EvenOdd, EvenOdd)
QV_EXPAND_BY(EvenEven, EvenEven)
#undef QV_EXPAND_BY
