#include "foundation/laplacian_pyramid.h"

#include <cmath>

#include "foundation/error_model.h"

namespace {

[[noreturn]] void RaiseInvalidState() {
  ThrowCoreException(ZEP_ERR_INVALID_STATE, ErrorText::Empty);
}

uint8_t ClampToByte(int v) {
  if (v < 0) return 0;
  if (v > 255) return 255;
  return static_cast<uint8_t>(v);
}

}  // namespace

QV_LaplacianPyramid::QV_LaplacianPyramid()
    : levelData(nullptr),
      pyramid(nullptr),
      ownsPyramid(false),
      totalValues(0),
      levelOffsets(nullptr) {}

QV_LaplacianPyramid::~QV_LaplacianPyramid() {
  FreeBands();
  if (ownsPyramid) delete pyramid;
}

void QV_LaplacianPyramid::FreeBands() {
  if (levelData != nullptr) PoolDeleteArray(levelData);
  if (levelOffsets != nullptr) PoolDeleteArray(levelOffsets);
  levelData = nullptr;
  levelOffsets = nullptr;
  totalValues = 0;
}

QV_GaussianPyramid& QV_LaplacianPyramid::Inner() {
  if (pyramid == nullptr) {
    pyramid = new QV_GaussianPyramid();
    if (pyramid == nullptr) RaiseInvalidState();
    ownsPyramid = true;
  }
  return *pyramid;
}

void QV_LaplacianPyramid::SetSource(const QV_Bitmap& bitmap) { Inner().SetSourceCopy(bitmap); }

void QV_LaplacianPyramid::SetGaussianKernel(float offset, float sigma, int32_t taps) {
  Inner().SetGaussianKernel(offset, sigma, taps);
}

void QV_LaplacianPyramid::SetMaxLevels(int32_t levels) { Inner().SetMaxLevels(levels); }

int32_t QV_LaplacianPyramid::GetLevelCount() const {
  return pyramid == nullptr ? 0 : pyramid->levelCount;
}

int32_t QV_LaplacianPyramid::GetLevelWidth(int32_t level) const {
  if (pyramid == nullptr) RaiseInvalidState();
  return pyramid->GetLevelWidth(level);
}

int32_t QV_LaplacianPyramid::GetLevelHeight(int32_t level) const {
  if (pyramid == nullptr) RaiseInvalidState();
  return pyramid->GetLevelHeight(level);
}

void QV_LaplacianPyramid::Build() {
  QV_GaussianPyramid& g = Inner();
  g.BuildLevels(true);
  const int32_t n = g.GetLevelCount();
  g.GetLevel(n - 1);

  FreeBands();
  totalValues = 3 * g.GetTotalPixelCount();
  levelData = PoolNewArray<int16_t>(static_cast<size_t>(totalValues));
  levelOffsets = PoolNewArray<int32_t>(static_cast<size_t>(n) + 1);
  if ((levelData == nullptr && totalValues > 0) || levelOffsets == nullptr) {
    FreeBands();
    RaiseInvalidState();
  }
  levelOffsets[0] = 0;
  for (int32_t i = 0; i < n; ++i) {
    const QV_Bitmap* level = g.GetLevel(i);
    levelOffsets[i + 1] = levelOffsets[i] + 3 * level->width * level->height;
  }

  for (int32_t i = 0; i < n; ++i) {
    const QV_Bitmap& level = *g.GetLevel(i);
    int16_t* band = levelData + levelOffsets[i];
    if (i == n - 1) {
      for (int32_t p = 0; p < level.width * level.height; ++p) {
        band[3 * p + 0] = level.data[3 * p + 2];
        band[3 * p + 1] = level.data[3 * p + 1];
        band[3 * p + 2] = level.data[3 * p + 0];
      }
      break;
    }
    const QV_Bitmap& coarse = *g.GetLevel(i + 1);
    const float lastX = static_cast<float>(coarse.width - 1);
    const float lastY = static_cast<float>(coarse.height - 1);
    for (int32_t y = 0; y < level.height; ++y) {
      const float sy = std::fmin(static_cast<float>(y) * 0.5f, lastY);
      for (int32_t x = 0; x < level.width; ++x) {
        const float sx = std::fmin(static_cast<float>(x) * 0.5f, lastX);
        const QVPixel s = coarse.SampleBilinear(sx, sy);
        const uint8_t* p = level.PixelAt(x, y);
        int16_t* v = band + (static_cast<size_t>(y) * level.width + x) * 3;
        v[0] = static_cast<int16_t>(p[2] - s.red);
        v[1] = static_cast<int16_t>(p[1] - s.green);
        v[2] = static_cast<int16_t>(p[0] - s.blue);
      }
    }
  }
}

QV_Bitmap* QV_LaplacianPyramid::Collapse(const uint8_t* levelFlags) {
  if (levelData == nullptr || levelOffsets == nullptr) RaiseInvalidState();
  const int32_t n = pyramid->GetLevelCount();
  for (int32_t i = n - 2; i >= 0; --i) {
    if (levelFlags != nullptr && levelFlags[i] == 0) continue;
    const int32_t w = pyramid->GetLevelWidth(i);
    const int32_t h = pyramid->GetLevelHeight(i);
    const int32_t w1 = pyramid->GetLevelWidth(i + 1);
    const int32_t h1 = pyramid->GetLevelHeight(i + 1);
    if (w1 < 1 || h1 < 1) continue;
    int16_t* band = levelData + levelOffsets[i];
    const int16_t* coarse = levelData + levelOffsets[i + 1];
    for (int32_t y = 0; y < h; ++y) {
      const float sy = std::fmin(static_cast<float>(y) * 0.5f, static_cast<float>(h1 - 1));
      const int32_t y0 = static_cast<int32_t>(std::floor(sy));
      const float fy = sy - static_cast<float>(y0);
      const int32_t y1 = y0 + 1 < h1 ? y0 + 1 : h1 - 1;
      for (int32_t x = 0; x < w; ++x) {
        const float sx = std::fmin(static_cast<float>(x) * 0.5f, static_cast<float>(w1 - 1));
        const int32_t x0 = static_cast<int32_t>(std::floor(sx));
        const float fx = sx - static_cast<float>(x0);
        const int32_t x1 = x0 + 1 < w1 ? x0 + 1 : w1 - 1;
        const int16_t* a = coarse + (static_cast<size_t>(y0) * w1 + x0) * 3;
        const int16_t* b = coarse + (static_cast<size_t>(y0) * w1 + x1) * 3;
        const int16_t* c = coarse + (static_cast<size_t>(y1) * w1 + x0) * 3;
        const int16_t* d = coarse + (static_cast<size_t>(y1) * w1 + x1) * 3;
        int16_t* out = band + (static_cast<size_t>(y) * w + x) * 3;
        for (int ch = 0; ch < 3; ++ch) {
          const float top = static_cast<float>(a[ch] + static_cast<double>(b[ch] - a[ch]) * fx);
          const float bottom = static_cast<float>(c[ch] + static_cast<double>(d[ch] - c[ch]) * fx);
          const float v = static_cast<float>(top + (static_cast<double>(bottom) - top) * fy);
          out[ch] = static_cast<int16_t>(out[ch] + static_cast<int32_t>(v));
        }
      }
    }
  }
  const int32_t w = pyramid->GetLevelWidth(0);
  const int32_t h = pyramid->GetLevelHeight(0);
  auto* result = new QV_Bitmap(w, h);
  if (result == nullptr) RaiseInvalidState();
  if (result->width != w || result->height != h) {
    delete result;
    RaiseInvalidState();
  }
  const int16_t* band = levelData;
  for (int32_t p = 0; p < w * h; ++p) {
    result->data[3 * p + 0] = ClampToByte(band[3 * p + 2]);
    result->data[3 * p + 1] = ClampToByte(band[3 * p + 1]);
    result->data[3 * p + 2] = ClampToByte(band[3 * p + 0]);
  }
  return result;
}
