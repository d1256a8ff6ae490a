// The four-cluster trainers of the chromaticity and RGB clusters and the
// orchestrators that fill all 24 of them from six region groups.
#include <cmath>
#include <cstdint>

#include "colourmodel/cluster_training.h"
#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"
#include "shapemodel/region_colour_model.h"

namespace {

// LearnGroups stores cluster k of group g at index 4g + k, so six groups of this many must equal
// kChromaClusterCount, 6 * 4 = 24. Callers of the single trainers must supply four elements in
// each output array.
constexpr int32_t kTrainerLeaves = 4;
// Diagonal floors added to every covariance before inversion: a cluster
// spreads at least as far as a photo's pixel noise of a few byte levels
// (standard deviation 4 in R, G and B, and 0.01 in r and g, about what
// three levels do to a mid-bright pixel's chromaticity). Smooth skin in a
// clean photo shows less on its own (chromaticities 0.003 to 0.005 apart),
// and a cluster that tight rejects the skin where the outline blends it
// with the background and where the nose shades it: the contour costs then
// take the back edge of an eye or a brow for the profile. The floors also
// keep the inverse of a singular covariance (all pixels of a cluster on one
// r value, say) finite.
constexpr double kChromaVarianceFloor = 1e-4;
// In squared byte levels, 4 * 4 = 16, as the chromaticity floor is 0.01 * 0.01 = 1e-4.
constexpr double kRgbVarianceFloor = 16.0;

// Counts the parts in order; an empty part raises `code`.
int32_t CountParts(const RegionShape* parts, int32_t n, int32_t code) {
  // Summed in 64 bits so that several parts with large counts cannot wrap before the range test
  // below.
  int64_t total = 0;
  for (int32_t p = 0; p < n; ++p) {
    const int32_t count = CheckedSampleCount(parts[p], code);
    // Tested per part, so a well-filled part does not make up for an empty one beside it.
    if (count < 1) RaiseError(code);
    total += count;
  }
  // The sum goes on as an int32_t, so anything larger is raised instead of being cut down by the
  // cast.
  if (total > INT32_MAX) RaiseError(code);
  return static_cast<int32_t>(total);
}

// The whole trainer: count, gather, degenerate rule, inversion, outputs.
void Train(const RegionShape* parts, int32_t n, int32_t code, PatchSpace space,
           int32_t featureLength, const QV_Bitmap& image, QV_MATRIX* invCov,
           QVFloatVector* means, float* counts) {
  // Comes first because the gathering needs the total, and because a bad region is then raised
  // before any output is touched.
  const int32_t total = CountParts(parts, n, code);
  LeafStatistics stats;
  GatherLeafStatistics(parts, n, total, space, featureLength, image, 1, kTrainerLeaves, stats);
  // Has to stand between gathering and the loop: the inverse, mean and count of a leaf are all
  // read from stats afterwards and must belong to the same state.
  ApplyDegenerateRule(stats);
  CovarianceInversion how;
  // Chromaticity variances are tiny, so this branch sets a scale as well: its floor of 1e-4 times
  // 1e4 is 1. RGB variances are in squared byte levels and keep the default scale.
  if (space == PatchSpace::kChroma) {
    how.floor = kChromaVarianceFloor;
    how.scale = 1e4;
  } else {
    how.floor = kRgbVarianceFloor;
  }
  for (int32_t k = 0; k < kTrainerLeaves; ++k) {
    InvertLeafCovariance(stats, k, how, invCov[k]);
    // LearnGroups reads two values of each mean for chromaticity and three for RGB, so stats.dims
    // has to agree with the space passed in.
    means[k].Resize(stats.dims, true);
    for (int32_t c = 0; c < stats.dims; ++c) means[k].data[c] = stats.means[k][c];
    counts[k] = stats.counts[k];
  }
}

// The rectangle beside a wedge, E = 2^sizeLevel.
RegionShape WedgeRectangle(int32_t x0, int32_t y0, int32_t yEnd, float h, int32_t sizeLevel) {
  // The pixel offsets shrink with sizeLevel by integer division, each quotient truncated on its
  // own. With sizeLevel 2, e is 4 and the columns run from x0 - 2 to x0 + 7, and the last row is
  // yEnd + 12.
  const int32_t e = PowerOfTwo(sizeLevel);
  // The top row starts four fifths of the height h below y0, then moves up by 20 / e. For h = 100
  // and e = 4 it is y0 + 80 - 5 = y0 + 75.
  const int32_t first = TruncatedCoordinate(0.8f * h);
  return RegionShape::Rectangle(x0 - 10 / e, y0 + first - 20 / e, x0 + 30 / e, yEnd + 50 / e);
}

// Wedge and rectangle are pooled into one training of four clusters, not trained separately.
// sizeLevel reaches the rectangle alone; h and w must already be in pixels of the given image.
void TrainWedge(PatchSpace space, const QV_Bitmap& image, int32_t x0, int32_t y0, int32_t yEnd,
                float h, float w, QV_MATRIX* invCov, QVFloatVector* means, float* counts,
                int32_t featureLength, int32_t sizeLevel) {
  const RegionShape parts[2] = {RegionShape::Wedge(x0, y0, yEnd, h, w),
                                WedgeRectangle(x0, y0, yEnd, h, sizeLevel)};
  Train(parts, 2, ZEP_ERR_SIDE_LAYOUT, space, featureLength, image, invCov, means, counts);
}

// The arguments arrive as rectangle, triangle, rectangle, but the parts list both rectangles
// first, the same order as group 2 in GroupRegions.
void TrainRectsTriangle(PatchSpace space, const QV_Bitmap& image, const int32_t a[4],
                        const int32_t t[4], const int32_t b[4], QV_MATRIX* invCov,
                        QVFloatVector* means, float* counts, int32_t featureLength) {
  const RegionShape parts[3] = {RegionShape::Rectangle(a[0], a[1], a[2], a[3]),
                                RegionShape::Rectangle(b[0], b[1], b[2], b[3]),
                                RegionShape::Triangle(4, t[0], t[1], t[2], t[3])};
  Train(parts, 3, ZEP_ERR_SIDE_PART, space, featureLength, image, invCov, means, counts);
}

// The triangle types are fixed by position, 1 for a and 2 for b, as in group 4 of GroupRegions, so
// swapping the arguments changes the regions.
void TrainTriangles(PatchSpace space, const QV_Bitmap& image, const int32_t a[4],
                    const int32_t b[4], QV_MATRIX* invCov, QVFloatVector* means, float* counts,
                    int32_t featureLength) {
  const RegionShape parts[2] = {RegionShape::Triangle(1, a[0], a[1], a[2], a[3]),
                                RegionShape::Triangle(2, b[0], b[1], b[2], b[3])};
  Train(parts, 2, ZEP_ERR_SIDE_PART, space, featureLength, image, invCov, means, counts);
}

}  // namespace

// The corners must already be pixels of the chosen level: they are used as given, whereas
// LearnGroups divides its guide points by 2^level first.
void ZEPColourModelFitter::TrainChromaRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                           QV_MATRIX* invCov, QVFloatVector* means,
                                           float* counts, int32_t featureLength,
                                           int32_t level) {
  const RegionShape part = RegionShape::Rectangle(x0, y0, x1, y1);
  Train(&part, 1, ZEP_ERR_SIDE_LAYOUT, PatchSpace::kChroma, featureLength,
        PyramidLevel(pyramid, level), invCov, means, counts);
}

// Differs from TrainChromaRect in the space alone, which selects the RGB floor and default scale
// in Train. LearnGroups uses a featureLength of 12 for this space and 8 for chromaticity.
void ZEPColourModelFitter::TrainRgbRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                        QV_MATRIX* invCov, QVFloatVector* means, float* counts,
                                        int32_t featureLength, int32_t level) {
  const RegionShape part = RegionShape::Rectangle(x0, y0, x1, y1);
  Train(&part, 1, ZEP_ERR_SIDE_LAYOUT, PatchSpace::kRgb, featureLength,
        PyramidLevel(pyramid, level), invCov, means, counts);
}

// The two levels are independent: level picks the image, while sizeLevel scales the offsets of the
// added rectangle. Neither rescales x0, y0, yEnd, h or w.
void ZEPColourModelFitter::TrainChromaWedge(int32_t x0, int32_t y0, int32_t yEnd, float h,
                                            float w, QV_MATRIX* invCov, QVFloatVector* means,
                                            float* counts, int32_t featureLength, int32_t level,
                                            int32_t sizeLevel) {
  TrainWedge(PatchSpace::kChroma, PyramidLevel(pyramid, level), x0, y0, yEnd, h, w, invCov, means,
             counts, featureLength, sizeLevel);
}

void ZEPColourModelFitter::TrainRgbWedge(int32_t x0, int32_t y0, int32_t yEnd, float h, float w,
                                         QV_MATRIX* invCov, QVFloatVector* means, float* counts,
                                         int32_t featureLength, int32_t level,
                                         int32_t sizeLevel) {
  TrainWedge(PatchSpace::kRgb, PyramidLevel(pyramid, level), x0, y0, yEnd, h, w, invCov, means,
             counts, featureLength, sizeLevel);
}

// Each region is four consecutive ints, and the triangle sits between the two rectangles. An empty
// region among the three raises ZEP_ERR_SIDE_PART, even if the others hold pixels.
void ZEPColourModelFitter::TrainChromaRectsTriangle(
    int32_t ax0, int32_t ay0, int32_t ax1, int32_t ay1, int32_t tx0, int32_t ty0, int32_t tx1,
    int32_t ty1, int32_t bx0, int32_t by0, int32_t bx1, int32_t by1, QV_MATRIX* invCov,
    QVFloatVector* means, float* counts, int32_t featureLength, int32_t level) {
  const int32_t a[4] = {ax0, ay0, ax1, ay1}, t[4] = {tx0, ty0, tx1, ty1};
  const int32_t b[4] = {bx0, by0, bx1, by1};
  TrainRectsTriangle(PatchSpace::kChroma, PyramidLevel(pyramid, level), a, t, b, invCov, means,
                     counts, featureLength);
}

void ZEPColourModelFitter::TrainRgbRectsTriangle(
    int32_t ax0, int32_t ay0, int32_t ax1, int32_t ay1, int32_t tx0, int32_t ty0, int32_t tx1,
    int32_t ty1, int32_t bx0, int32_t by0, int32_t bx1, int32_t by1, QV_MATRIX* invCov,
    QVFloatVector* means, float* counts, int32_t featureLength, int32_t level) {
  const int32_t a[4] = {ax0, ay0, ax1, ay1}, t[4] = {tx0, ty0, tx1, ty1};
  const int32_t b[4] = {bx0, by0, bx1, by1};
  TrainRectsTriangle(PatchSpace::kRgb, PyramidLevel(pyramid, level), a, t, b, invCov, means,
                     counts, featureLength);
}

// The first four ints become the type 1 triangle and the next four the type 2 triangle; both feed
// the same four clusters.
void ZEPColourModelFitter::TrainChromaTriangles(int32_t ax0, int32_t ay0, int32_t ax1,
                                                int32_t ay1, int32_t bx0, int32_t by0,
                                                int32_t bx1, int32_t by1, QV_MATRIX* invCov,
                                                QVFloatVector* means, float* counts,
                                                int32_t featureLength, int32_t level) {
  const int32_t a[4] = {ax0, ay0, ax1, ay1}, b[4] = {bx0, by0, bx1, by1};
  TrainTriangles(PatchSpace::kChroma, PyramidLevel(pyramid, level), a, b, invCov, means, counts,
                 featureLength);
}

void ZEPColourModelFitter::TrainRgbTriangles(int32_t ax0, int32_t ay0, int32_t ax1, int32_t ay1,
                                             int32_t bx0, int32_t by0, int32_t bx1, int32_t by1,
                                             QV_MATRIX* invCov, QVFloatVector* means,
                                             float* counts, int32_t featureLength,
                                             int32_t level) {
  const int32_t a[4] = {ax0, ay0, ax1, ay1}, b[4] = {bx0, by0, bx1, by1};
  TrainTriangles(PatchSpace::kRgb, PyramidLevel(pyramid, level), a, b, invCov, means, counts,
                 featureLength);
}

namespace {

// Guide points divided by D = 2^level (integer quotients).
struct GroupPoints {
  // P5 has no y here because no region uses it; its x enters through mx alone.
  int32_t p1x, p1y, p2x, p2y, p3x, p3y, p4x, p4y, p5x;
  int32_t e;   // 2^sizeLevel
  int32_t mx;  // int(0.5 (P1x' + P5x'))
};

// The fraction is dropped before the division, and the quotient is truncated too: 327.9 at level 2
// gives 327 / 4 = 81. Negative coordinates move towards zero, so -5 / 4 gives -1.
GroupPoints DividedPoints(const float* p, int32_t level, int32_t sizeLevel) {
  const int32_t d = PowerOfTwo(level);
  GroupPoints g;
  // This order must match the p arrays built in LearnChromaClusters and LearnRgbClusters, since
  // the values are paired by index alone.
  int32_t* out[9] = {&g.p1x, &g.p1y, &g.p2x, &g.p2y, &g.p3x, &g.p3y, &g.p4x, &g.p4y, &g.p5x};
  for (int32_t i = 0; i < 9; ++i) *out[i] = TruncatedCoordinate(p[i]) / d;
  g.e = PowerOfTwo(sizeLevel);
  // Added in 64 bits so that two large coordinates cannot overflow. Quotients 81 and 120 give 0.5
  // * 201 = 100.5, stored as 100.
  g.mx = static_cast<int32_t>(0.5f * static_cast<float>(int64_t{g.p1x} + g.p5x));
  return g;
}

// The regions of group `group` (table of the six groups) into parts;
// returns their number and sets the code of an empty part.
int32_t GroupRegions(const GroupPoints& g, int32_t group, int32_t sizeLevel, RegionShape* parts,
                     int32_t* code) {
  // Points were divided by 2^level but the offsets below are divided by e, so both shrink alike
  // when level equals sizeLevel. The examples in the cases take e = 4.
  const int32_t e = g.e;
  *code = ZEP_ERR_SIDE_LAYOUT;
  switch (group) {
    case 0:
      // Runs from 25 columns left of P1 to P2x, and from P1y to 7 rows above P2y, so its size
      // follows the distance between the two points.
      parts[0] = RegionShape::Rectangle(g.p1x - 100 / e, g.p1y, g.p2x, g.p2y - 30 / e);
      return 1;
    case 1:
      // Depends on P1 alone: columns P1x - 12 to P1x + 5, rows P1y - 45 to P1y - 35.
      parts[0] = RegionShape::Rectangle(g.p1x - 50 / e, g.p1y - 180 / e, g.p1x + 20 / e,
                                        g.p1y - 140 / e);
      return 1;
    case 2:
      *code = ZEP_ERR_SIDE_PART;
      // The two rectangles meet at row P2y - 30 / e: this one spans P2y - 12 to P2y - 7, the next
      // P2y - 7 to P2y + 2.
      parts[0] = RegionShape::Rectangle(g.mx - 40 / e, g.p2y - 50 / e, g.p2x, g.p2y - 30 / e);
      parts[1] = RegionShape::Rectangle(g.mx - 30 / e, g.p2y - 30 / e, g.mx + 10 / e,
                                        g.p2y + 10 / e);
      // The quotients are kept apart so that the triangle is exactly 150 / e wide. With e = 8 the
      // left corner is 1 + 18 = 19 columns from P2x, where 160 / 8 would give 20.
      parts[2] = RegionShape::Triangle(4, g.p2x - 10 / e - 150 / e, g.p2y - 10 / e - 20 / e,
                                       g.p2x - 10 / e, g.p2y - 10 / e);
      return 3;
    case 3: {
      const float h = static_cast<float>(std::abs(int64_t{g.p3y} - g.p4y));
      // The 10 / e is inside the absolute value, so the side matters. P3x = 200 and P4x = 260 give
      // |-60 - 2| = 62, while the same points swapped give 58.
      const float w = static_cast<float>(std::abs(int64_t{g.p3x} - g.p4x - 10 / e));
      parts[0] = RegionShape::Wedge(g.p4x, g.p4y, g.p3y, h, w);
      parts[1] = WedgeRectangle(g.p4x, g.p4y, g.p3y, h, sizeLevel);
      return 2;
    }
    case 4:
      *code = ZEP_ERR_SIDE_PART;
      // Starts at the row where the rectangle of group 1 ends, P1y - 35, and reaches down to P1y -
      // 20.
      parts[0] = RegionShape::Triangle(1, g.p1x - 50 / e, g.p1y - 140 / e, g.p1x + 40 / e,
                                       g.p1y - 80 / e);
      parts[1] = RegionShape::Triangle(2, g.p4x - 20 / e, g.p4y + 10 / e, g.p3x - 20 / e, g.p3y);
      return 2;
    default:
      // Serves group 5, the last one LearnGroups asks for: columns P2x - 12 to P2x - 2, from P3y
      // to 5 rows above P2y.
      parts[0] = RegionShape::Rectangle(g.p2x - 50 / e, g.p3y, g.p2x - 10 / e, g.p2y - 20 / e);
      return 1;
  }
}

// The six groups of one feature space, each trained into clusters 4g ..
// 4g + 3 of the tables; a failing group leaves the earlier ones written.
void LearnGroups(PatchSpace space, const QV_Bitmap& image, const float* p, int32_t level,
                 int32_t sizeLevel, QV_MATRIX* invCov, QVFloatVector* means,
                 QVFloatVector* counts) {
  const GroupPoints g = DividedPoints(p, level, sizeLevel);
  const bool chroma = space == PatchSpace::kChroma;
  const int32_t dims = chroma ? 2 : 3;
  for (int32_t group = 0; group < 6; ++group) {
    // Three is the largest number of parts GroupRegions fills, reached by group 2.
    RegionShape parts[3];
    int32_t code = 0;
    const int32_t n = GroupRegions(g, group, sizeLevel, parts, &code);
    // Train writes plain float counts while the tables hold a vector per cluster, so results go
    // through locals. The table entries of a group are touched only after Train has returned.
    QV_MATRIX inv[kTrainerLeaves];
    QVFloatVector mean[kTrainerLeaves];
    float count[kTrainerLeaves] = {};
    Train(parts, n, code, space, chroma ? 8 : 12, image, inv, mean, count);
    for (int32_t k = 0; k < kTrainerLeaves; ++k) {
      // Group 3, leaf 2 lands at 14, and the last one, group 5, leaf 3, at 23.
      const int32_t c = kTrainerLeaves * group + k;
      invCov[c].CopyFrom(inv[k]);
      means[c].Resize(dims, true);
      for (int32_t i = 0; i < dims; ++i) means[c].data[i] = mean[k].data[i];
      counts[c].Resize(1, true);
      counts[c].data[0] = count[k];
    }
    // Stands after the copy, so when Train returns with the code set, that group's four entries
    // are stored too and later groups keep their old contents. A code still set from earlier work
    // likewise ends the run after group 0.
    if (InternalErrorCode != 0) return;
  }
}

}  // namespace

// The guide points are in level 0 pixels, since LearnGroups divides them by 2^level. Only the
// cluster tables are written; chromaUseFlags keeps its values.
void ZEPColourModelFitter::LearnChromaClusters(float p1x, float p1y, float p2x, float p2y,
                                               float p3x, float p3y, float p4x, float p4y,
                                               float p5x, float p5y, int32_t level,
                                               int32_t sizeLevel) {
  (void)p5y;
  const float p[9] = {p1x, p1y, p2x, p2y, p3x, p3y, p4x, p4y, p5x};
  LearnGroups(PatchSpace::kChroma, PyramidLevel(pyramid, level), p, level, sizeLevel, chromaInvCov,
              chromaMeans, chromaCounts);
}

// Fills the RGB tables from the same regions as LearnChromaClusters when given the same points and
// levels. Neither reads the other's tables, so they may run in either order.
void ZEPColourModelFitter::LearnRgbClusters(float p1x, float p1y, float p2x, float p2y,
                                            float p3x, float p3y, float p4x, float p4y,
                                            float p5x, float p5y, int32_t level,
                                            int32_t sizeLevel) {
  (void)p5y;
  const float p[9] = {p1x, p1y, p2x, p2y, p3x, p3y, p4x, p4y, p5x};
  LearnGroups(PatchSpace::kRgb, PyramidLevel(pyramid, level), p, level, sizeLevel, rgbInvCov,
              rgbMeans, rgbCounts);
}
