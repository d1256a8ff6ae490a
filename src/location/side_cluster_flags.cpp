/*
 * Carries the fitter's cluster use flags through three stages: the first sets every flag, the
 * later two file the working flags under the middle or upper part with the cost type used. Stage 3
 * reads the selector stored by stage 2, so the stages must run in order.
 */
#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"
#include "location/image_analysis_side.h"

namespace {

void Fill(int32_t* flags, int32_t value) {
  for (int32_t k = 0; k < kChromaClusterCount; ++k) flags[k] = value;
}

void Copy(const int32_t* from, int32_t* to) {
  for (int32_t k = 0; k < kChromaClusterCount; ++k) to[k] = from[k];
}

}  // namespace

void ZEPImageAnalysisSide::RecordClusterFlags(ZEPColourModelFitter& fitter, int32_t stage,
                                              int32_t featureType, int32_t& priorMapType) {
  switch (stage) {
    case 1:
      Fill(fitter.chromaUseFlags, 1);
      Fill(fitter.rgbUseFlags, 1);
      Fill(fitter.chromaUseFlagsMiddle, 1);
      Fill(fitter.rgbUseFlagsMiddle, 1);
      Fill(fitter.chromaUseFlagsUpper, 1);
      Fill(fitter.rgbUseFlagsUpper, 1);
      return;
    case 2:
      fitter.middleCostSelector = featureType;
      if (featureType == 1) {
        Copy(fitter.chromaUseFlags, fitter.chromaUseFlagsMiddle);
      } else {
        Copy(fitter.rgbUseFlags, fitter.rgbUseFlagsMiddle);
      }
      // The working flags are set again only after being saved, so clusters cleared for the middle
      // part do not stay excluded for the next.
      Fill(fitter.chromaUseFlags, 1);
      Fill(fitter.rgbUseFlags, 1);
      return;
    case 3:
      fitter.upperCostSelector = featureType;
      if (featureType == 2) {
        Copy(fitter.chromaUseFlags, fitter.chromaUseFlagsUpper);
      } else {
        Copy(fitter.rgbUseFlags, fitter.rgbUseFlagsUpper);
      }
      // Types 1 and 2 give 3; a middle type of 4 or 19 is enough to give 22.
      priorMapType = (fitter.middleCostSelector > 1 || fitter.upperCostSelector > 2) ? 22 : 3;
      return;
    default:
      RaiseError(ZEP_ERR_INVALID_STATE);
  }
}
