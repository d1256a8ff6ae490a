/*
 * Builds a pyramid of one-channel 8-bit levels, filtering each level into the next at half its
 * width and height. Setting a source drops the level table, so BuildLevels has to run before
 * levels are read or smoothed. Building and edge smoothing use separate kernels, and smoothing
 * changes a level in place.
 */
#include "foundation/mono_pyramid.h"

#include <cstring>

#include "foundation/pool_buffer.h"
#include "foundation/pyramid_filter.h"

QV_MonoPyramid::QV_MonoPyramid() : smoothKernel(nullptr), smoothTaps(0) {}

QV_MonoPyramid::~QV_MonoPyramid() { Release(); }

void QV_MonoPyramid::Release() {
  ReleaseStore();
  DeleteKernel(smoothKernel);
  smoothKernel = nullptr;
  smoothTaps = 0;
}

void QV_MonoPyramid::SetSource(QV_AlphaBitmap* alpha, bool borrowed) {
  DropLevelTable();
  ReplaceSource(alpha, borrowed);
}

void QV_MonoPyramid::SetSourceCopy(const QV_AlphaBitmap& alpha) {
  auto* copy = new QV_AlphaBitmap();
  if (copy == nullptr) RaiseInvalidState();
  copy->CopyFrom(alpha);
  // The copy is checked before the old levels and source are given up, so a failed allocation
  // leaves them in place.
  if (!Allocated(*copy, alpha.width, alpha.height)) {
    delete copy;
    RaiseInvalidState();
  }
  DropLevelTable();
  ReplaceSource(copy, false);
}

void QV_MonoPyramid::SetMaxLevels(int32_t n) { LimitLevelCount(n, 2.0f); }

void QV_MonoPyramid::SetGaussianKernel(float offset, float sigma, int32_t taps) {
  StoreGaussianKernel(offset, sigma, taps);
}

void QV_MonoPyramid::SetBoxKernel(int32_t n) {
  // Counts below 1 become a single tap of weight 1, which averages nothing.
  const int32_t k = n > 1 ? n : 1;
  float* taken = NewKernel(k);
  float sum = 0.0f;
  for (int32_t i = 0; i < k; ++i) {
    taken[i] = 1.0f / static_cast<float>(k);
    sum += taken[i];
  }
  // Dividing by the actual sum takes out the rounding error of adding 1/k in float, so flat areas
  // keep their value.
  if (sum > 0.0f) {
    for (int32_t i = 0; i < k; ++i) taken[i] /= sum;
  }
  DeleteKernel(smoothKernel);
  smoothKernel = taken;
  smoothTaps = k;
}

void QV_MonoPyramid::BuildLevels(bool pad) {
  BeginBuild(pad, 2.0f);
  DropLevelTable();
  if (!NewLevelTable()) {
    DropLevelTable();
    RaiseInvalidState();
  }
  // These bitmaps get their size later, when BuildNextLevel fills them.
  for (int32_t i = 1; i < levelCount; ++i) {
    levels[i] = new QV_AlphaBitmap();
    if (levels[i] == nullptr) {
      DropLevelTable();
      RaiseInvalidState();
    }
  }
  // With a single level the loop below does not run, so level 0 has to be padded here.
  if (padOdd) PadLevelToEven(0);
  for (int32_t i = 0; i + 1 < levelCount; ++i) BuildNextLevel(i);
}

void QV_MonoPyramid::PadLevelToEven(int32_t level) { PadLevelSides(level); }

void QV_MonoPyramid::BuildNextLevel(int32_t level) {
  CheckLevel(level);
  if (level >= levelCount - 1) RaiseInvalidState();
  if (padOdd && HasOddSide(*levels[level])) PadLevelToEven(level);
  const QV_AlphaBitmap& from = *levels[level];
  QV_AlphaBitmap& to = *levels[level + 1];
  // Halving rounds down: an unpadded side of 5 gives 2, which is why padding comes first.
  const int32_t w = from.width / 2;
  const int32_t h = from.height / 2;
  to.Resize(w, h);
  if (!Allocated(to, w, h) ||
      !FilterSeparable(from.data, from.width, from.height, 1, kernel, kernelTaps, 2, to.data)) {
    RaiseInvalidState();
  }
}

uint8_t QV_MonoPyramid::GetPixel(int32_t x, int32_t y, int32_t level) const {
  CheckLevel(level);
  const QV_AlphaBitmap& b = *levels[level];
  // Positions outside the level read as 255, not 0.
  if (x < 0 || y < 0 || x >= b.width || y >= b.height) return 255;
  return b.data[static_cast<size_t>(y) * static_cast<size_t>(b.width) + static_cast<size_t>(x)];
}

QV_AlphaBitmap* QV_MonoPyramid::GetLevel(int32_t level) const {
  CheckLevel(level);
  return levels[level];
}

int32_t QV_MonoPyramid::GetTotalPixelCount() const {
  if (levels == nullptr) RaiseInvalidState();
  int64_t total = 0;
  for (int32_t i = 0; i < levelCount; ++i) {
    total += static_cast<int64_t>(levels[i]->width) * levels[i]->height;
  }
  return static_cast<int32_t>(total);
}

// Smooths each row horizontally around two ramps: the rise from the first nonzero pixel to the
// row's maximum, and the fall after the first run of that maximum. For 0 0 5 9 9 4 0 the maximum
// is 9, a = 2, bStart = 3, c = 5 and e = 6, giving zones 2 to 3 and 5 to 6, ends excluded.
// SetBoxKernel must come first, since without taps each sum is 0.
void QV_MonoPyramid::SmoothMaskEdges(int32_t level) {
  CheckLevel(level);
  QV_AlphaBitmap& b = *levels[level];
  const int32_t w = b.width;
  const int32_t d = static_cast<int32_t>(smoothTaps * 0.5f);
  PoolBuffer<uint8_t> before(static_cast<size_t>(w > 0 ? w : 0));
  if (!before.Valid()) RaiseInvalidState();
  for (int32_t y = 0; y < b.height; ++y) {
    uint8_t* row = b.Row(y);
    uint8_t m = 0;
    for (int32_t x = 0; x < w; ++x) m = row[x] > m ? row[x] : m;
    // Empty rows must be skipped, as the searches below have no bound of their own.
    if (m == 0) continue;
    int32_t a = 0;
    while (row[a] == 0) ++a;  // a nonzero pixel exists
    int32_t bStart = a;
    while (row[bStart] != m) ++bStart;  // the maximum lies at or after a
    int32_t c = bStart;
    while (c < w && row[c] == m) ++c;
    int32_t e = c;
    while (e < w && row[e] != 0) ++e;

    // The widened zones can overlap, so both read this copy and not pixels already smoothed.
    std::memcpy(before.get(), row, static_cast<size_t>(w));
    auto smoothZone = [&](int32_t from, int32_t to) {
      // Widens the zone, then clips it to keep the kernel inside the row. With d = 2, w = 20 and a
      // zone from 8 to 10, x runs from 4 to 15. A row too short for the kernel is left unchanged.
      const int32_t lo = from - d - 2 > d ? from - d - 2 : d;
      const int32_t hiA = to + d + 4;
      const int32_t hiB = w - d - 1;
      const int32_t hi = hiA < hiB ? hiA : hiB;
      for (int32_t x = lo; x < hi; ++x) {
        float sum = 0.0f;
        for (int32_t t = 0; t < smoothTaps; ++t) {
          const int32_t i = x - d + t;
          const uint8_t v = (i < 0 || i >= w) ? 255 : before[static_cast<size_t>(i)];
          sum = static_cast<float>(static_cast<double>(sum) +
                                   static_cast<double>(smoothKernel[t]) * v);
        }
        row[x] = QuantiseFiltered(sum);
      }
    };
    smoothZone(a, bStart);
    smoothZone(c, e);
  }
}
