/*
 * Fits three pieces of a profile contour, each with a short-lived fitter, and writes them to fixed
 * positions in the caller's arrays. The upper and lower searches share one setup and search path,
 * then copy their points and judge the fit; a refused fit still leaves its points behind. The
 * prior-map part first tries region clusters learned by the main fitter, then fits again with the
 * saved ones. The upper piece ends at index 57 and the lower begins at 56, so in shared arrays the
 * later call decides those two points.
 */
#include "location/side_profile_searches.h"

#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"
#include "foundation/float_vector.h"
#include "location/side_profile_checks.h"
#include "location/side_search_cascade.h"
#include "location/side_slots.h"

namespace {

constexpr int32_t kUpperPointCount = 23;
constexpr int32_t kLowerPointCount = 26;
constexpr int32_t kLowerFirstPoint = 10;

ZEPColourModelFitter& NewFitter(ColourFitterHolder& holder) {
  if (holder.fitter == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  return *holder.fitter;
}

void RequireResult(const ZEPColourModelFitter& f, int32_t n) {
  // The result is checked before the copy loops index it, since its length depends on the loaded
  // block.
  if (f.resultX.count < n || f.resultY.count < n) RaiseError(ZEP_ERR_SIZE_MISMATCH);
}

void CopyChroma(ZEPColourModelFitter& f, const ZEPColourModelFitter& main) {
  f.SetChromaClusters(main.chromaInvCov, main.chromaMeans, main.chromaCounts,
                      main.chromaUseFlags);
}

void CopyBoth(ZEPColourModelFitter& f, const ZEPColourModelFitter& main) {
  f.SetClusters(main.chromaInvCov, main.chromaMeans, main.chromaCounts, main.rgbInvCov,
                main.rgbMeans, main.rgbCounts, main.rgbUseFlags);
}

// The common part of the two profile searches: settings, model block,
// anchor at "S9  ", clusters, search.
void RunProfileSearch(ZEPColourModelFitter& f, ZEPColourModelFitter& main,
                      const SideGuidePoints& guide, int32_t block, int32_t featureType,
                      int32_t chromaType, const SideModelSource& model) {
  f.iterationsPerLevel = 10;
  f.startLevel = 0;
  f.endLevel = 0;
  f.halfPixelShift = 0;
  f.featureType = featureType;
  // The load has to come first: the next line inverts the covariances of this block, and the
  // anchor check reads its coordinate count.
  f.LoadModelPart(model.path, block, 0, model.guidePointsGiven);
  f.InvertProfileCovariances();
  RequireAnchorInPart(f);
  f.anchorX = guide.x[kGuideS9];
  f.anchorY = guide.y[kGuideS9];
  f.pyramid = main.pyramid;
  // The upper search passes 1 as chromaType and the lower passes 2. An upper search with feature
  // type 1 therefore gets chroma clusters alone, while with type 4 it gets the RGB clusters as
  // well.
  if (featureType == chromaType) CopyChroma(f, main);
  else CopyBoth(f, main);
  f.Search(0);
}

// The prior-map search's clusters from the main fitter; the region clusters
// from the main fitter or from the search's own saved set.
void CopyPriorMapClusters(ZEPColourModelFitter& f, const ZEPColourModelFitter& main,
                          bool savedRegions) {
  // After the trials the main fitter holds the regions of the map learned last, which need not be
  // the best one. The final fit therefore reads the set that the search fitter saved for itself.
  const QV_MATRIX* regionInv = savedRegions ? f.bestRegionInvCov : main.regionInvCov;
  const QVFloatVector* regionMeans = savedRegions ? f.bestRegionMeans : main.regionMeans;
  const QVFloatVector* regionCounts = savedRegions ? f.bestRegionCounts : main.regionCounts;
  // Feature type 3 works with chroma clusters alone; other types also need the RGB clusters and
  // their range flags.
  if (f.featureType == 3) {
    CopyChroma(f, main);
    f.SetRangeChromaFlags(main.chromaUseFlagsMiddle, main.chromaUseFlagsUpper,
                          main.middleCostSelector, main.upperCostSelector);
    f.SetRegionClusters(regionInv, regionMeans, regionCounts);
  } else {
    f.SetRegionClusters(regionInv, regionMeans, regionCounts);
    f.SetRangeChromaFlags(main.chromaUseFlagsMiddle, main.chromaUseFlagsUpper,
                          main.middleCostSelector, main.upperCostSelector);
    f.SetRangeRgbFlags(main.rgbUseFlagsMiddle, main.rgbUseFlagsUpper, main.middleCostSelector,
                       main.upperCostSelector);
    CopyBoth(f, main);
  }
}

void SetAllFlags(ZEPColourModelFitter& f) {
  // All six arrays are filled over the same kChromaClusterCount entries, the RGB ones included.
  for (int32_t k = 0; k < kChromaClusterCount; ++k) {
    f.chromaUseFlags[k] = 1;
    f.rgbUseFlags[k] = 1;
    f.chromaUseFlagsMiddle[k] = 1;
    f.rgbUseFlagsMiddle[k] = 1;
    f.chromaUseFlagsUpper[k] = 1;
    f.rgbUseFlagsUpper[k] = 1;
  }
}

// One trial per prior map: the main fitter learns the map's region
// clusters, the search fits with them.
class PriorMapSearchTrials : public PriorMapTrials {
 public:
  PriorMapSearchTrials(ZEPColourModelFitter& f, ZEPColourModelFitter& main,
                       const SideGuidePoints& g)
      : f_(f), main_(main), g_(g) {}
  float Run(int32_t t) override {
    f_.anchorX = g_.x[kGuideS9];
    f_.anchorY = g_.y[kGuideS9];
    // Learning changes the main fitter, not the search fitter, so the clusters must be copied
    // across before Search can see those of map t.
    main_.LearnPriorMapClusters(g_.x[kGuideEye], g_.y[kGuideEye], g_.x[kGuideFB], g_.y[kGuideFB],
                                g_.x[kGuideS9], g_.y[kGuideS9], g_.x[kGuideS8], g_.y[kGuideS8],
                                g_.x[kGuideEar], g_.y[kGuideEar], 1, t);
    CopyPriorMapClusters(f_, main_, false);
    // Reset so that the returned score belongs to this trial alone.
    f_.searchScore = 0.0f;
    f_.Search(0);
    return f_.searchScore;
  }
  // This saves whatever the search fitter holds now, so it must follow the Run it is meant to
  // keep, before another trial replaces the clusters.
  void KeepCurrent() override { f_.CopyRegionClusters(); }

 private:
  ZEPColourModelFitter& f_;
  ZEPColourModelFitter& main_;
  const SideGuidePoints& g_;
};

}  // namespace

void RequireAnchorInPart(const ZEPColourModelFitter& fitter) {
  // The feature type selects which of the four anchor indices is read; types without a case use
  // the default one.
  int32_t anchor = fitter.anchorIndexDefault;
  switch (fitter.featureType) {
    case 1: case 4: case 19: anchor = fitter.anchorIndexA; break;
    case 2: case 5: case 20: anchor = fitter.anchorIndexB; break;
    case 3: case 22: anchor = fitter.anchorIndexC; break;
    default: break;
  }
  // Coordinates are counted as x and y together: a coordCount of 46 means 23 points, so 22 is the
  // last valid anchor.
  if (anchor < 0 || anchor >= fitter.coordCount / 2) RaiseError(ZEP_ERR_MODEL_VERSION);
}

bool SearchUpperProfile(ZEPColourModelFitter& main, const SideGuidePoints& guide,
                        QVFloatVector& xs, QVFloatVector& ys, int32_t featureType,
                        int32_t attempt, const SideModelSource& model) {
  ColourFitterHolder holder;
  ZEPColourModelFitter& f = NewFitter(holder);
  f.pyramidDepth = 4;
  f.mahalanobisLimit = 3.0f;
  f.uniformWeights = 1;
  RunProfileSearch(f, main, guide, 0, featureType, 1, model);
  RequireResult(f, kUpperPointCount);
  for (int32_t i = 0; i < kUpperPointCount; ++i) {
    // Indices 35 to 57 are written, so the caller's vectors must already hold at least 58 values.
    xs.data[35 + i] = f.resultX.data[i];
    ys.data[35 + i] = f.resultY.data[i];
  }
  // On the final attempt a misfit raises inside this call, so the marker below is set only when
  // the caller gets false back.
  const bool accepted = ProfileFitAccepted(f, UpperProfileLimits(model.automatic), attempt);
  if (!accepted) main.retryMarker = 1;
  return accepted;
}

bool SearchLowerProfile(ZEPColourModelFitter& main, const SideGuidePoints& guide,
                        QVFloatVector& xs, QVFloatVector& ys, int32_t featureType,
                        int32_t attempt, const SideModelSource& model, float savedX,
                        float savedY, bool& overlap) {
  ColourFitterHolder holder;
  ZEPColourModelFitter& f = NewFitter(holder);
  f.mahalanobisLimit = 4.0f;
  RunProfileSearch(f, main, guide, 1, featureType, 2, model);
  // The first ten result points are passed over and 26 are used, so 36 are needed.
  RequireResult(f, kLowerFirstPoint + kLowerPointCount);
  // The overlap is judged apart from the fit limits: it is set even when the fit is then refused,
  // and does not affect the return value.
  overlap = LowerPartOverlaps(savedX, savedY, f.resultX.data[kLowerFirstPoint],
                              f.resultY.data[kLowerFirstPoint], model.automatic);
  for (int32_t i = 0; i < kLowerPointCount; ++i) {
    // Result point 10 goes to index 56 and point 35 to index 81, so the vectors need at least 82
    // values.
    xs.data[56 + i] = f.resultX.data[kLowerFirstPoint + i];
    ys.data[56 + i] = f.resultY.data[kLowerFirstPoint + i];
  }
  const bool accepted = ProfileFitAccepted(f, LowerProfileLimits(model.automatic), attempt);
  if (!accepted) main.retryMarker = 1;
  return accepted;
}

void SearchPriorMapPart(ZEPColourModelFitter& main, const SideGuidePoints& guide,
                        QVFloatVector& slotX, QVFloatVector& slotY, int32_t featureType,
                        const SideModelSource& model) {
  if (slotX.count < kSideSlotCount || slotY.count < kSideSlotCount) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  ColourFitterHolder holder;
  ZEPColourModelFitter& f = NewFitter(holder);
  f.varianceFraction = 0.98f;
  f.anchorX = 162.5f;
  f.anchorY = 262.5f;
  f.profileMode = 1;
  f.bandHalfWidth = 3;
  f.halfPixelShift = 0;
  f.searchHalfWidth = 20.0f;
  f.usePinnedPoints = 0;
  f.pinnedWeight = 3.0f;
  f.convergenceFraction = 0.9f;
  f.featureType = featureType;
  f.uniformWeights = 1;
  f.mahalanobisLimit = 5.0f;
  // The trials run once per map, so they are kept short: one iteration on level 1. The final fit
  // below gets three iterations and goes on to level 0.
  f.iterationsPerLevel = 1;
  f.startLevel = 1;
  f.endLevel = 1;
  SetAllFlags(f);
  f.LoadModelPart(model.path, 5, 0, model.guidePointsGiven);
  // The prior-map part is fitted by cluster costs: a block without profile
  // cells has no covariances to invert.
  if (f.cellRows > 0 && f.profileCovTable.Data() != nullptr) f.InvertProfileCovariances();
  RequireAnchorInPart(f);
  // The maps are loaded into the main fitter because LearnPriorMapClusters runs on it. This call
  // therefore changes the part loaded there.
  main.LoadModelPart(model.path, 6, 0, model.guidePointsGiven);
  f.pyramid = main.pyramid;

  PriorMapSearchTrials trials(f, main, guide);
  RunPriorMapTrials(trials);

  f.iterationsPerLevel = 3;
  f.startLevel = 1;
  f.endLevel = 0;
  // The anchor is set again because the search fitter has been through the trials since it was
  // last placed.
  f.anchorX = guide.x[kGuideS9];
  f.anchorY = guide.y[kGuideS9];
  CopyPriorMapClusters(f, main, true);
  f.searchScore = 0.0f;
  f.Search(0);
  RequireResult(f, kSidePriorPointCount);
  for (int32_t i = 0; i < kSidePriorPointCount; ++i) {
    slotX.data[kSidePriorFirstSlot + i] = f.resultX.data[i];
    slotY.data[kSidePriorFirstSlot + i] = f.resultY.data[i];
  }
}
