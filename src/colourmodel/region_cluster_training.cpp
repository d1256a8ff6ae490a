// The 16 region clusters: learnt from one rectangle beside the guide points
// or from the region of a prior map.
#include <algorithm>
#include <cstdint>

#include "colourmodel/cluster_training.h"
#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"
#include "shapemodel/region_colour_model.h"

namespace {

constexpr int32_t kRegionDepthLimit = 3;

// Trains the 16 leaves over the parts and stores them as the region
// clusters; the count (already checked) sets regionMinCount by `share`.
void LearnRegions(ZEPColourModelFitter& f, const RegionShape* parts, int32_t n, int32_t total,
                  const QV_Bitmap& image, const CovarianceInversion& how, float share) {
  LeafStatistics stats;
  // The feature length of 12 is a patch of four pixels with three channels each, the layout that
  // PatchFeature writes for kRgb.
  GatherLeafStatistics(parts, n, total, PatchSpace::kRgb, 12, image, kRegionDepthLimit,
                       kRegionClusterCount, stats);
  // The threshold scales with the number of training positions, so it means the same for small and
  // large regions; RelabelMaskByClusters passes it on when it picks the clusters that take part.
  f.regionMinCount = static_cast<float>(total) * share;
  // Leaf k becomes region cluster k, so the inverse covariance, mean and count at one index belong
  // together.
  for (int32_t k = 0; k < kRegionClusterCount; ++k) {
    InvertLeafCovariance(stats, k, how, f.regionInvCov[k]);
    f.regionMeans[k].Resize(3, true);
    for (int32_t c = 0; c < 3; ++c) f.regionMeans[k].data[c] = stats.means[k][c];
    f.regionCounts[k].Resize(1, true);
    f.regionCounts[k].data[0] = stats.counts[k];
  }
}

// A band's first column or row, moved up to the map's margin by whole
// grid steps of 2.
int32_t ClippedStart(int32_t start) {
  if (start >= kPriorMapMargin - 1) return start;
  // A start 5 below kPriorMapMargin - 1 moves up to kPriorMapMargin, one 4 below moves to
  // kPriorMapMargin - 1: the same positions a step of 2 would have reached. The & 1 gives 1 for an
  // odd negative difference, where % would give -1.
  return kPriorMapMargin - 1 + ((start - (kPriorMapMargin - 1)) & 1);
}

// The two bands of the prior-map region of map m.
void PriorBands(const ZEPColourModelFitter& f, float p1y, float p5x, float p5y, int32_t level,
                int32_t m, RegionShape bands[2]) {
  // Checked before m is used to index the offsets and the maps.
  if (m < 0 || m >= kPriorMapCount) RaiseError(ZEP_ERR_INVALID_STATE);
  if (f.priorMaps.Total() < kPriorMapCount * kPriorMapRows * kPriorMapColumns ||
      f.priorOffsets.count < 2 * kPriorMapCount) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  const int32_t d = PowerOfTwo(level);
  // Truncated to int first and then divided as an integer, so 845.6 at level 2 becomes 845 / 4 =
  // 211.
  const int32_t x = TruncatedCoordinate(p5x) / d;
  const int32_t y1 = TruncatedCoordinate(p1y) / d;
  const int32_t y2 = TruncatedCoordinate(p5y) / d;
  // Offsets are stored as x, y pairs, one pair a map. The margin is added because KeptByPriorMap
  // subtracts it again to find the map cell.
  const int32_t ox = TruncatedCoordinate(f.priorOffsets.data[2 * m]) + kPriorMapMargin;
  const int32_t oy = TruncatedCoordinate(f.priorOffsets.data[2 * m + 1]) + kPriorMapMargin;
  constexpr int32_t kRight = kPriorMapMargin + kPriorMapColumns;
  constexpr int32_t kBottom = kPriorMapMargin + kPriorMapRows;
  // Columns and rows before or past the map hold no position: the bands are
  // clipped to it (keeping the grid's parity), which keeps the walks short
  // whatever the offsets.
  bands[0] = RegionShape::PriorMapRectangle(ClippedStart(ox), ClippedStart(oy),
                                            std::min(x + 25, kRight), std::min(y1, kBottom),
                                            f.priorMaps, m);
  // Starts at the row where the first band ends. Rectangle ends are exclusive, so no row is in
  // both bands; this one stops 25 columns earlier and runs to 12 rows past y2.
  bands[1] = RegionShape::PriorMapRectangle(ClippedStart(ox), ClippedStart(y1),
                                            std::min(x, kRight), std::min(y2 + 12, kBottom),
                                            f.priorMaps, m);
}

}  // namespace

// Learns the region clusters without a prior map. Of the points only p5x and p1y matter: they fix
// the right edge and the height of one rectangle.
void ZEPColourModelFitter::LearnRegionClusters(float p1x, float p1y, float p2x, float p2y,
                                               float p3x, float p3y, float p4x, float p4y,
                                               float p5x, float p5y, int32_t level,
                                               int32_t sizeLevel) {
  (void)p1x, (void)p2x, (void)p2y, (void)p3x, (void)p3y, (void)p4x, (void)p4y, (void)p5y;
  const int32_t d = PowerOfTwo(level);
  const int32_t e = PowerOfTwo(sizeLevel);
  const int32_t x = TruncatedCoordinate(p5x) / d;
  const int32_t y = TruncatedCoordinate(p1y) / d;
  // With sizeLevel 0 the rectangle covers the 300 columns left of x, from 300 to 50 rows above y.
  // With sizeLevel 1 it is 150 wide and ends 25 rows above y.
  const RegionShape part = RegionShape::Rectangle(x - 300 / e, y - 300 / e, x, y - 50 / e);
  const int32_t count = CheckedSampleCount(part, ZEP_ERR_SIDE_LAYOUT);
  if (count < 1) RaiseError(ZEP_ERR_SIDE_LAYOUT);
  CovarianceInversion how;
  how.floor = 1e-6;
  // The share is 1/32, half of an even split over 16 clusters: 3200 positions give a threshold of
  // 100.
  LearnRegions(*this, &part, 1, count, PyramidLevel(pyramid, level), how, 0.0625f * 0.5f);
}

// Replaces the same region clusters as LearnRegionClusters, but trains on the two bands filtered
// by prior map m.
void ZEPColourModelFitter::LearnPriorMapClusters(float p1x, float p1y, float p2x, float p2y,
                                                 float p3x, float p3y, float p4x, float p4y,
                                                 float p5x, float p5y, int32_t level,
                                                 int32_t m) {
  (void)p1x, (void)p2x, (void)p2y, (void)p3x, (void)p3y, (void)p4x, (void)p4y;
  // Must start at zero, because CountPriorRegionPatches adds to it.
  int32_t count = 0;
  CountPriorRegionPatches(p1y, p5x, p5y, level, m, count);
  if (count < 1) RaiseError(ZEP_ERR_SIDE_LAYOUT);
  RegionShape bands[2];
  // Built from the same arguments as the count above, so the count and the positions visited
  // agree.
  PriorBands(*this, p1y, p5x, p5y, level, m, bands);
  CovarianceInversion how;
  how.scale = 1e4;
  how.extra = 1e-6;
  // The share comes to 1/8, four times that of the single rectangle: 800 positions give a
  // threshold of 100.
  LearnRegions(*this, bands, 2, count, PyramidLevel(pyramid, level), how, 0.0625f * 0.5f * 4.0f);
}

// Adds the sample positions of both bands to count and does not reset it. The result is the number
// of vectors SamplePriorRegion fills for the same arguments.
void ZEPColourModelFitter::CountPriorRegionPatches(float p1y, float p5x, float p5y,
                                                   int32_t level, int32_t m,
                                                   int32_t& count) const {
  RegionShape bands[2];
  PriorBands(*this, p1y, p5x, p5y, level, m, bands);
  count += CountSamplePositions(bands[0]) + CountSamplePositions(bands[1]);
}

void ZEPColourModelFitter::ResizePriorRegionSamples(QVFloatVector* samples, int32_t count) {
  for (int32_t i = 0; i < count; ++i) samples[i].Resize(12, true);
}

// Fills samples from index next onwards, first band before second, and leaves next after the last
// one written. Positions past capacity are passed over, so size the array with
// CountPriorRegionPatches.
void ZEPColourModelFitter::SamplePriorRegion(float p1y, float p5x, float p5y, int32_t level,
                                             int32_t m, QVFloatVector* samples,
                                             int32_t capacity, const QV_Bitmap& image,
                                             int32_t& next) const {
  RegionShape bands[2];
  PriorBands(*this, p1y, p5x, p5y, level, m, bands);
  for (const RegionShape& band : bands) {
    CollectSamples(band, PatchSpace::kRgb, samples, capacity, image, next, 12);
  }
}

// Adds to the sums and counts of each leaf over both bands; the caller clears the arrays
// beforehand and divides by counts afterwards. probe is scratch space whose length sets how much
// of the patch feature the tree sees.
void ZEPColourModelFitter::AccumulatePriorRegionMeans(float p1y, float p5x, float p5y,
                                                      int32_t level, int32_t m,
                                                      const QV_Bitmap& image,
                                                      QVFloatVector& probe,
                                                      const QVClusterTree& tree, float* sumR,
                                                      float* sumG, float* sumB,
                                                      float* counts) const {
  RegionShape bands[2];
  PriorBands(*this, p1y, p5x, p5y, level, m, bands);
  // The leaf count bounds every array here: a patch whose leaf number is not below it is skipped.
  ClusterAccumulators acc =
      ClusterAccumulators::ForMeans(sumR, sumG, sumB, counts, kRegionClusterCount);
  for (const RegionShape& band : bands) {
    AccumulateMeans(band, PatchSpace::kRgb, image, probe, tree, acc);
  }
}

// Second pass, after AccumulatePriorRegionMeans: meanR, meanG and meanB must already be divided
// means, and the tree and region must be the same. It adds up squares and products without
// counting, so the divisor comes from the first pass.
void ZEPColourModelFitter::AccumulatePriorRegionCovariances(
    float p1y, float p5x, float p5y, int32_t level, int32_t m, const QV_Bitmap& image,
    QVFloatVector& probe, const QVClusterTree& tree, float* varR, float* varG, float* varB,
    float* covRG, float* covRB, float* covGB, const float* meanR, const float* meanG,
    const float* meanB) const {
  RegionShape bands[2];
  PriorBands(*this, p1y, p5x, p5y, level, m, bands);
  ClusterAccumulators acc = ClusterAccumulators::ForCovariances(
      varR, varG, varB, covRG, covRB, covGB, meanR, meanG, meanB, kRegionClusterCount);
  for (const RegionShape& band : bands) {
    AccumulateCovariances(band, PatchSpace::kRgb, image, probe, tree, acc);
  }
}
