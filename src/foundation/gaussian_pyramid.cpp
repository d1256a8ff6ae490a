/*
 * Builds a colour pyramid lazily: BuildLevels only sets up the tables, and a level is computed
 * when GetLevel or a caller of it first asks. EnsureLevel then walks down to the nearest existing
 * level, and BuildNextLevel filters and shrinks from there. The source, level count and ratio must
 * be settled before BuildLevels, because replacing the source drops the tables. Grey versions are
 * cached per level and dropped together with the levels.
 */
#include "foundation/gaussian_pyramid.h"

#include <cstring>

#include "foundation/pyramid_filter.h"

QV_GaussianPyramid::QV_GaussianPyramid()
    : averageSubsampling(false),
      greyCache(nullptr),
      scaleRatioMode(false),
      scaleRatio(0.0f),
      inverseScaleRatio(0.0f) {}

QV_GaussianPyramid::~QV_GaussianPyramid() { Release(); }

void QV_GaussianPyramid::Release() {
  DropLevels();
  ReleaseStore();
  averageSubsampling = false;
  scaleRatioMode = false;
  scaleRatio = 0.0f;
  inverseScaleRatio = 0.0f;
}

void QV_GaussianPyramid::DropLevels() {
  DropLevelTable();
  delete[] greyCache;
  greyCache = nullptr;
}

void QV_GaussianPyramid::SetAverageSubsampling(bool average) { averageSubsampling = average; }

void QV_GaussianPyramid::SetSource(QV_Bitmap* bitmap, bool borrowed) {
  DropLevels();
  ReplaceSource(bitmap, borrowed);
}

// The copy is made and checked before anything is dropped, so a failure leaves the old source and
// levels in place, and bitmap may itself be one of this pyramid's levels.
void QV_GaussianPyramid::SetSourceCopy(const QV_Bitmap& bitmap) {
  auto* copy = new QV_Bitmap(bitmap);
  if (copy == nullptr) RaiseInvalidState();
  if (!Allocated(*copy, bitmap.width, bitmap.height)) {
    delete copy;
    RaiseInvalidState();
  }
  DropLevels();
  ReplaceSource(copy, false);
}

// A ratio of 0.8 gives 1.25; plain halving gives 2.
float QV_GaussianPyramid::Reduction() const { return scaleRatioMode ? inverseScaleRatio : 2.0f; }

void QV_GaussianPyramid::SetMaxLevels(int32_t n) { LimitLevelCount(n, Reduction()); }

void QV_GaussianPyramid::SetScaleRatio(float ratio, int32_t maxLevels) {
  scaleRatioMode = true;
  scaleRatio = ratio;
  // A ratio of 0 or less gets inverse 1, which avoids a division by zero.
  inverseScaleRatio = ratio > 0.0f ? 1.0f / ratio : 1.0f;
  // Must come last: SetMaxLevels reads the mode and the inverse ratio through Reduction.
  SetMaxLevels(maxLevels);
}

void QV_GaussianPyramid::SetGaussianKernel(float offset, float sigma, int32_t taps) {
  StoreGaussianKernel(offset, sigma, taps);
}

// The taps are copied before the old kernel is deleted, so they may point into it. Levels already
// built are not refiltered.
void QV_GaussianPyramid::SetKernel(const float* taps, int32_t count) {
  float* taken = NewKernel(count);
  if (taken != nullptr) std::memcpy(taken, taps, static_cast<size_t>(count) * sizeof(float));
  DeleteKernel(kernel);
  kernel = taken;
  kernelTaps = count > 0 ? count : 0;
}

void QV_GaussianPyramid::BuildLevels(bool pad) {
  // Comes first because it settles levelCount, which sizes the grey cache below.
  BeginBuild(pad, Reduction());
  DropLevels();
  const bool tableMade = NewLevelTable();
  greyCache = new QVGreyBitmapFloat[static_cast<size_t>(levelCount)];
  // Checked after both allocations, so that DropLevels frees whichever one succeeded.
  if (!tableMade || greyCache == nullptr) {
    DropLevels();
    RaiseInvalidState();
  }
  // EnsureLevel returns early for level 0, which already exists, so its padding has to happen
  // here.
  if (padOdd) PadLevelToEven(0);
}

void QV_GaussianPyramid::PadLevelToEven(int32_t level) {
  // The cached grey image still has the unpadded size; freeing it makes CachedGrey convert again.
  if (PadLevelSides(level)) greyCache[level].Free();
}

void QV_GaussianPyramid::BuildNextLevel(int32_t level) {
  CheckLevel(level);
  if (level >= levelCount - 1) RaiseInvalidState();
  // Must precede the reference taken below, since padding replaces the bitmap object.
  if (padOdd && HasOddSide(*levels[level])) PadLevelToEven(level);
  if (levels[level + 1] == nullptr) {
    levels[level + 1] = new QV_Bitmap();
    if (levels[level + 1] == nullptr) RaiseInvalidState();
    levelOwned[level + 1] = true;
  }
  const QV_Bitmap& from = *levels[level];
  QV_Bitmap& to = *levels[level + 1];
  const int32_t w = from.width;
  const int32_t h = from.height;

  if (!scaleRatioMode && !averageSubsampling) {
    // Every second pixel: only those are filtered.
    to.Resize(w / 2, h / 2);
    if (!Allocated(to, w / 2, h / 2) ||
        !FilterSeparable(from.data, w, h, 3, kernel, kernelTaps, 2, to.data)) {
      RaiseInvalidState();
    }
    return;
  }

  // Both remaining modes read neighbouring filtered pixels, so they need the full-size result
  // first.
  QV_Bitmap filtered(w, h);
  if (!Allocated(filtered, w, h) ||
      !FilterSeparable(from.data, w, h, 3, kernel, kernelTaps, 1, filtered.data)) {
    RaiseInvalidState();
  }
  if (scaleRatioMode) {
    // The size is truncated: width 101 at ratio 0.5 gives 50, and target column 49 then samples
    // source column 98.
    const int32_t nw = static_cast<int32_t>(static_cast<double>(w) * scaleRatio);
    const int32_t nh = static_cast<int32_t>(static_cast<double>(h) * scaleRatio);
    to.Resize(nw, nh);
    if (!Allocated(to, nw, nh)) RaiseInvalidState();
    for (int32_t y = 0; y < nh; ++y) {
      const float sy = static_cast<float>(static_cast<double>(y) * inverseScaleRatio);
      for (int32_t x = 0; x < nw; ++x) {
        const float sx = static_cast<float>(static_cast<double>(x) * inverseScaleRatio);
        to.SetPixel(x, y, filtered.SampleBilinear(sx, sy));
      }
    }
    return;
  }
  // Truncated mean of each 2 x 2 block.
  const int32_t nw = w / 2;
  // An odd last row or column is left out: width 7 gives 3 blocks over columns 0 to 5, so the
  // reads below stay inside the image.
  const int32_t nh = h / 2;
  to.Resize(nw, nh);
  if (!Allocated(to, nw, nh)) RaiseInvalidState();
  const size_t row = filtered.RowBytes();
  for (int32_t y = 0; y < nh; ++y) {
    const uint8_t* top = filtered.data + static_cast<size_t>(2 * y) * row;
    const uint8_t* bottom = top + row;
    uint8_t* out = to.data + static_cast<size_t>(y) * to.RowBytes();
    for (int32_t x = 0; x < nw; ++x) {
      for (int c = 0; c < 3; ++c) {
        // Block x starts at pixel 2x, which is byte 6x; its right neighbour lies 3 bytes further.
        // Values 10, 11, 11 and 13 sum to 45 and give 11.
        const size_t i = static_cast<size_t>(6 * x + c);
        out[3 * x + c] = static_cast<uint8_t>((top[i] + top[i + 3] + bottom[i] + bottom[i + 3]) >> 2);
      }
    }
  }
}

// The recursion stops at the first level that exists, at the latest level 0. Asking for level 3
// when only level 0 exists builds 1, 2 and 3 in that order.
void QV_GaussianPyramid::EnsureLevel(int32_t level) {
  CheckLevel(level);
  if (levels[level] != nullptr) return;
  EnsureLevel(level - 1);
  BuildNextLevel(level - 1);
  if (padOdd && level < levelCount - 1) PadLevelToEven(level);
}

QV_Bitmap* QV_GaussianPyramid::GetLevel(int32_t level) {
  EnsureLevel(level);
  return levels[level];
}

int32_t QV_GaussianPyramid::GetLevelWidth(int32_t level) { return GetLevel(level)->width; }

int32_t QV_GaussianPyramid::GetLevelHeight(int32_t level) { return GetLevel(level)->height; }

QVPixel QV_GaussianPyramid::GetPixel(int32_t x, int32_t y, int32_t level) {
  const uint8_t* p = GetLevel(level)->PixelAt(x, y);
  return QVPixel{p[0], p[1], p[2]};
}

// A level has one grey slot: the first conversion asked for fills it, and later calls return that
// image whatever the flag.
QVGreyBitmapFloat* QV_GaussianPyramid::CachedGrey(int32_t level, bool luminance) {
  // Fetched before the cache is touched, since this checks the level and may pad it, which frees
  // its grey image.
  QV_Bitmap* bitmap = GetLevel(level);
  QVGreyBitmapFloat& grey = greyCache[level];
  // Width 0 marks an empty slot; a conversion that could not allocate leaves it so and is tried
  // again on the next call.
  if (grey.width < 1) {
    if (luminance) {
      grey.SetFromLuminance(*bitmap);
    } else {
      grey.SetFromMeanGrey(*bitmap);
    }
  }
  return &grey;
}

QVGreyBitmapFloat* QV_GaussianPyramid::GetLevelAsLuminance(int32_t level) {
  return CachedGrey(level, true);
}

QVGreyBitmapFloat* QV_GaussianPyramid::GetLevelAsMeanGrey(int32_t level) {
  return CachedGrey(level, false);
}

// Builds every missing level as a side effect, and counts padded sizes. An 8 x 8 source with three
// halved levels gives 64 + 16 + 4 = 84.
int32_t QV_GaussianPyramid::GetTotalPixelCount() {
  if (levels == nullptr) RaiseInvalidState();
  int64_t total = 0;
  for (int32_t i = 0; i < levelCount; ++i) {
    const QV_Bitmap* b = GetLevel(i);
    total += static_cast<int64_t>(b->width) * b->height;
  }
  return static_cast<int32_t>(total);
}
