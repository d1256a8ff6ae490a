// Drawing of a contour into the fitter's label mask.
#include <algorithm>
#include <cmath>

#include "colourmodel/colour_model_fitter.h"
#include "colourmodel/region_sampling.h"

namespace {

// A row or column number truncated toward zero and held within [lo, hi]
// (a value that is not a number gives lo).
int32_t ClampedTrunc(double v, int32_t lo, int32_t hi) {
  if (!(v >= lo)) return lo;
  if (v >= hi) return hi;
  return static_cast<int32_t>(v);
}

void SetInside(QV_AlphaBitmap& mask, int32_t x, int32_t y) {
  uint8_t* row = mask.Row(y);
  if (row != nullptr && x >= 0 && x < mask.width) row[x] = kMaskInsideContour;
}

// One edge, a pixel a row; rows outside the mask are skipped. The rows run
// from int(low) to int(high), truncated toward zero, so an edge with both
// ends between -1 and 0 still draws into row 0.
void DrawEdge(QV_AlphaBitmap& mask, float xa, float ya, float xb, float yb) {
  const double low = std::min(ya, yb);
  const double high = std::max(ya, yb);
  if (!(high > -1.0) || !(low < mask.height)) return;
  const int32_t first = ClampedTrunc(std::trunc(low), 0, mask.height);
  const int32_t last = ClampedTrunc(std::trunc(high), -1, mask.height - 1);
  const float dx = xb - xa;
  if (std::fabs(dx) > 1e-5f) {
    const float k = (yb - ya) / dx;
    const float c = ya - xa * k;
    if (!(std::fabs(k) > 0.1f)) return;
    for (int32_t y = first; y <= last; ++y) {
      const float x = (static_cast<float>(y) - c) / k;
      if (x > -1.0f && x < static_cast<float>(mask.width)) SetInside(mask, static_cast<int32_t>(x), y);
    }
  } else {
    if (!(xa > -1.0f && xa < static_cast<float>(mask.width))) return;
    for (int32_t y = first; y <= last; ++y) SetInside(mask, static_cast<int32_t>(xa), y);
  }
}

}  // namespace

void ZEPColourModelFitter::MarkRowsAboveCurve(QV_AlphaBitmap& mask, const QVFloatVector& xs,
                                              const QVFloatVector& ys) {
  const int32_t n = xs.count;
  if (n <= 0 || ys.count < n) return;
  const double top = std::min(ys.data[0], ys.data[n - 1]);
  const int32_t rows = ClampedTrunc(top, 0, mask.height);
  for (int32_t y = 0; y < rows; ++y) std::fill_n(mask.Row(y), mask.width, kMaskAboveContour);
}

void ZEPColourModelFitter::FillPolygonMask(const QVFloatVector& xs, const QVFloatVector& ys,
                                           QV_AlphaBitmap& mask) {
  const int32_t n = std::min(xs.count, ys.count);
  if (n <= 0 || mask.width <= 0 || mask.height <= 0) return;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t j = i + 1 < n ? i + 1 : 0;
    DrawEdge(mask, xs.data[i], ys.data[i], xs.data[j], ys.data[j]);
  }
  for (int32_t y = 0; y < mask.height; ++y) {
    uint8_t* row = mask.Row(y);
    int32_t left = -1, right = -1;
    for (int32_t x = 0; x < mask.width; ++x) {
      if (row[x] != kMaskInsideContour) continue;
      if (left < 0) left = x;
      right = x;
    }
    if (left >= 0) std::fill(row + left, row + right + 1, kMaskInsideContour);
  }
}
