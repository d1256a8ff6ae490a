/*
 * Turns image regions into per-leaf colour statistics and those into inverse covariances.
 * GatherLeafStatistics samples the regions, builds a tree on the samples, then runs all regions
 * through that same tree twice, first for means and then for covariances about them.
 * ApplyDegenerateRule changes the covariances in place, so it affects an inverse only when it runs
 * before InvertLeafCovariance. Bad input is reported through RaiseError, and the code after each
 * check relies on that call not returning.
 */
#include "colourmodel/cluster_training.h"

#include <algorithm>
#include <cmath>

#include "foundation/cluster_tree.h"
#include "foundation/error_model.h"
#include "foundation/float_vector_array_holder.h"

namespace {

// The largest column or row extent of a region's positions.
double SpanOf(const RegionShape& s) {
  // Taken in double so that extreme int32 coordinates cannot overflow the subtraction.
  const double rows = static_cast<double>(s.y1) - s.y0;
  if (s.kind == RegionShape::kWedge) {
    if (!std::isfinite(s.height) || s.height <= 0.0f) return 0.0;
    // The width grows in proportion to the row, so the last row is the widest: 100 rows at height
    // 50 and width 20 give 40. A result that is not finite is reported as twice the limit, which
    // makes CheckedSampleCount refuse the region.
    const double widest = std::fabs((rows + 1.0) / s.height * s.width);
    return std::isfinite(widest) ? std::max(rows, widest) : 2.0 * kMaxRegionSpan;
  }
  if (s.kind == RegionShape::kMaskedCells) return 0.0;
  return std::max(rows, static_cast<double>(s.x1) - s.x0);
}

}  // namespace

int32_t CheckedSampleCount(const RegionShape& shape, int32_t code) {
  if (SpanOf(shape) > kMaxRegionSpan) RaiseError(code);
  return CountSamplePositions(shape);
}

void GatherLeafStatistics(const RegionShape* parts, int32_t partCount, int32_t total,
                          PatchSpace space, int32_t featureLength, const QV_Bitmap& image,
                          int32_t depthLimit, int32_t leafCount, LeafStatistics& stats) {
  if (featureLength < 1 || featureLength > 64) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  // Clamped before use, since every per-leaf array here has kMaxTrainedLeaves entries.
  leafCount = std::min(leafCount, kMaxTrainedLeaves);
  stats = LeafStatistics();
  stats.leafCount = leafCount;
  stats.dims = space == PatchSpace::kChroma ? 2 : 3;
  const int32_t dims = stats.dims;

  FloatVectorArrayHolder samples(total);
  if (total > 0 && samples.vectors == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  // Runs on across the parts, so their samples lie one after another; the tree is then built on
  // the number collected, not on total.
  int32_t next = 0;
  for (int32_t p = 0; p < partCount; ++p) {
    CollectSamples(parts[p], space, samples.vectors, total, image, next, featureLength);
  }
  QVClusterTree tree;
  tree.SetDepthLimit(depthLimit);
  tree.Build(samples.vectors, next);
  QVFloatVector probe(featureLength, true);

  float sums[3][kMaxTrainedLeaves] = {};
  ClusterAccumulators meanAcc =
      ClusterAccumulators::ForMeans(sums[0], sums[1], dims == 3 ? sums[2] : nullptr,
                                    stats.counts, leafCount);
  for (int32_t p = 0; p < partCount; ++p) {
    AccumulateMeans(parts[p], space, image, probe, tree, meanAcc);
  }
  float means[3][kMaxTrainedLeaves] = {};
  for (int32_t k = 0; k < leafCount; ++k) {
    // A leaf without positions is skipped here and below, which avoids 0 / 0 and leaves its
    // statistics at zero.
    if (!(stats.counts[k] > 0.0f)) continue;
    for (int32_t c = 0; c < dims; ++c) {
      means[c][k] = sums[c][k] / stats.counts[k];
      stats.means[k][c] = means[c][k];
    }
  }

  float squares[3][kMaxTrainedLeaves] = {};
  float products[3][kMaxTrainedLeaves] = {};
  // The means go in as input, so this pass can start only once all parts have been counted and
  // divided. With two components the null pointers leave out the third, and ab is the only
  // product.
  ClusterAccumulators covAcc = ClusterAccumulators::ForCovariances(
      squares[0], squares[1], dims == 3 ? squares[2] : nullptr, products[0],
      dims == 3 ? products[1] : nullptr, dims == 3 ? products[2] : nullptr, means[0], means[1],
      dims == 3 ? means[2] : nullptr, leafCount);
  for (int32_t p = 0; p < partCount; ++p) {
    AccumulateCovariances(parts[p], space, image, probe, tree, covAcc);
  }
  // Products in the order ab, ac, bc.
  const int32_t pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int32_t k = 0; k < leafCount; ++k) {
    if (!(stats.counts[k] > 0.0f)) continue;
    for (int32_t c = 0; c < dims; ++c) stats.cov[k][c][c] = squares[c][k] / stats.counts[k];
    for (int32_t i = 0; i < (dims == 3 ? 3 : 1); ++i) {
      const float v = products[i][k] / stats.counts[k];
      stats.cov[k][pairs[i][0]][pairs[i][1]] = v;
      stats.cov[k][pairs[i][1]][pairs[i][0]] = v;
    }
  }
}

void ApplyDegenerateRule(LeafStatistics& stats) {
  for (int32_t k = 0; k < stats.leafCount; ++k) {
    bool allZero = true;
    // The test is for exact zeros, so one tiny nonzero variance leaves the leaf as it is. A leaf
    // that received no position also passes and gets the 0.01 diagonal.
    for (int32_t c = 0; c < stats.dims; ++c) allZero = allZero && stats.cov[k][c][c] == 0.0f;
    if (!allZero) continue;
    for (int32_t i = 0; i < stats.dims; ++i) {
      for (int32_t j = 0; j < stats.dims; ++j) stats.cov[k][i][j] = i == j ? 0.01f : 0.0f;
    }
  }
}

void InvertLeafCovariance(const LeafStatistics& stats, int32_t leaf,
                          const CovarianceInversion& how, QV_MATRIX& out) {
  const int32_t n = stats.dims;
  QV_MATRIX m(n, n);
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j < n; ++j) {
      double v = stats.cov[leaf][i][j];
      // The order matters: floor is scaled along with the covariance, extra is not. Since the
      // result is scaled again below, scale cancels out except that extra acts as extra / scale. A
      // lone variance 4 with floor 0, scale 0.5 and extra 1 gives 0.5 / (2 + 1) = 1/6, the inverse
      // of 4 + 2.
      if (i == j) v += how.floor;
      v *= how.scale;
      if (i == j) v += how.extra;
      m(i, j) = static_cast<float>(v);
    }
  }
  out.Resize(n, n, true);
  out.Invert(m);
  bool finite = true;
  for (int32_t i = 0; i < n * n; ++i) {
    out.Data()[i] = static_cast<float>(out.Data()[i] * how.scale);
    finite = finite && std::isfinite(out.Data()[i]);
  }
  if (finite) return;
  // The fallback ignores scale, extra and the covariances. Only the diagonal is written, and a
  // variance that is not positive after the floor stores 0, so that component adds nothing to a
  // distance.
  out.Resize(n, n, true);
  for (int32_t i = 0; i < n; ++i) {
    const double v = static_cast<double>(stats.cov[leaf][i][i]) + how.floor;
    out(i, i) = v > 0.0 ? static_cast<float>(1.0 / v) : 0.0f;
  }
}

int32_t PowerOfTwo(int32_t e) {
  // 30 is the largest exponent whose power fits in int32_t.
  if (e < 0 || e > 30) RaiseError(ZEP_ERR_INVALID_STATE);
  return int32_t{1} << e;
}

const QV_Bitmap& PyramidLevel(QVPyramid* pyramid, int32_t level) {
  if (pyramid == nullptr) RaiseError(ZEP_ERR_INVALID_STATE);
  const QV_Bitmap* image = pyramid->GetLevel(level);
  if (image == nullptr) RaiseError(ZEP_ERR_INVALID_STATE);
  return *image;
}
