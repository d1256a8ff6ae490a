/*
 * Turns regions of an image into training samples and per-leaf statistics. A RegionShape describes
 * a rectangle, wedge, triangle, set of mask cells or rectangle filtered by a prior map, and a
 * single walk visits its positions for counting, sampling and accumulating alike. Callers count
 * first, collect that many patch features, build a tree from them, then run the means pass and
 * finally the covariance pass, which needs the finished means. The rectangle and wedge functions
 * near the end only build a shape and accumulators and pass them on. Totals are added to what the
 * caller's arrays hold, so those start cleared.
 */
#include "colourmodel/region_sampling.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Column offsets past this are treated as this: far beyond any photo, and
// far from overflowing when added to a coordinate.
constexpr double kOffsetLimit = 1 << 20;

// int() of a double offset, truncated toward zero and held inside the limit;
// a value that is not a number gives -1 (no column).
int32_t TruncatedOffset(double v) {
  // Tested first, because the clamp below would turn a NaN into +kOffsetLimit and so into a very
  // wide row.
  if (std::isnan(v)) return -1;
  // Clamped before the cast, since converting a double outside the int range is undefined.
  // Truncation takes 2.9 to 2 and -0.5 to 0.
  v = std::max(-kOffsetLimit, std::min(kOffsetLimit, v));
  return static_cast<int32_t>(v);
}

// The first row of a wedge and whether it has rows at all.
bool WedgeRows(const RegionShape& s, int32_t* first) {
  // Besides skipping empty wedges, this keeps RowColumns from dividing by a zero height.
  if (!std::isfinite(s.height) || s.height <= 0.0f) return false;
  // Only the part of the wedge from 0.8 of its height down is used: y0 = 100 and height 50 start
  // at row 140. The cap keeps the cast to int defined.
  const float drop = std::min(0.8f * s.height, static_cast<float>(INT32_MAX / 2));
  const int64_t row = int64_t{s.y0} + static_cast<int32_t>(drop);
  if (row >= s.y1) return false;
  *first = static_cast<int32_t>(row);
  return true;
}

// Columns of row y of a shape with row-wise extents: [*first, *last],
// empty when *last < *first.
void RowColumns(const RegionShape& s, int32_t y, int64_t* first, int64_t* last) {
  switch (s.kind) {
    // The right edge is exclusive: x0 = 10 and x1 = 14 give columns 10 to 13.
    case RegionShape::kRectangle:
      *first = s.x0;
      *last = int64_t{s.x1} - 1;
      return;
    case RegionShape::kWedge: {
      // The row width grows linearly from the top: with y0 = 100, height 50 and width 20, row 149
      // gives 50 / 50 * 20 = 20, so columns x0 to x0 + 20 inclusive.
      const double e = static_cast<double>(int64_t{y} - s.y0 + 1) / static_cast<double>(s.height) *
                       static_cast<double>(s.width);
      *first = s.x0;
      *last = int64_t{s.x0} + TruncatedOffset(e);
      // A negative or NaN extent becomes an empty row that ends just before x0.
      if (TruncatedOffset(e) < 0) *last = int64_t{s.x0} - 1;
      return;
    }
    case RegionShape::kTriangle: {
      // Rows stay below y1, so the divisor is positive and t runs from 0 to just under 1.
      const double t = static_cast<double>(int64_t{y} - s.y0) / static_cast<double>(int64_t{s.y1} - s.y0);
      const double span = static_cast<double>(int64_t{s.x1} - s.x0);
      *first = s.x0;
      *last = s.x1;
      // The type names the corner with the right angle: 1 top left, 2 bottom left, 3 bottom right,
      // 4 top right. For x 0 to 8 and y 0 to 4, row 1 has t = 0.25 and the columns are 0 to 6, 0
      // to 2, 6 to 8 and 2 to 8 in turn. Unlike a rectangle, x1 itself is included.
      switch (s.triangleType) {
        case 1: *last = int64_t{s.x0} + TruncatedOffset((1.0 - t) * span); break;
        case 2: *last = int64_t{s.x0} + TruncatedOffset(t * span); break;
        case 3: *first = int64_t{s.x0} + TruncatedOffset((1.0 - t) * span); break;
        case 4: *first = int64_t{s.x0} + TruncatedOffset(t * span); break;
        default: *last = *first - 1; break;
      }
      return;
    }
    // Mask cells have no row extents; ForEachPosition handles them before it gets here, and the
    // empty range below is the fallback.
    case RegionShape::kMaskedCells:
      break;
  }
  *first = 0;
  *last = -1;
}

// Whether a position of a shape passes its prior-map filter.
bool KeptByPriorMap(const RegionShape& s, int32_t x, int32_t y) {
  if (s.priorMaps == nullptr) return true;
  // Map cell (0, 0) lies at position (kPriorMapMargin, kPriorMapMargin); positions before or past
  // the map are dropped.
  const int64_t c = int64_t{x} - kPriorMapMargin;
  const int64_t r = int64_t{y} - kPriorMapMargin;
  if (c < 0 || c >= kPriorMapColumns || r < 0 || r >= kPriorMapRows) return false;
  // The map number varies fastest, then the row, then the column, so neighbouring rows of one map
  // lie kPriorMapCount values apart.
  const int64_t index = s.priorMap + kPriorMapCount * (r + kPriorMapRows * c);
  if (s.priorMap < 0 || s.priorMap >= kPriorMapCount || index >= s.priorMaps->Total()) return false;
  // Zero, negative and NaN entries all drop the position.
  return s.priorMaps->Data()[index] > 0.0f;
}

// The one walk over the positions of a shape: rows outer, columns inner,
// every `step`-th row and column (2 for the sample grid, 1 for the full
// grid; the mask cells always step 4).
template <typename Visit>
void ForEachPosition(const RegionShape& s, int32_t step, Visit visit) {
  if (s.kind == RegionShape::kMaskedCells) {
    if (s.mask == nullptr) return;
    // Cells are tested at their top-left pixel only; the step argument plays no part here.
    for (int32_t y = 0; y < s.mask->height; y += 4) {
      const uint8_t* row = s.mask->Row(y);
      for (int32_t x = 0; x < s.mask->width; x += 4) {
        if (row[x] == kMaskInsideContour) visit(x, y);
      }
    }
    return;
  }
  int32_t firstRow = s.y0;
  // The grid starts at the first used row, not at y0, so which rows a step of 2 hits depends on
  // the wedge's height.
  if (s.kind == RegionShape::kWedge && !WedgeRows(s, &firstRow)) return;
  if (s.kind == RegionShape::kTriangle && (s.triangleType < 1 || s.triangleType > 4)) return;
  // 64-bit counters let the last step run past INT32_MAX without wrapping; y1 is exclusive.
  for (int64_t y = firstRow; y < s.y1; y += step) {
    int64_t first = 0, last = -1;
    RowColumns(s, static_cast<int32_t>(y), &first, &last);
    // Columns past the int range are not positions of any image.
    last = std::min<int64_t>(last, INT32_MAX - 2);
    // Each row's grid starts at that row's own first column, so in triangles of type 3 and 4 the
    // visited columns can shift from row to row. The cap above also leaves room for the x + 1 of a
    // patch.
    for (int64_t x = first; x <= last; x += step) {
      if (!KeptByPriorMap(s, static_cast<int32_t>(x), static_cast<int32_t>(y))) continue;
      visit(static_cast<int32_t>(x), static_cast<int32_t>(y));
    }
  }
}

// Feature of the patch at (x, y) into out (at most room values).
void PatchFeature(PatchSpace space, const QV_Bitmap& image, int32_t x, int32_t y, float* out,
                  int32_t room) {
  // A patch is 2 by 2 pixels in the order top left, top right, bottom left, bottom right. The
  // image must therefore hold one more column and row than the visited position.
  const int32_t dx[4] = {0, 1, 0, 1};
  const int32_t dy[4] = {0, 0, 1, 1};
  float f[12];
  for (int32_t p = 0; p < 4; ++p) {
    // Values are grouped by channel, not by pixel: four r then four g for chromaticity, or four R,
    // four G, four B. Training samples and tree probes share this order, so a change here affects
    // both.
    if (space == PatchSpace::kChroma) {
      PixelChroma(image, x + dx[p], y + dy[p], &f[p], &f[4 + p]);
    } else {
      const uint8_t* px = image.PixelAt(x + dx[p], y + dy[p]);
      f[p] = px[2];
      f[4 + p] = px[1];
      f[8 + p] = px[0];
    }
  }
  // A shorter vector gets the leading values; in a longer one the tail is left untouched.
  const int32_t n = std::min(room, space == PatchSpace::kChroma ? 8 : 12);
  for (int32_t i = 0; i < n; ++i) out[i] = f[i];
}

// Components of the statistics pixel (the patch's bottom-right one).
int32_t StatisticsPixel(PatchSpace space, const QV_Bitmap& image, int32_t x, int32_t y,
                        double* out) {
  // The return value tells the caller how many components are valid: 2 for chromaticity, 3 for
  // RGB.
  if (space == PatchSpace::kChroma) {
    float r = 0.0f, g = 0.0f;
    PixelChroma(image, x + 1, y + 1, &r, &g);
    out[0] = r;
    out[1] = g;
    return 2;
  }
  const uint8_t* px = image.PixelAt(x + 1, y + 1);
  out[0] = px[2];
  out[1] = px[1];
  out[2] = px[0];
  return 3;
}

// The leaf of the patch at (x, y), or -1 when it is not accumulated.
int32_t PatchLeaf(PatchSpace space, const QV_Bitmap& image, int32_t x, int32_t y,
                  QVFloatVector& probe, const QVClusterTree& tree, int32_t leafCount) {
  // Overwrites probe for each patch, so one vector serves a whole walk; its count should match the
  // feature length the tree was built with.
  PatchFeature(space, image, x, y, probe.data, probe.count);
  const int32_t leaf = tree.FindLeaf(probe);
  // The range check protects the per-leaf arrays, which hold leafCount entries.
  return leaf >= 0 && leaf < leafCount ? leaf : -1;
}

}  // namespace

// Sets only what AccumulateMeans uses; squares, products and means are not filled in. The arrays
// stay the caller's. For chromaticity c may be null, since only two components are written.
ClusterAccumulators ClusterAccumulators::ForMeans(float* a, float* b, float* c, float* counts,
                                                  int32_t leafCount) {
  ClusterAccumulators acc;
  acc.sums[0] = a;
  acc.sums[1] = b;
  acc.sums[2] = c;
  acc.counts = counts;
  acc.leafCount = leafCount;
  return acc;
}

// Sets only what AccumulateCovariances uses, and no counts. The products are in the order ab, ac,
// bc; with chromaticity just ab is touched, so ac, bc and everything for the third component may
// be null.
ClusterAccumulators ClusterAccumulators::ForCovariances(float* aa, float* bb, float* cc,
                                                        float* ab, float* ac, float* bc,
                                                        const float* meanA, const float* meanB,
                                                        const float* meanC, int32_t leafCount) {
  ClusterAccumulators acc;
  acc.squares[0] = aa;
  acc.squares[1] = bb;
  acc.squares[2] = cc;
  acc.products[0] = ab;
  acc.products[1] = ac;
  acc.products[2] = bc;
  acc.means[0] = meanA;
  acc.means[1] = meanB;
  acc.means[2] = meanC;
  acc.leafCount = leafCount;
  return acc;
}

// x1 and y1 are exclusive, and a rectangle with x1 <= x0 or y1 <= y0 simply has no positions.
RegionShape RegionShape::Rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  RegionShape s;
  s.kind = kRectangle;
  s.x0 = x0;
  s.y0 = y0;
  s.x1 = x1;
  s.y1 = y1;
  return s;
}

// No x1 is stored: the right edge of each row follows from h and w. yEnd is exclusive and cuts the
// wedge off independently of h.
RegionShape RegionShape::Wedge(int32_t x0, int32_t y0, int32_t yEnd, float h, float w) {
  RegionShape s;
  s.kind = kWedge;
  s.x0 = x0;
  s.y0 = y0;
  s.y1 = yEnd;
  s.height = h;
  s.width = w;
  return s;
}

// Here x1 is the last column that may be used, while y1 stays exclusive. An unknown type is
// accepted and later yields no positions.
RegionShape RegionShape::Triangle(int32_t type, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  RegionShape s = Rectangle(x0, y0, x1, y1);
  s.kind = kTriangle;
  s.triangleType = type;
  return s;
}

// Keeps the mask's address, so the mask must outlive the shape.
RegionShape RegionShape::MaskedCells(const QV_AlphaBitmap& mask) {
  RegionShape s;
  s.kind = kMaskedCells;
  s.mask = &mask;
  return s;
}

RegionShape RegionShape::PriorMapRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                           const QVFloatArray6D& maps, int32_t m) {
  // The kind stays kRectangle; a non-null priorMaps alone switches the filter on. The maps are
  // kept by address and must outlive the shape.
  RegionShape s = Rectangle(x0, y0, x1, y1);
  s.priorMaps = &maps;
  s.priorMap = m;
  return s;
}

// Divides R and G by the channel sum, which removes brightness: R 100, G 50, B 50 gives 0.5 and
// 0.25. Blue is left out because it follows as 1 - r - g. A black pixel has no chromaticity and
// gives 0, 0 rather than a division by zero.
void PixelChroma(const QV_Bitmap& image, int32_t x, int32_t y, float* r, float* g) {
  const uint8_t* p = image.PixelAt(x, y);
  const int32_t s = p[0] + p[1] + p[2];
  if (s > 0) {
    *r = static_cast<float>(static_cast<double>(p[2]) / s);
    *g = static_cast<float>(static_cast<double>(p[1]) / s);
  } else {
    *r = 0.0f;
    *g = 0.0f;
  }
}

int32_t CountSamplePositions(const RegionShape& shape) {
  int64_t count = 0;
  // The same steps as in CollectSamples, so the count is the capacity that function needs.
  // Rectangle(0, 0, 5, 4) has columns 0, 2, 4 and rows 0, 2, hence 6 positions.
  const int32_t step = shape.kind == RegionShape::kMaskedCells ? 4 : 2;
  ForEachPosition(shape, step, [&](int32_t, int32_t) { ++count; });
  // Counted in 64 bits and held at INT32_MAX, so a huge shape cannot come out negative.
  return static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
}

void CollectSamples(const RegionShape& shape, PatchSpace space, QVFloatVector* samples,
                    int32_t capacity, const QV_Bitmap& image, int32_t& next,
                    int32_t featureLength) {
  const bool cells = shape.kind == RegionShape::kMaskedCells;
  ForEachPosition(shape, cells ? 4 : 2, [&](int32_t x, int32_t y) {
    // A full array does not end the walk; the remaining positions are skipped and next stays at
    // capacity.
    if (next < 0 || next >= capacity) return;
    QVFloatVector& v = samples[next];
    v.Resize(featureLength, true);
    if (cells) {
      // The cell's own pixel, R, G, B.
      const uint8_t* p = image.PixelAt(x, y);
      const float rgb[3] = {static_cast<float>(p[2]), static_cast<float>(p[1]),
                            static_cast<float>(p[0])};
      // A mask cell contributes a single pixel, so at most three values are set and space is
      // ignored.
      for (int32_t i = 0; i < std::min(v.count, 3); ++i) v.data[i] = rgb[i];
    } else {
      PatchFeature(space, image, x, y, v.data, v.count);
    }
    // Advanced only after a sample is written, so calls for several shapes that share next append
    // to one another.
    ++next;
  });
}

void AccumulateMeans(const RegionShape& shape, PatchSpace space, const QV_Bitmap& image,
                     QVFloatVector& probe, const QVClusterTree& tree, ClusterAccumulators& acc) {
  // Mask cells add nothing here: their samples are single pixels, while the leaf lookup below
  // works on patches.
  if (shape.kind == RegionShape::kMaskedCells) return;
  // Each position is visited, not every second one as when sampling, so a rectangle gives about
  // four times as many patches here as CountSamplePositions reports.
  ForEachPosition(shape, 1, [&](int32_t x, int32_t y) {
    const int32_t leaf = PatchLeaf(space, image, x, y, probe, tree, acc.leafCount);
    if (leaf < 0) return;
    double d[3];
    const int32_t n = StatisticsPixel(space, image, x, y, d);
    // The tree sees the whole patch, but only its bottom-right pixel enters the sums, so
    // overlapping patches do not add a pixel to the totals more than once in a walk.
    for (int32_t c = 0; c < n; ++c) acc.sums[c][leaf] += static_cast<float>(d[c]);
    acc.counts[leaf] += 1.0f;
  });
}

// Repeats the walk of AccumulateMeans with finished means in acc.means. Shape, tree and space must
// be the same as in that pass, or deviations are taken from the means of other pixels.
void AccumulateCovariances(const RegionShape& shape, PatchSpace space, const QV_Bitmap& image,
                           QVFloatVector& probe, const QVClusterTree& tree,
                           ClusterAccumulators& acc) {
  if (shape.kind == RegionShape::kMaskedCells) return;
  ForEachPosition(shape, 1, [&](int32_t x, int32_t y) {
    const int32_t leaf = PatchLeaf(space, image, x, y, probe, tree, acc.leafCount);
    if (leaf < 0) return;
    double d[3];
    const int32_t n = StatisticsPixel(space, image, x, y, d);
    for (int32_t c = 0; c < n; ++c) {
      // Turns d into the deviation in place; the products below rely on this having been done for
      // all components.
      d[c] -= acc.means[c][leaf];
      acc.squares[c][leaf] += static_cast<float>(d[c] * d[c]);
    }
    // Two components have a single pair; the other two product pointers may be null and must not
    // be reached.
    if (n == 2) {
      acc.products[0][leaf] += static_cast<float>(d[0] * d[1]);
    } else {
      acc.products[0][leaf] += static_cast<float>(d[0] * d[1]);
      acc.products[1][leaf] += static_cast<float>(d[0] * d[2]);
      acc.products[2][leaf] += static_cast<float>(d[1] * d[2]);
    }
  });
}

// --- Rectangles ---

void CountRectPatches(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t& count) {
  // Adds to count, so several rectangles can be totalled into one capacity; the caller sets it to
  // zero first.
  count += CountSamplePositions(RegionShape::Rectangle(x0, y0, x1, y1));
}

// A full chromaticity feature has 8 values, so a featureLength of 8 takes all of it. next carries
// on from earlier calls.
void SampleRectChroma(int32_t x0, int32_t y0, int32_t x1, int32_t y1, QVFloatVector* samples,
                      int32_t capacity, const QV_Bitmap& image, int32_t& next,
                      int32_t featureLength) {
  CollectSamples(RegionShape::Rectangle(x0, y0, x1, y1), PatchSpace::kChroma, samples, capacity,
                 image, next, featureLength);
}

// As SampleRectChroma, but a full feature here has 12 values.
void SampleRectRgb(int32_t x0, int32_t y0, int32_t x1, int32_t y1, QVFloatVector* samples,
                   int32_t capacity, const QV_Bitmap& image, int32_t& next,
                   int32_t featureLength) {
  CollectSamples(RegionShape::Rectangle(x0, y0, x1, y1), PatchSpace::kRgb, samples, capacity,
                 image, next, featureLength);
}

void AccumulateRectChromaMeans(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                               const QV_Bitmap& image, QVFloatVector& probe,
                               const QVClusterTree& tree, float* sumR, float* sumG,
                               float* counts, int32_t leafCount) {
  // The null stands for the third component, which chromaticity never writes.
  ClusterAccumulators acc = ClusterAccumulators::ForMeans(sumR, sumG, nullptr, counts, leafCount);
  AccumulateMeans(RegionShape::Rectangle(x0, y0, x1, y1), PatchSpace::kChroma, image, probe,
                  tree, acc);
}

void AccumulateRectRgbMeans(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                            const QV_Bitmap& image, QVFloatVector& probe,
                            const QVClusterTree& tree, float* sumR, float* sumG, float* sumB,
                            float* counts, int32_t leafCount) {
  // All three sums are used for RGB, so each array needs leafCount entries, as does counts.
  ClusterAccumulators acc = ClusterAccumulators::ForMeans(sumR, sumG, sumB, counts, leafCount);
  AccumulateMeans(RegionShape::Rectangle(x0, y0, x1, y1), PatchSpace::kRgb, image, probe, tree,
                  acc);
}

void AccumulateRectChromaCovariances(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                     const QV_Bitmap& image, QVFloatVector& probe,
                                     const QVClusterTree& tree, float* varR, float* varG,
                                     float* covRG, const float* meanR, const float* meanG,
                                     int32_t leafCount) {
  // Only the r, g pair exists, so the blue variance, its mean and two of the products are null.
  ClusterAccumulators acc = ClusterAccumulators::ForCovariances(varR, varG, nullptr, covRG, nullptr, nullptr, meanR,
                                             meanG, nullptr, leafCount);
  AccumulateCovariances(RegionShape::Rectangle(x0, y0, x1, y1), PatchSpace::kChroma, image,
                        probe, tree, acc);
}

void AccumulateRectRgbCovariances(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                  const QV_Bitmap& image, QVFloatVector& probe,
                                  const QVClusterTree& tree, float* varR, float* varG,
                                  float* varB, float* covRG, float* covRB, float* covGB,
                                  const float* meanR, const float* meanG, const float* meanB,
                                  int32_t leafCount) {
  // meanR, meanG and meanB are the divided results of AccumulateRectRgbMeans over the same
  // rectangle and tree.
  ClusterAccumulators acc = ClusterAccumulators::ForCovariances(varR, varG, varB, covRG, covRB, covGB, meanR, meanG,
                                             meanB, leafCount);
  AccumulateCovariances(RegionShape::Rectangle(x0, y0, x1, y1), PatchSpace::kRgb, image, probe,
                        tree, acc);
}

// --- Wedges ---

void CountWedgePatches(int32_t x0, int32_t y0, int32_t yEnd, float h, float w, int32_t& count) {
  // Counts only rows from 0.8 of h down to yEnd, the same rows the wedge sampling functions visit.
  count += CountSamplePositions(RegionShape::Wedge(x0, y0, yEnd, h, w));
}

// The wedge must be given with the same h and w as in CountWedgePatches, or the capacity will not
// match the positions.
void SampleWedgeChroma(int32_t x0, int32_t y0, int32_t yEnd, float h, float w,
                       QVFloatVector* samples, int32_t capacity, const QV_Bitmap& image,
                       int32_t& next, int32_t featureLength) {
  CollectSamples(RegionShape::Wedge(x0, y0, yEnd, h, w), PatchSpace::kChroma, samples, capacity,
                 image, next, featureLength);
}

void SampleWedgeRgb(int32_t x0, int32_t y0, int32_t yEnd, float h, float w,
                    QVFloatVector* samples, int32_t capacity, const QV_Bitmap& image,
                    int32_t& next, int32_t featureLength) {
  CollectSamples(RegionShape::Wedge(x0, y0, yEnd, h, w), PatchSpace::kRgb, samples, capacity,
                 image, next, featureLength);
}

void AccumulateWedgeChromaMeans(int32_t x0, int32_t y0, int32_t yEnd, float h, float w,
                                const QV_Bitmap& image, QVFloatVector& probe,
                                const QVClusterTree& tree, float* sumR, float* sumG,
                                float* counts, int32_t leafCount) {
  // Separate wedges and rectangles can feed the same sums, since each call adds to them; divide
  // once after the last.
  ClusterAccumulators acc = ClusterAccumulators::ForMeans(sumR, sumG, nullptr, counts, leafCount);
  AccumulateMeans(RegionShape::Wedge(x0, y0, yEnd, h, w), PatchSpace::kChroma, image, probe,
                  tree, acc);
}

void AccumulateWedgeRgbMeans(int32_t x0, int32_t y0, int32_t yEnd, float h, float w,
                             const QV_Bitmap& image, QVFloatVector& probe,
                             const QVClusterTree& tree, float* sumR, float* sumG, float* sumB,
                             float* counts, int32_t leafCount) {
  ClusterAccumulators acc = ClusterAccumulators::ForMeans(sumR, sumG, sumB, counts, leafCount);
  AccumulateMeans(RegionShape::Wedge(x0, y0, yEnd, h, w), PatchSpace::kRgb, image, probe, tree,
                  acc);
}

void AccumulateWedgeChromaCovariances(int32_t x0, int32_t y0, int32_t yEnd, float h, float w,
                                      const QV_Bitmap& image, QVFloatVector& probe,
                                      const QVClusterTree& tree, float* varR, float* varG,
                                      float* covRG, const float* meanR, const float* meanG,
                                      int32_t leafCount) {
  // Needs the means of all shapes that fed the first pass, not of this wedge alone, when several
  // were summed.
  ClusterAccumulators acc = ClusterAccumulators::ForCovariances(varR, varG, nullptr, covRG, nullptr, nullptr, meanR,
                                             meanG, nullptr, leafCount);
  AccumulateCovariances(RegionShape::Wedge(x0, y0, yEnd, h, w), PatchSpace::kChroma, image,
                        probe, tree, acc);
}

void AccumulateWedgeRgbCovariances(int32_t x0, int32_t y0, int32_t yEnd, float h, float w,
                                   const QV_Bitmap& image, QVFloatVector& probe,
                                   const QVClusterTree& tree, float* varR, float* varG,
                                   float* varB, float* covRG, float* covRB, float* covGB,
                                   const float* meanR, const float* meanG, const float* meanB,
                                   int32_t leafCount) {
  // The caller divides the results by the counts of the means pass, as nothing is counted here.
  ClusterAccumulators acc = ClusterAccumulators::ForCovariances(varR, varG, varB, covRG, covRB, covGB, meanR, meanG,
                                             meanB, leafCount);
  AccumulateCovariances(RegionShape::Wedge(x0, y0, yEnd, h, w), PatchSpace::kRgb, image, probe,
                        tree, acc);
}

// Turns an R, G, B profile into shares of the sum at each entry. The sum is taken before the
// outputs are written, so each output may be its own input vector.
void ProfileToChroma(const QVFloatVector& R, const QVFloatVector& G, const QVFloatVector& B,
                     QVFloatVector& rOut, QVFloatVector& gOut, QVFloatVector& bOut,
                     float halfLength) {
  // Written negated so that a NaN length leaves the outputs untouched, like a negative one.
  if (!(halfLength >= 0.0f)) return;
  // A half length of 10 means 10 entries on either side of the centre, 21 in all. The cap comes
  // before the cast to keep it in range.
  const double wanted = std::min(2.0 * static_cast<double>(halfLength) + 1.0, kOffsetLimit);
  int32_t n = static_cast<int32_t>(wanted);
  // Shortened to the shortest of the six vectors, so neither reads nor writes pass an end; entries
  // beyond n keep their values.
  for (const QVFloatVector* v : {&R, &G, &B, static_cast<const QVFloatVector*>(&rOut), static_cast<const QVFloatVector*>(&gOut), static_cast<const QVFloatVector*>(&bOut)}) n = std::min(n, v->count);
  for (int32_t i = 0; i < n; ++i) {
    const float s = R.data[i] + G.data[i] + B.data[i];
    // Entries that sum to zero have no shares and become 0 in all three outputs.
    if (s != 0.0f) {
      rOut.data[i] = R.data[i] / s;
      gOut.data[i] = G.data[i] / s;
      bOut.data[i] = B.data[i] / s;
    } else {
      rOut.data[i] = 0.0f;
      gOut.data[i] = 0.0f;
      bOut.data[i] = 0.0f;
    }
  }
}
