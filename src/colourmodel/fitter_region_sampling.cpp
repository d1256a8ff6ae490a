// The triangle and mask-cell members of the region sampling: the shapes of
// region_sampling.h under the fitter's names.
#include "colourmodel/colour_model_fitter.h"
#include "colourmodel/region_sampling.h"

// Adds to count instead of setting it, so the patches of several triangles can be summed; the
// caller sets it to zero before the first one. The shape is built from the same arguments as in
// the sampling members, so counting first tells how many samples a later pass over the same
// triangles has to hold.
void ZEPColourModelFitter::CountTrianglePatches(int32_t type, int32_t x0, int32_t y0, int32_t x1,
                                                int32_t y1, int32_t& count) {
  count += CountSamplePositions(RegionShape::Triangle(type, x0, y0, x1, y1));
}

// next is passed on by reference, which lets calls for several triangles share one running
// position in samples. Reset it only when a new sample set begins.
void ZEPColourModelFitter::SampleTriangleChroma(int32_t type, int32_t x0, int32_t y0, int32_t x1,
                                                int32_t y1, QVFloatVector* samples,
                                                int32_t capacity, const QV_Bitmap& image,
                                                int32_t& next, int32_t featureLength) {
  CollectSamples(RegionShape::Triangle(type, x0, y0, x1, y1), PatchSpace::kChroma, samples,
                 capacity, image, next, featureLength);
}

// Differs from the chroma member in the patch space alone, so both visit the same triangle for the
// same type and corners.
void ZEPColourModelFitter::SampleTriangleRgb(int32_t type, int32_t x0, int32_t y0, int32_t x1,
                                             int32_t y1, QVFloatVector* samples, int32_t capacity,
                                             const QV_Bitmap& image, int32_t& next,
                                             int32_t featureLength) {
  CollectSamples(RegionShape::Triangle(type, x0, y0, x1, y1), PatchSpace::kRgb, samples,
                 capacity, image, next, featureLength);
}

// Chromaticity has two channels here, so the blue sum is passed as null. The sums and counts
// belong to the caller, one set of arrays for leafCount clusters, and can be carried over several
// triangles.
void ZEPColourModelFitter::AccumulateTriangleChromaMeans(int32_t type, int32_t x0, int32_t y0,
                                                         int32_t x1, int32_t y1,
                                                         const QV_Bitmap& image,
                                                         QVFloatVector& probe,
                                                         const QVClusterTree& tree, float* sumR,
                                                         float* sumG, float* counts,
                                                         int32_t leafCount) {
  ClusterAccumulators acc = ClusterAccumulators::ForMeans(sumR, sumG, nullptr, counts, leafCount);
  AccumulateMeans(RegionShape::Triangle(type, x0, y0, x1, y1), PatchSpace::kChroma, image, probe,
                  tree, acc);
}

// The three-channel form: sumB takes the place that is null for chromaticity.
void ZEPColourModelFitter::AccumulateTriangleRgbMeans(int32_t type, int32_t x0, int32_t y0,
                                                      int32_t x1, int32_t y1,
                                                      const QV_Bitmap& image, QVFloatVector& probe,
                                                      const QVClusterTree& tree, float* sumR,
                                                      float* sumG, float* sumB, float* counts,
                                                      int32_t leafCount) {
  ClusterAccumulators acc = ClusterAccumulators::ForMeans(sumR, sumG, sumB, counts, leafCount);
  AccumulateMeans(RegionShape::Triangle(type, x0, y0, x1, y1), PatchSpace::kRgb, image, probe,
                  tree, acc);
}

// A second pass over the samples: meanR and meanG are read-only input, so the means have to be
// finished before it starts. The four places that involve blue (varB, covRB, covGB and meanB) are
// null. The order of the pointers matters, as all are float pointers and the compiler would accept
// a swap within the variances or the means.
void ZEPColourModelFitter::AccumulateTriangleChromaCovariances(
    int32_t type, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const QV_Bitmap& image,
    QVFloatVector& probe, const QVClusterTree& tree, float* varR, float* varG, float* covRG,
    const float* meanR, const float* meanG, int32_t leafCount) {
  ClusterAccumulators acc = ClusterAccumulators::ForCovariances(
      varR, varG, nullptr, covRG, nullptr, nullptr, meanR, meanG, nullptr, leafCount);
  AccumulateCovariances(RegionShape::Triangle(type, x0, y0, x1, y1), PatchSpace::kChroma, image,
                        probe, tree, acc);
}

// Three variances and three mixed terms are enough, because a 3 x 3 covariance is symmetric. As
// with chromaticity, the means must come from a completed pass, using the same tree and leafCount
// so that the clusters correspond.
void ZEPColourModelFitter::AccumulateTriangleRgbCovariances(
    int32_t type, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const QV_Bitmap& image,
    QVFloatVector& probe, const QVClusterTree& tree, float* varR, float* varG, float* varB,
    float* covRG, float* covRB, float* covGB, const float* meanR, const float* meanG,
    const float* meanB, int32_t leafCount) {
  ClusterAccumulators acc = ClusterAccumulators::ForCovariances(
      varR, varG, varB, covRG, covRB, covGB, meanR, meanG, meanB, leafCount);
  AccumulateCovariances(RegionShape::Triangle(type, x0, y0, x1, y1), PatchSpace::kRgb, image,
                        probe, tree, acc);
}

// Sets count, where CountTrianglePatches adds to it: one mask covers the whole region, so there is
// nothing to sum and no need to clear count first.
void ZEPColourModelFitter::CountMaskedCells(int32_t& count, const QV_AlphaBitmap& mask) {
  count = CountSamplePositions(RegionShape::MaskedCells(mask));
}

// The mask alone selects the cells, so it must not change between CountMaskedCells and this call
// if the count is used as the capacity.
void ZEPColourModelFitter::SampleMaskedRgb(const QV_AlphaBitmap& mask, QVFloatVector* samples,
                                           int32_t capacity, const QV_Bitmap& image,
                                           int32_t& next, int32_t featureLength) {
  CollectSamples(RegionShape::MaskedCells(mask), PatchSpace::kRgb, samples, capacity, image, next,
                 featureLength);
}
