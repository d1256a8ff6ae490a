#include "foundation/laplacian_pyramid.h"

#include "foundation/error_model.h"
#include "foundation/pool_buffer.h"

namespace {

[[noreturn]] void RaiseInvalidState() {
  ThrowCoreException(ZEP_ERR_INVALID_STATE, ErrorText::Empty);
}

// Expanding a level to the next finer one samples it bilinearly at
// (min(x / 2, w - 1), min(y / 2, h - 1)): every fraction is 0 or 1/2, so each
// sample is an exact multiple of 1/4 and is formed here exactly, in integers,
// as four times its value. The per-channel steps in floating point that define
// it (a + (b - a) fx along rows, then along the column) are exact for such
// fractions and 16-bit values, and give the same value.

// Twice the row interpolation of one row of w1 pixels (3 values each) at the
// w positions min(x / 2, w1 - 1).
template <typename T>
void ExpandRowTwice(const T* row, int32_t w1, int32_t w, int32_t* out) {
  // Pairs of positions 2i, 2i + 1 inside the row, then the rest with clamping.
  int32_t i = 0;
  for (; i < w1 - 1 && 2 * i + 1 < w; ++i) {
    const T* a = row + static_cast<size_t>(i) * 3;
    int32_t* to = out + static_cast<size_t>(i) * 6;
    to[0] = 2 * static_cast<int32_t>(a[0]);
    to[1] = 2 * static_cast<int32_t>(a[1]);
    to[2] = 2 * static_cast<int32_t>(a[2]);
    to[3] = static_cast<int32_t>(a[0]) + a[3];
    to[4] = static_cast<int32_t>(a[1]) + a[4];
    to[5] = static_cast<int32_t>(a[2]) + a[5];
  }
  for (int32_t x = 2 * i; x < w; ++x) {
    const int32_t x0 = x >> 1;
    const T* a = row + static_cast<size_t>(x0 < w1 - 1 ? x0 : w1 - 1) * 3;
    int32_t* to = out + static_cast<size_t>(x) * 3;
    if ((x & 1) != 0 && x0 < w1 - 1) {
      for (int c = 0; c < 3; ++c) to[c] = static_cast<int32_t>(a[c]) + a[c + 3];
    } else {
      for (int c = 0; c < 3; ++c) to[c] = 2 * static_cast<int32_t>(a[c]);
    }
  }
}

// Four times the bilinear expansion of the coarse level (w1 x h1 pixels of 3
// values) into the rows of a w x h level, one row at a time: Row(y) returns
// row y's 3 w values, built from the rows' expansions, each made once.
template <typename T>
class LevelExpansion {
 public:
  LevelExpansion(const T* coarse, int32_t w1, int32_t h1, int32_t w)
      : coarse_(coarse), w1_(w1), h1_(h1), w_(w), values_(static_cast<size_t>(3) * w),
        rows_(2 * static_cast<size_t>(3) * w), rowIndex_{-1, -1} {}
  bool Valid() const { return values_.Valid() && rows_.Valid(); }

  const int32_t* Row(int32_t y) {
    const int32_t y0 = (y >> 1) < h1_ - 1 ? (y >> 1) : h1_ - 1;
    const int32_t* top = Expanded(y0);
    const size_t n = static_cast<size_t>(3) * w_;
    int32_t* v = values_.get();
    if ((y & 1) != 0 && (y >> 1) < h1_ - 1) {
      const int32_t* bottom = Expanded(y0 + 1);
      for (size_t i = 0; i < n; ++i) v[i] = top[i] + bottom[i];
    } else {
      for (size_t i = 0; i < n; ++i) v[i] = 2 * top[i];
    }
    return v;
  }

 private:
  const int32_t* Expanded(int32_t yy) {
    const size_t n = static_cast<size_t>(3) * w_;
    const int slot = yy & 1;
    int32_t* to = rows_.get() + static_cast<size_t>(slot) * n;
    if (rowIndex_[slot] != yy) {
      ExpandRowTwice(coarse_ + static_cast<size_t>(yy) * w1_ * 3, w1_, w_, to);
      rowIndex_[slot] = yy;
    }
    return to;
  }

  const T* coarse_;
  int32_t w1_, h1_, w_;
  PoolBuffer<int32_t> values_;
  PoolBuffer<int32_t> rows_;
  int32_t rowIndex_[2];
};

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
    // Level minus its expansion; the sample of a byte level is clamped to
    // 0 .. 255 and truncated, which for a value in that range is the floor.
    const QV_Bitmap& coarse = *g.GetLevel(i + 1);
    LevelExpansion<uint8_t> expansion(coarse.data, coarse.width, coarse.height, level.width);
    if (!expansion.Valid()) RaiseInvalidState();
    for (int32_t y = 0; y < level.height; ++y) {
      const int32_t* s = expansion.Row(y);
      const uint8_t* p = level.PixelAt(0, y);
      int16_t* v = band + static_cast<size_t>(y) * level.width * 3;
      for (int32_t x = 0; x < level.width; ++x) {
        v[3 * x + 0] = static_cast<int16_t>(p[3 * x + 2] - (s[3 * x + 2] >> 2));
        v[3 * x + 1] = static_cast<int16_t>(p[3 * x + 1] - (s[3 * x + 1] >> 2));
        v[3 * x + 2] = static_cast<int16_t>(p[3 * x + 0] - (s[3 * x + 0] >> 2));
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
    // Band level plus the expansion truncated toward zero.
    int16_t* band = levelData + levelOffsets[i];
    LevelExpansion<int16_t> expansion(levelData + levelOffsets[i + 1], w1, h1, w);
    if (!expansion.Valid()) RaiseInvalidState();
    for (int32_t y = 0; y < h; ++y) {
      const int32_t* s = expansion.Row(y);
      int16_t* out = band + static_cast<size_t>(y) * w * 3;
      for (int32_t e = 0; e < 3 * w; ++e) out[e] = static_cast<int16_t>(out[e] + s[e] / 4);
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
