// Learning of the region colour models from bands of the photo: a band
// template of two rows of points, a radial warp from it onto the photo, a
// clustering tree over the band's samples and the statistics of its leaves.
#include <cmath>
#include <cstdlib>

#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "foundation/svd3x3.h"
#include "shapemodel/region_colour_model.h"
#include "shapemodel/shape_model_search.h"

namespace {

// The most samples a band may hold (the band of a face outline has some
// thousands).
constexpr int64_t kMaxBandSamples = int64_t{1} << 22;

// Column spacing of the template as a share of its width. 22 points make 11 columns, so ten steps
// of 0.1 span the whole width; 86 points make 43 columns, and 42 steps of the second constant
// reach about 0.9996 of it.
constexpr float kTemplateStep22 = 0.1f;
constexpr float kTemplateStep86 = 0.02379952371120453f;

// Owns the sample vectors of one clustering.
struct SampleArray {
  QVFloatVector* vectors = nullptr;
  ~SampleArray() { delete[] vectors; }
};

// The band grid: template position (i, j) mapped through the warp onto
// level 0 of the pyramid, its pixel read at the mapped position + 0.5.
class BandGrid {
 public:
  // Keeps references to the image, warp and template vectors, so these must outlive the grid. The
  // four one-element vectors are the buffers through which each position passes to
  // ApplyRadialWarp.
  BandGrid(const ZEPShapeModelSearch& engine, const QV_Bitmap& image, const QV_MATRIX& warp,
           int32_t height, int32_t width, const QVFloatVector& templateX,
           const QVFloatVector& templateY)
      : engine_(engine), image_(image), warp_(warp), height_(height), width_(width),
        templateX_(templateX), templateY_(templateY), x_(1, true), y_(1, true), outX_(1, true),
        outY_(1, true) {
    if (height_ < 0) height_ = 0;
    if (width_ < 0) width_ = 0;
    // The product is formed in 64 bits before the test; once it passes, Count() cannot overflow.
    // Negative sizes have become 0 by then and give an empty grid.
    if (int64_t{height_} * width_ > kMaxBandSamples) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  int32_t Count() const { return height_ * width_; }
  // Calls visit(R, G, B) for every grid sample, i outer, j inner.
  template <typename Visit>
  void ForEach(Visit visit) {
    // i runs along the template's x (the width) and j along its y (the height), matching the axes
    // FitBandWarp lays out. The order is the same on each call, so repeated passes meet the same
    // samples.
    for (int32_t i = 0; i < width_; ++i) {
      for (int32_t j = 0; j < height_; ++j) {
        x_.data[0] = static_cast<float>(i);
        y_.data[0] = static_cast<float>(j);
        engine_.ApplyRadialWarp(templateX_, templateY_, x_, y_, outX_, outY_, warp_);
        // Adding 0.5 before truncation rounds a non-negative coordinate to the nearest pixel: 12.3
        // becomes 12.8 and reads 12, 12.6 becomes 13.1 and reads 13.
        const uint8_t* p = image_.PixelAt(TruncatedCoordinate(outX_.data[0] + 0.5f),
                                          TruncatedCoordinate(outY_.data[0] + 0.5f));
        // The pixel stores blue first, so the bytes are handed over in reverse to give the visitor
        // R, G, B.
        visit(static_cast<float>(p[2]), static_cast<float>(p[1]), static_cast<float>(p[0]));
      }
    }
  }

 private:
  const ZEPShapeModelSearch& engine_;
  const QV_Bitmap& image_;
  const QV_MATRIX& warp_;
  int32_t height_;
  int32_t width_;
  const QVFloatVector& templateX_;
  const QVFloatVector& templateY_;
  QVFloatVector x_, y_, outX_, outY_;
};

// A black sample gives (0, 0) instead of dividing by zero. For (100, 60, 40) the sum is 200 and
// the result (0.5, 0.3). ChromaMissScore repeats this mapping for its samples, so the two must
// change together.
void Chromaticity(float r, float g, float b, float out[2]) {
  const float s = r + g + b;
  out[0] = s > 0.0f ? r / s : 0.0f;
  out[1] = s > 0.0f ? g / s : 0.0f;
}

// Builds the tree over the band's samples of `length` components.
template <typename Fill>
void ClusterBand(BandGrid& grid, int32_t length, QVClusterTree& tree, Fill fill) {
  SampleArray samples;
  const int32_t n = grid.Count();
  if (n > 0) {
    samples.vectors = new QVFloatVector[n];
    if (samples.vectors == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  }
  int32_t next = 0;
  grid.ForEach([&](float r, float g, float b) {
    // Filling by a running index relies on ForEach visiting exactly Count() samples. With an empty
    // grid the visitor does not run and Build receives a null array with n = 0.
    QVFloatVector& v = samples.vectors[next++];
    v.Resize(length, true);
    fill(r, g, b, v.data);
  });
  tree.SetDepthLimit(2);
  tree.Build(samples.vectors, n);
}

// Leaf of a sample, or -1 past the eight clusters.
int32_t LeafOf(const QVClusterTree& tree, QVFloatVector& probe) {
  const int32_t leaf = tree.FindLeaf(probe);
  return leaf >= 0 && leaf < kRegionColourClusters ? leaf : -1;
}

// Weights: all 1, then the clusters of the smallest counts 0 (two of them
// with model kind 12, four otherwise).
void SetClusterWeights(const float* counts, int32_t modelKind, QVFloatVector& weights) {
  // Works on counts from LeafStatistics, where an empty leaf has been raised to 1; empty leaves
  // therefore tie with leaves of one sample, and qsort leaves the order among ties open.
  weights.Resize(kRegionColourClusters, false);
  weights.Fill(1.0f);
  CountIndexPair pairs[kRegionColourClusters];
  for (int32_t k = 0; k < kRegionColourClusters; ++k) pairs[k] = CountIndexPair{counts[k], k};
  std::qsort(pairs, kRegionColourClusters, sizeof(CountIndexPair), CompareCountsDescending);
  // Number of leading entries that keep weight 1 after the sort. For counts 50, 40, 30, 20, 10, 5,
  // 1, 1 kind 12 keeps the clusters down to 5, other kinds those down to 20.
  const int32_t kept = modelKind == 12 ? 6 : 4;
  for (int32_t k = kept; k < kRegionColourClusters; ++k) weights.data[pairs[k].index] = 0.0f;
}

// Per-leaf counts, means and centred products of the band's samples in a
// feature space of D components, over two passes of the band grid. A leaf
// that receives nothing counts 1 and has mean 0.
template <int32_t D>
struct LeafStatistics {
  // A float counts exactly up to 2^24, above the 2^22 samples a grid may hold, so adding 1 per
  // sample loses nothing.
  float counts[kRegionColourClusters] = {};
  float means[kRegionColourClusters][D] = {};
  float products[kRegionColourClusters][D][D] = {};

  // The first pass sums features per leaf, the means follow, and the second pass adds up products
  // of deviations, which need the finished means. The feature must be the one the tree was built
  // on, or FindLeaf sorts samples by the wrong components. Counts and products start from the
  // member initialisers, so each object serves a single Gather.
  template <typename Feature>
  void Gather(BandGrid& grid, const QVClusterTree& tree, Feature feature) {
    QVFloatVector probe(D, true);
    float sums[kRegionColourClusters][D] = {};
    grid.ForEach([&](float r, float g, float b) {
      feature(r, g, b, probe.data);
      const int32_t k = LeafOf(tree, probe);
      if (k < 0) return;
      for (int32_t c = 0; c < D; ++c) sums[k][c] += probe.data[c];
      counts[k] += 1.0f;
    });
    for (int32_t k = 0; k < kRegionColourClusters; ++k) {
      // Raising the count to 1 keeps this division, and those by the same count in the learning
      // methods, away from zero.
      if (counts[k] < 1.0f) counts[k] = 1.0f;
      for (int32_t c = 0; c < D; ++c) means[k][c] = sums[k][c] / counts[k];
    }
    grid.ForEach([&](float r, float g, float b) {
      feature(r, g, b, probe.data);
      const int32_t k = LeafOf(tree, probe);
      if (k < 0) return;
      float d[D];
      for (int32_t c = 0; c < D; ++c) d[c] = probe.data[c] - means[k][c];
      for (int32_t a = 0; a < D; ++a) {
        // Fills only the upper triangle, c >= a. Readers take p[0][1], p[0][2] and p[1][2] and
        // mirror them; the lower entries stay 0.
        for (int32_t c = a; c < D; ++c) products[k][a][c] += d[a] * d[c];
      }
    });
  }
  void Mean(int32_t k, QVFloatVector& out) const {
    out.Resize(D, false);
    for (int32_t c = 0; c < D; ++c) out.data[c] = means[k][c];
  }
};

const QV_Bitmap& LevelZero(QV_GaussianPyramid& pyramid) {
  const QV_Bitmap* image = pyramid.GetLevel(0);
  if (image == nullptr) RaiseError(ZEP_ERR_INVALID_STATE);
  return *image;
}

// Lays out the template as column pairs: even indices hold the row y = 0, odd ones the row y =
// height, and the targets must be interleaved the same way. With 22 points, step 0.1 and width
// 200, c is 20 and the columns lie at 0, 20 .. 200. The template comes back to the caller because
// evaluating the warp needs it.
void FitBandWarp(const ZEPShapeModelSearch& engine, int32_t points, float step, int32_t height,
                 int32_t width, const QVFloatVector& targetX, const QVFloatVector& targetY,
                 QV_MATRIX& warp, QVFloatVector& templateX, QVFloatVector& templateY) {
  if (targetX.count != points || targetY.count != points) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  templateX.Resize(points, false);
  templateY.Resize(points, false);
  const float c = step * static_cast<float>(width);
  for (int32_t j = 0; j < points / 2; ++j) {
    templateX.data[2 * j] = static_cast<float>(j) * c;
    templateY.data[2 * j] = 0.0f;
    templateX.data[2 * j + 1] = static_cast<float>(j) * c;
    templateY.data[2 * j + 1] = static_cast<float>(height);
  }
  engine.FitRadialWarp(templateX, templateY, targetX, targetY, warp);
}

}  // namespace

void ZEPShapeModelSearch::FitBandWarp22(int32_t height, int32_t width, const QVFloatVector& targetX,
                                        const QVFloatVector& targetY, QV_MATRIX& warp,
                                        QVFloatVector& templateX, QVFloatVector& templateY) {
  FitBandWarp(*this, 22, kTemplateStep22, height, width, targetX, targetY, warp, templateX,
              templateY);
}

void ZEPShapeModelSearch::FitBandWarp86(int32_t height, int32_t width, const QVFloatVector& targetX,
                                        const QVFloatVector& targetY, QV_MATRIX& warp,
                                        QVFloatVector& templateX, QVFloatVector& templateY) {
  FitBandWarp(*this, 86, kTemplateStep86, height, width, targetX, targetY, warp, templateX,
              templateY);
}

// The tree splits raw R, G, B values, so it belongs with LearnRgbClusters, called with the same
// warp, size and template.
void ZEPShapeModelSearch::ClusterBandRgb(const QV_MATRIX& warp, int32_t height, int32_t width,
                                         const QVFloatVector& templateX,
                                         const QVFloatVector& templateY, QVClusterTree& tree) {
  BandGrid grid(*this, LevelZero(ownPyramid), warp, height, width, templateX, templateY);
  ClusterBand(grid, 3, tree, [](float r, float g, float b, float* out) {
    out[0] = r;
    out[1] = g;
    out[2] = b;
  });
}

// Two-component counterpart of ClusterBandRgb; its tree suits LearnChromaClusters, which probes
// with the same Chromaticity function.
void ZEPShapeModelSearch::ClusterBandChroma(const QV_MATRIX& warp, int32_t height, int32_t width,
                                            const QVFloatVector& templateX,
                                            const QVFloatVector& templateY, QVClusterTree& tree) {
  BandGrid grid(*this, LevelZero(ownPyramid), warp, height, width, templateX, templateY);
  ClusterBand(grid, 2, tree, Chromaticity);
}

// Turns each leaf of the tree into a mean, an inverse covariance and a weight. The learnt flag
// drops first and rises last, so a model whose learning was broken off is refused by SurroundModel
// and FaceColourModel.
void ZEPShapeModelSearch::LearnRgbClusters(RegionColourModel& model, const QV_MATRIX& warp,
                                           int32_t height, int32_t width,
                                           const QVFloatVector& templateX,
                                           const QVFloatVector& templateY,
                                           const QVClusterTree& tree) {
  model.learnt = false;
  BandGrid grid(*this, LevelZero(ownPyramid), warp, height, width, templateX, templateY);
  LeafStatistics<3> stats;
  stats.Gather(grid, tree, [](float r, float g, float b, float* out) {
    out[0] = r;
    out[1] = g;
    out[2] = b;
  });
  for (int32_t k = 0; k < kRegionColourClusters; ++k) {
    stats.Mean(k, model.means[k]);
    const float(&p)[3][3] = stats.products[k];
    const float n = stats.counts[k];
    const float rg = p[0][1] / n, rb = p[0][2] / n, gb = p[1][2] / n;
    // Dividing the summed products by the leaf count gives the covariance, written out as a full
    // symmetric matrix. The small term on the diagonal matters for an empty or single-coloured
    // leaf, whose variances are 0 and whose matrix would otherwise be all zeros; beside a variance
    // of 100 it is lost in float rounding.
    const float cov[9] = {p[0][0] / n + 0.000001f, rg, rb, rg, p[1][1] / n + 0.000001f, gb,
                          rb, gb, p[2][2] / n + 0.000001f};
    PseudoInverse3x3(model.invCov[k], cov);
  }
  SetClusterWeights(stats.counts, modelKind, model.weights);
  model.learnt = true;
}

// Follows LearnRgbClusters in two dimensions, where the inverse is written out directly instead of
// calling PseudoInverse3x3.
void ZEPShapeModelSearch::LearnChromaClusters(RegionChromaModel& model, const QV_MATRIX& warp,
                                              int32_t height, int32_t width,
                                              const QVFloatVector& templateX,
                                              const QVFloatVector& templateY,
                                              const QVClusterTree& tree) {
  TickProgress(1);
  model.learnt = false;
  BandGrid grid(*this, LevelZero(ownPyramid), warp, height, width, templateX, templateY);
  LeafStatistics<2> stats;
  stats.Gather(grid, tree, Chromaticity);
  for (int32_t k = 0; k < kRegionColourClusters; ++k) {
    stats.Mean(k, model.means[k]);
    const float(&p)[2][2] = stats.products[k];
    const float n = stats.counts[k];
    // Chromaticities lie in 0..1 and their variances are small, hence a smaller diagonal term than
    // for RGB. In an empty leaf both variances become 1e-9 and det 1e-18, which a float still
    // holds, so the divisions below stay finite.
    const float varR = p[0][0] / n + 0.000000001f;
    const float varG = p[1][1] / n + 0.000000001f;
    const float cov = p[0][1] / n;
    const float det = varR * varG - cov * cov;
    // Inverse of a symmetric 2 x 2 matrix: swap the diagonal, negate the covariance, divide by the
    // determinant. Variances 0.0004 and 0.0001 with covariance 0 give about 2500 and 10000 on the
    // diagonal.
    model.invCov[k][0] = varG / det;
    model.invCov[k][1] = -cov / det;
    model.invCov[k][2] = -cov / det;
    model.invCov[k][3] = varR / det;
  }
  SetClusterWeights(stats.counts, modelKind, model.weights);
  model.learnt = true;
}

// Learns both face models of one slot from a band just inside the contour points 99..141. One warp
// serves both; each colour space then gets its own tree, followed by its statistics. Both models
// are cleared first, so the slot's old colours do not survive a failure further down.
void ZEPShapeModelSearch::LearnFaceColours(int32_t index) {
  if (index < 0 || index >= kFaceModelCount) RaiseError(ZEP_ERR_INVALID_STATE);
  // 142 points are needed because index 141 is the highest one read.
  if (currentX.count < 142 || currentY.count < 142) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  faceColourModels[index].Clear();
  faceChromaModels[index].Clear();
  const float* x = currentX.data;
  const float* y = currentY.data;
  // The midpoint of points 0 and 24 is the centre towards which the band's inner edge is drawn.
  const float cx = (x[0] + x[24]) / 2.0f;
  const float cy = (y[0] + y[24]) / 2.0f;
  QVFloatVector targetX(86, false), targetY(86, false);
  // The 43 contour points take the even targets and so meet the template row y = 0; the odd
  // targets are the same points moved a tenth of the way to the centre. With cx = 100, a point at
  // x = 200 has its partner at 190.
  for (int32_t k = 0; k <= 42; ++k) {
    targetX.data[2 * k] = x[99 + k];
    targetY.data[2 * k] = y[99 + k];
    targetX.data[2 * k + 1] = cx + 0.9f * (x[99 + k] - cx);
    targetY.data[2 * k + 1] = cy + 0.9f * (y[99 + k] - cy);
  }
  const float ex = 0.9f * (x[141] - cx);
  const float ey = 0.9f * (y[141] - cy);
  // The band's depth at point 141: a tenth of the inner point's distance from the centre, so a
  // contour distance of 200 gives 0.1 * 180 = 18. Height and width decide how densely the band is
  // sampled; its place on the photo comes from the targets.
  const int32_t height = TruncatedCoordinate(0.1f * std::sqrt(ex * ex + ey * ey));
  const float wx = x[141] - x[99];
  const float wy = y[141] - y[99];
  // The width is the straight distance between the two ends of the contour, not the length along
  // it.
  const int32_t width = TruncatedCoordinate(std::sqrt(wx * wx + wy * wy));
  QV_MATRIX warp;
  QVFloatVector templateX, templateY;
  FitBandWarp86(height, width, targetX, targetY, warp, templateX, templateY);
  QVClusterTree rgbTree;
  ClusterBandRgb(warp, height, width, templateX, templateY, rgbTree);
  LearnRgbClusters(faceColourModels[index], warp, height, width, templateX, templateY, rgbTree);
  QVClusterTree chromaTree;
  ClusterBandChroma(warp, height, width, templateX, templateY, chromaTree);
  LearnChromaClusters(faceChromaModels[index], warp, height, width, templateX, templateY,
                      chromaTree);
}

// Learns one RGB model for each of a stack of arched bands above points 0 and 24, the later ones
// at smaller y. All slots are cleared before the loop, so a failure leaves the remaining ones
// marked as not learnt.
void ZEPShapeModelSearch::LearnSurroundColours() {
  if (currentX.count < 25 || currentY.count < 25) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  for (RegionColourModel& model : surroundModels) model.Clear();
  const float x0 = currentX.data[0];
  const float y0 = currentY.data[0];
  // All measures derive from the horizontal distance of points 0 and 24. For b = 160 the column
  // step d is 16, e = 80, f = 40 and g = 20, and the template is 160 wide and 40 high.
  const float b = std::fabs(x0 - currentX.data[24]);
  const float d = 0.1f * b;
  const float wholeStep = static_cast<float>(TruncatedCoordinate(d));
  const float e = b / 2.0f;
  const float f = b / 4.0f;
  const float g = b / 8.0f;
  const int32_t height = TruncatedCoordinate(f);
  const int32_t width = TruncatedCoordinate(b);
  // Height of an arc of radius b over a column u from its centre.
  auto arc = [b](float u) {
    // A column further than b from the centre gets height 0; without this the square root would
    // take a negative number.
    if (std::fabs(u) > b) u = b;
    return std::sqrt(b * b - u * u);
  };
  QVFloatVector targetX(22, false), targetY(22, false);
  QV_MATRIX warp;
  QVFloatVector templateX, templateY;
  for (int32_t k = 0; k < kSurroundModelCount; ++k) {
    // Each model moves both arcs up by a further g. With b = 160 and y0 = 300, model 0 has cy1 =
    // 360 and cy2 = 340, so at the middle column, where the arc is 160 high, its edges lie at 200
    // and 180. Model 1 spans 180 to 160 and starts where model 0 ends.
    const float kg = static_cast<float>(k) * g;
    const float cx = x0 + e;
    const float cy1 = y0 - g - kg + e;
    const float cy2 = y0 - f - kg + e;
    for (int32_t i = 0; i <= 10; ++i) {
      // Eleven columns start at point 0 and run towards larger x, covering b in steps of d.
      const float column = x0 + static_cast<float>(i) * d;
      targetX.data[2 * i] = column;
      targetX.data[2 * i + 1] = column;
      const float u = static_cast<float>(TruncatedCoordinate(column)) - cx;
      const float v =
          static_cast<float>(TruncatedCoordinate(x0 + static_cast<float>(i) * wholeStep)) - cx;
      // The even target is the arc of larger y and meets the template row y = 0; the odd one lies
      // g higher in the picture. At an end column with u = -80 and b = 160 the arc is about 138.56
      // high, so cy1 = 360 gives 221.94 and the target 221.
      targetY.data[2 * i] = static_cast<float>(TruncatedCoordinate(cy1 - arc(u) + 0.5f));
      targetY.data[2 * i + 1] = static_cast<float>(TruncatedCoordinate(cy2 - arc(v) + 0.5f));
    }
    FitBandWarp22(height, width, targetX, targetY, warp, templateX, templateY);
    // A fresh tree per model keeps the clusters of one band out of the next.
    QVClusterTree tree;
    ClusterBandRgb(warp, height, width, templateX, templateY, tree);
    LearnRgbClusters(surroundModels[k], warp, height, width, templateX, templateY, tree);
  }
}
